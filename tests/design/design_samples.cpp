// Writes the bundled sample legacy designs, one per layout, into the
// directory given (samples/sdconv): QV1.SD (first generation) and TYPE0.SD
// to TYPE4.SD, each with a screen, framed windows, variables and tables.
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/design/design_fixtures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: design_samples DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (int layout = -1; layout <= 4; ++layout) {
        std::string name = layout < 0 ? "QV1.SD" : "TYPE" + std::to_string(layout) + ".SD";
        std::ofstream f(dir + "/" + name, std::ios::binary);
        f << fixtures::sample_design(layout, unsigned(layout + 2));
        if (!f) {
            std::fprintf(stderr, "design_samples: cannot write %s\n", name.c_str());
            return 1;
        }
    }
    return 0;
}

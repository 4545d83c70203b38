// Writes seed inputs for the fuzz targets from the tests' own fixture
// builders:  fuzz_seeds <target> <directory>.
#include <cstdio>
#include <fstream>
#include <string>

#if __has_include("tests/converter/design_fixtures.h")
#include "tests/converter/design_fixtures.h"
#define HAVE_DESIGN_FIXTURES 1
#endif

namespace {

void put(const std::string& dir, const std::string& name, const std::string& bytes) {
    std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds TARGET DIRECTORY\n");
        return 2;
    }
    const std::string target = argv[1], dir = argv[2];
#ifdef HAVE_DESIGN_FIXTURES
    if (target == "fuzz_design") {
        for (int layout = -1; layout <= 4; ++layout)
            put(dir, "sample-" + std::to_string(layout + 1) + ".sd", fixtures::sample_design(layout, 1));
    }
#endif
    return 0;
}

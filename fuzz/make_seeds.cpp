// Writes seed inputs for the fuzz targets from the tests' own fixture
// builders:  fuzz_seeds <target> <directory>.
#include <cstdio>
#include <fstream>
#include <string>

#if __has_include("tests/design/design_fixtures.h")
#include "tests/design/design_fixtures.h"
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
    if (target == "fuzz_sdconv") {
        // Keys: down and Enter; a typed path; the directory and back.
        const std::string keys[] = {std::string("\0P\r\x1b", 4), "\tSUB\\*.SD\r\r\x1b",
                                    std::string("\0P\0P\0P\r\0H\r\x1b", 11)};
        for (int i = 0; i < 3; ++i)
            put(dir, "picker-" + std::to_string(i) + ".sd",
                fixtures::sample_design(i * 2 - 1, 5) + "\n#KEYS#\n" + keys[i]);
    }
#endif
    // Inputs at the limits the analyser and the installer state: more open
    // structures than the stack holds, more functions than the function
    // table, lines longer than the line buffers.
    if (target == "fuzz_analyser") {
        std::string deep = "<<qvcode>>\r\nFunction Deep\r\n";
        for (int i = 0; i < 120; ++i) deep += "For i = 1 TO 2\r\n";
        for (int i = 0; i < 120; ++i) deep += "Next\r\n";
        put(dir, "deep.tem", deep + "Return\r\n<<endqvcode>>\r\n");
        std::string many = "<<qvcode>>\r\n";
        for (int i = 0; i < 1500; ++i)
            many += "Function F" + std::to_string(i) + "\r\nx = F" + std::to_string(i + 1) + "(a) + G" +
                    std::to_string(i) + "(b)\r\nReturn\r\n";
        put(dir, "many.tlb", many + "<<endqvcode>>\r\n\n#OPTS#\n\x1f\x0b");
        put(dir, "long.tem", "<<qvcode>>\r\nx = " + std::string(300, 'y') + "(" + std::string(300, 'z') +
                                 ")\r\n<<endqvcode>>\r\n" + std::string(600, '{') + "\r\n");
    }
    if (target == "fuzz_install") {
        std::string s = ">OUT.CFG\r\n";
        for (int i = 0; i < 40; ++i) s += "@QVDIR=" + std::string(90, 'Q') + "\r\n{dir QVDIR}{QVDIR}{QVDIR}{QVDIR}\r\n";
        s += std::string(300, 'L') + "\r\n<\r\n";
        put(dir, "limits.cfg", s);
    }
    return 0;
}

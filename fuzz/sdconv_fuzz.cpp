// Fuzzes sdconv as a user drives it: the input is a design file, A.SD in a
// directory that also holds a few more designs and a subdirectory, then the
// marker "\n#KEYS#\n" and the keys typed into the file picker (without the
// marker: Enter, then Esc; at most 64 keys are typed).  The picker's
// list, its typed paths, the message windows and the conversion of
// whatever is picked all run; the run ends when the user leaves the picker or the keys run out.  Whatever
// was picked, every file's bytes are afterwards under its own name or in
// its backup (the name with .OSD).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "converter/convert.h"
#include "converter/screen/screen.h"
#include "design/report.h"
#include "fuzz/common.h"

#if __has_include("tests/design/design_fixtures.h")
#include "tests/design/design_fixtures.h"
#define HAVE_DESIGN_FIXTURES 1
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::fresh_input();
    sdconv::reset_converter();
    reset_screen();
    design::reset_report();
    pc::testing::Harness& h = fuzz::harness();
    std::string_view in(reinterpret_cast<const char*>(data), size), file, keys;
    if (!fuzz::split_at(in, "\n#KEYS#\n", file, keys)) keys = "\r\x1b";
    // Every Enter in the picker is a whole conversion with its screens;
    // 64 keys keep an input well inside its second under the sanitizers.
    keys = keys.substr(0, 64);
    h.write_file("A.SD", std::string(file));
#ifdef HAVE_DESIGN_FIXTURES
    static const std::string other = fixtures::sample_design(3, 7);
    h.write_file("B.SD", other);
    h.write_file("SUB/C.SD", other);
#endif
    h.write_file("NOTES.TXT", "not a design");
    std::vector<std::pair<std::string, std::string>> had;
    for (const char* name : {"A.SD", "B.SD", "SUB/C.SD", "NOTES.TXT"})
        if (h.exists(name)) had.emplace_back(name, h.read_file(name));
    h.keys(keys);
    char prog[] = "SDCONV";
    char* argv[] = {prog, nullptr};
    h.run([&] { sdconv::sdconv_main(1, argv); });
    for (const auto& [name, bytes] : had) {
        const std::string backup = name.substr(0, name.rfind('.')) + ".OSD";
        const bool kept = (h.exists(name) && h.read_file(name) == bytes) ||
                          (h.exists(backup) && h.read_file(backup) == bytes);
        if (!kept) {
            std::fprintf(stderr, "sdconv_fuzz: the bytes of %s are lost\n", name.c_str());
            std::abort();
        }
    }
    sdconv::reset_converter();
    reset_screen();
    design::reset_report();
    return 0;
}

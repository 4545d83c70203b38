// Fuzzes sdconv as a user drives it: the input is a design file, A.SD in a
// directory that also holds a few more designs and a subdirectory, then the
// marker "\n#KEYS#\n" and the keys typed into the file picker (without the
// marker: Enter, then Esc).  The picker's list, its typed paths, the
// message windows and the conversion of whatever is picked all run; the
// run ends when the user leaves the picker or the keys run out.
#include <string>
#include <string_view>

#include "converter/convert.h"
#include "converter/design/report.h"
#include "converter/screen/screen.h"
#include "fuzz/common.h"

#if __has_include("tests/converter/design_fixtures.h")
#include "tests/converter/design_fixtures.h"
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
    h.write_file("A.SD", std::string(file));
#ifdef HAVE_DESIGN_FIXTURES
    static const std::string other = fixtures::sample_design(3, 7);
    h.write_file("B.SD", other);
    h.write_file("SUB/C.SD", other);
#endif
    h.write_file("NOTES.TXT", "not a design");
    h.keys(keys);
    char prog[] = "SDCONV";
    char* argv[] = {prog, nullptr};
    h.run([&] { sdconv::sdconv_main(1, argv); });
    sdconv::reset_converter();
    reset_screen();
    design::reset_report();
    return 0;
}

// What the fuzzer found.  What the converter takes must be a design the
// current layout holds.  A first-generation file names its screen last, so
// a box higher than that screen is only known at the end; it is refused
// like a box higher than the design's rows in the other layouts, before
// anything is changed, instead of being written as a current file that
// the current-layout reader refuses; so is a row whose first cell comes
// out as FFFFh, the current layout's mark of a row left out.  A counted
// string that runs past the end of a cut file reads as FFh bytes up to its
// count, without walking them one by one (a cut first-generation file made
// every conversion read megabytes of nothing).
#include <gtest/gtest.h>

#include <string>

#include "design/current_format.h"
#include "design/current_reader.h"
#include "design/legacy_formats.h"
#include "design/report.h"
#include "pc/testing/harness.h"
#include "tests/design/design_fixtures.h"

namespace {

using namespace design;
using namespace fixtures;

struct Loaded {
    int taken;
    std::string why, saved;
};

Loaded load(const std::string& bytes) {
    Workspace ws;
    Stream in;
    Stream::from_bytes(in, bytes);
    Loaded r;
    r.taken = load_design(ws, in, "C:\\X\\F.SD", &r.why);
    if (r.taken) {
        Stream out;
        out.to_memory();
        save_design(ws, out);
        r.saved = out.bytes();
    }
    empty_workspace(ws);
    return r;
}

TEST(FuzzFindings, FirstGenerationDesignsTheCurrentLayoutCannotHold) {
    pc::testing::Harness h;
    set_report_mode({.unattended = true});
    V1Box tall;
    tall.text = V1Layer{0, 0, 6, 4};
    V1Box fits;
    fits.text = V1Layer{0, 0, 5, 4};
    V1Box at_end_mark;
    at_end_mark.text = V1Layer{0xFFFF, 0, 2, 4};
    struct Case {
        const char* name;
        std::string file;
        int taken;
        std::string why;
    } cases[] = {
        {"a box higher than the screen", v1_file({tall}, {}, V1Layer{0, 0, 5, 80}), 0,
         "a box of 6 rows is higher than the design's 5"},
        {"a box as high as the screen", v1_file({fits}, {}, V1Layer{0, 0, 5, 80}), 1, ""},
        // A box at row FFFFh would be written as the current layout's end
        // word, and the file read back would end there.
        {"a box at row FFFFh", v1_file({at_end_mark}, {}, V1Layer{0, 0, 5, 80}), 0,
         "a box begins at row FFFFh, which the current layout cannot hold"},
        // An attribute word with a low byte: "a" | FFFFh is the cell FFFFh,
        // the mark of a row left out in the current layout.
        {"a row beginning with the cell FFFFh",
         v1_file({}, {}, V1Layer{0, 0, 2, 3, 0xFFFF, ' ', {std::string("abc")}}), 0,
         "a row begins with the cell FFFFh, which the current layout cannot hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded r = load(c.file);
        EXPECT_EQ(r.taken, c.taken);
        EXPECT_EQ(r.why, c.why);
        if (!r.taken) continue;
        // What was taken reads back.
        Workspace back;
        Stream in;
        Stream::from_bytes(in, r.saved);
        std::string refusal;
        EXPECT_EQ(read_current(back, in, &refusal), 1) << refusal;
        empty_workspace(back);
    }
    reset_report();
}

TEST(FuzzFindings, CountedStringPastTheEnd) {
    struct Case {
        std::string bytes, want;
    } cases[] = {
        {std::string("\x05\x00" "ab", 4), "ab\xFF\xFF\xFF"},
        {std::string("\x05\x00" "a\0", 4), "a"},
        {std::string("\x03", 1), std::string(0xFF03, '\xFF')},  // the count itself cut
        {"", std::string(0xFFFF, '\xFF')},
    };
    for (const Case& c : cases) {
        Stream s;
        Stream::from_bytes(s, c.bytes);
        EXPECT_EQ(rd_cstr(s), c.want);
        EXPECT_TRUE(s.eof());
    }
}

}  // namespace

/*
 * Feeds scripted keys to the installer's field editor and checks the edited text, the cursor, the
 * beeps and the cells on screen. The shared helper queues the keys, then opens the field inside
 * h.run and reads the cursor back before the run ends; cases that need another position or
 * attribute set up their own run. As the keys are queued beforehand, a script has to finish with
 * Enter, or with Ctrl-C where the edit is meant to be broken off.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/console.h"
#include "installer/editor.h"
#include "pc/testing/harness.h"

namespace {

using pc::testing::Harness;

// A key script: plain bytes, and extended keys as 0 + scan code.
std::string ext(std::uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }

struct edit_run {
    std::string text;
    int field_col = 0;  // where the field opened
    int end_col = 0;    // the cursor's column after Enter
    int beeps = 0;
    int code = 0;
};

// Opens a field at row 3, column 10 and feeds it `keys`.
edit_run edit(Harness& h, std::string text, int width, const std::string& keys) {
    // text is the helper's own copy, which edit_field changes in place. Enter makes edit_field
    // return 13, and h.run then gives -1 because nothing ended the program.
    edit_run r;
    h.keys(keys);
    r.code = h.run([&] {
        install::init_console();
        install::move_to(3, 10);
        EXPECT_EQ(install::edit_field(text, width), 13);
        r.end_col = install::cur_col();
    });
    r.text = text;
    r.field_col = 10;
    r.beeps = h.beeps();
    return r;
}

struct edit_case {
    const char* name;
    std::string start;
    int width;
    std::string keys;
    std::string want;
    int want_beeps;
    int want_cursor;  // position in the text after Enter
};

TEST(EditField, KeyTable) {
    // Extended keys start with a NUL, so they are built as std::string and joined with +; a plain
    // literal would be cut at that byte.
    const std::string ins = ext(pc::scan::ins), del = ext(pc::scan::del),
                      home = ext(pc::scan::home), end = ext(pc::scan::end),
                      left = ext(pc::scan::left), right = ext(pc::scan::right),
                      cend = ext(pc::scan::ctrl_end), chome = ext(pc::scan::ctrl_home);
    // Editing starts at position 0 in overwrite mode. Inserting inside the text needs a length
    // below width - 1, so "ab" in width 3 beeps, yet appending at the end may fill the width. For
    // a start text longer than the field, typing stops at the width: "xyzw" changes three
    // characters and beeps on the fourth. Keys with no editing role are typed as 80h plus the scan
    // code, so F1 (3Bh) gives BBh.
    const std::vector<edit_case> cases = {
        {"drive letter replaces A", "A:", 2, "b\r", "b:", 0, 1},
        {"fourth char beeps", "", 3, "abcd\r", "abc", 1, 3},
        {"insert full at width-1 beeps", "ab", 3, ins + "x\r", "ab", 1, 0},
        {"overwrite same place replaces", "ab", 3, "x\r", "xb", 0, 1},
        {"insert grows inside text", "ac", 5, ins + right + "b\r", "abc", 0, 2},
        {"insert at end appends", "ab", 3, ins + end + "c\r", "abc", 0, 3},
        {"backspace at start", "ab", 5, "\b\r", "ab", 0, 0},
        {"del at end", "ab", 5, end + del + "\r", "ab", 0, 2},
        {"backspace inside", "abc", 5, end + left + "\b\r", "ac", 0, 1},
        {"del inside", "abc", 5, right + del + "\r", "ac", 0, 1},
        {"esc empties and goes on", "abc", 5, "\x1bxy\r", "xy", 0, 2},
        {"ctrl-end cuts", "abcdef", 8, right + right + cend + "\r", "ab", 0, 2},
        {"ctrl-home empties", "abc", 5, end + chome + "z\r", "z", 0, 1},
        {"ctrl-d ctrl-s move", "abc", 5, "\x04\x04\x13X\r", "aXc", 0, 2},
        {"ctrl-d stops at end", "ab", 5, "\x04\x04\x04X\r", "abX", 0, 3},
        {"home and end", "abc", 5, end + home + "Z\r", "Zbc", 0, 1},
        {"F1 types BBh", "", 3, ext(pc::scan::f1) + "\r", "\xBB", 0, 1},
        {"Up types C8h", "", 3, ext(pc::scan::up) + "\r", "\xC8", 0, 1},
        {"control char typed", "", 3, "\x02\r", "\x02", 0, 1},
        {"long start: end beeps", "ABCDEFGH", 3, end + "x\r", "ABCDEFGH", 1, 8},
        {"long start: limit in overwrite", "ABCDEFGH", 3, "xyzw\r", "xyzDEFGH", 1, 3},
        {"width 0 takes nothing", "", 0, "a\r", "", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        auto r = edit(h, c.start, c.width, c.keys);
        EXPECT_EQ(r.code, -1);
        EXPECT_EQ(r.text, c.want);
        EXPECT_EQ(r.beeps, c.want_beeps);
        // The cursor is compared relative to the field's first column, which makes it a position
        // in the text.
        EXPECT_EQ(r.end_col - r.field_col, c.want_cursor);
    }
}

TEST(EditField, WordMoves) {
    // Each step presses the key once more; the cursor's place after each.
    struct word_case {
        const char* name;
        std::string start_key;
        std::string step;
        std::vector<int> stops;
    };
    // In "C:\QV\TEMP" words begin at 0, 3 and 6, just after a backslash, and the text ends at 10.
    // The repeated 0 and 10 show that a further step at either end stays put.
    const std::vector<word_case> cases = {
        {"ctrl-a from end", ext(pc::scan::end), "\x01", {6, 3, 0, 0}},
        {"ctrl-left from end", ext(pc::scan::end), ext(pc::scan::ctrl_left), {6, 3, 0}},
        {"ctrl-f from start", "", "\x06", {3, 6, 10, 10}},
        {"ctrl-right from start", "", ext(pc::scan::ctrl_right), {3, 6, 10}},
    };
    for (const auto& c : cases) {
        // The cursor can be read only after Enter, so each number of steps gets a fresh run.
        for (std::size_t n = 1; n <= c.stops.size(); ++n) {
            SCOPED_TRACE(std::string(c.name) + " x" + std::to_string(n));
            Harness h;
            std::string keys = c.start_key;
            for (std::size_t i = 0; i < n; ++i) keys += c.step;
            auto r = edit(h, "C:\\QV\\TEMP", 20, keys + "\r");
            EXPECT_EQ(r.end_col - r.field_col, c.stops[n - 1]);
        }
    }
}

TEST(EditField, ReverseFieldAndBlankedEmptyAnswer) {
    Harness h;
    auto r = edit(h, "", 5, "abc\r");
    // The whole width, columns 10 to 14, is in reverse video although three characters were typed;
    // column 15 must keep the normal attribute.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(h.at(3, 10 + i), 0x70) << i;
    EXPECT_EQ(h.row_bytes(3).substr(10, 5), "abc  ");
    EXPECT_EQ(h.at(3, 15), 0x07);

    Harness h2;
    // Esc empties the text, and Enter on an empty field must also remove the reverse video,
    // leaving blanks in 07h.
    r = edit(h2, "abc", 5, "\x1b\r");
    EXPECT_EQ(r.text, "");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(h2.ch(3, 10 + i), ' ') << i;
        EXPECT_EQ(h2.at(3, 10 + i), 0x07) << i;
    }
}

TEST(EditField, LongStartShownBeyondFieldAndNoStaleCharacters) {
    struct long_case {
        std::string keys, want_text, want_row;
    };
    const std::string del = ext(pc::scan::del);
    // The text is 11 characters in a field of width 2, and all of it is shown. After two deletions
    // it has 9, so the last two cells must be blanked or the old "5.x" would leave a tail.
    const std::vector<long_case> cases = {
        {"\r", "Clipper 5.x", "Clipper 5.x"},
        {"6\r", "6lipper 5.x", "6lipper 5.x"},
        {del + del + "\r", "ipper 5.x", "ipper 5.x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want_text);
        Harness h;
        h.keys(c.keys);
        std::string text = "Clipper 5.x";
        h.run([&] {
            install::init_console();
            install::move_to(2, 0);
            install::edit_field(text, 2);
        });
        EXPECT_EQ(text, c.want_text);
        EXPECT_EQ(h.row(2), c.want_row);
    }
}

TEST(EditField, StartAttributeComesBack) {
    Harness h;
    h.keys("x\r");
    std::uint8_t after = 0;
    h.run([&] {
        install::init_console();
        // Set after init_console, which establishes the start attribute. The field itself draws in
        // 70h, so 1Eh has to be restored on Enter or the caller's next text would come out
        // reversed.
        install::set_attr(0x1E);
        std::string t;
        install::edit_field(t, 4);
        after = install::cur_attr();
    });
    EXPECT_EQ(after, 0x1E);
}

TEST(EditField, CtrlCEndsWithBreak) {
    Harness h;
    h.keys("ab\x03");
    std::string text;
    // Ctrl-C ends the program from within edit_field, so the status is 0 and not the -1 of a
    // lambda that returned. The message goes on the row below the field, row 4.
    int code = h.run([&] {
        install::init_console();
        install::move_to(3, 0);
        install::edit_field(text, 10);
        ADD_FAILURE() << "edit_field returned";
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(h.row(4), "^Break");
    EXPECT_EQ(h.at(4, 0), 0x70);  // still in the field's reverse video
}

}  // namespace

/*
 * Checks the installer's console functions on an emulated PC: screen size, start attribute, text
 * output, scrolling, keys and beeps. Cases prepare the machine first, make the calls inside h.run,
 * and then compare screen cells and returned values. Where init_console is called it comes first,
 * since it takes its size, cursor and attribute from the machine as it stands.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/console.h"
#include "pc/testing/harness.h"

namespace {

using pc::testing::Harness;

TEST(Console, ScreenSizeFromTheBios) {
    struct size_case {
        pc::Adapter adapter;
        int rows, cols;
        int want_rows, want_cols;
        std::uint16_t want_seg;
    };
    // The mono case is configured with 43 rows but must report 25, and its text goes to segment
    // B000h instead of B800h.
    const std::vector<size_case> cases = {
        {pc::Adapter::ega, 25, 80, 25, 80, 0xB800},
        {pc::Adapter::ega, 43, 80, 43, 80, 0xB800},
        {pc::Adapter::cga, 25, 40, 25, 40, 0xB800},
        {pc::Adapter::mono, 43, 80, 25, 80, 0xB000},
    };
    for (const auto& c : cases) {
        pc::Config cfg;
        cfg.adapter = c.adapter;
        cfg.rows = c.rows;
        cfg.cols = c.cols;
        Harness h(cfg);
        h.run([] {
            install::init_console();
            install::show("x");
        });
        EXPECT_EQ(install::screen_rows(), c.want_rows) << c.rows;
        EXPECT_EQ(install::screen_cols(), c.want_cols) << c.cols;
        EXPECT_EQ(pc::video_ram(c.want_seg)[0] & 0xFF, 'x');
    }
}

TEST(Console, StartAttributeUnderTheCursor) {
    // An attribute of 00h would make text invisible, black on black, so 07h takes its place; 1Eh
    // is kept.
    for (auto [under, want] : {std::pair{0x1E, 0x1E}, std::pair{0x00, 0x07}}) {
        Harness h;
        pc::set_cursor(4, 7);
        pc::video_ram(0xB800)[4 * 80 + 7] = static_cast<std::uint16_t>('A' | (under << 8));
        h.run([] { install::init_console(); });
        EXPECT_EQ(install::start_attr(), want);
        EXPECT_EQ(install::cur_row(), 4);
        EXPECT_EQ(install::cur_col(), 7);
    }
}

TEST(Console, TeletypeWriter) {
    Harness h;
    h.run([] {
        // CR returns to column 0, so X replaces "a". Tabs stop at every eighth column, putting T
        // at 8 and U at 16. The 85 letters wrap after 80, leaving 5 on row 3.
        install::init_console();
        install::clear_screen();
        install::show("ab\rX\n\tT\tU\n");
        install::show(std::string(85, 'w'));
        install::move_to(0, 78);
        install::show("\t!");
    });
    EXPECT_EQ(h.row(0), "Xb");
    // The tab written at column 78 went on at the start of row 1.
    EXPECT_EQ(h.row(1), "!       T       U");
    EXPECT_EQ(h.row(2), std::string(80, 'w'));
    EXPECT_EQ(h.row(3), "wwwww");
}

TEST(Console, LineFeedScrollsAtTheBottom) {
    Harness h;
    h.run([] {
        install::init_console();
        install::clear_screen();
        install::set_attr(0x70);
        for (int i = 0; i < 26; ++i) install::show("\nline " + std::to_string(i));
    });
    EXPECT_EQ(h.row(0), "line 1");
    EXPECT_EQ(h.row(24), "line 25");
    EXPECT_EQ(install::cur_row(), 24);
    // The rows that left the top were written out.
    EXPECT_NE(h.output().find("line 0\n"), std::string::npos);
    EXPECT_EQ(h.at(24, 10), 0x07);  // the new row is blank in 07h
}

TEST(Console, Keys) {
    Harness h;
    std::vector<int> got;
    h.keys("a");
    h.ext(pc::scan::f1);
    h.keys("\x03");
    h.run([&] {
        install::init_console();
        got.push_back(install::poll_key());
        got.push_back(install::wait_key());
        // A key pushed back is returned before those still queued, so 'z' precedes Ctrl-C.
        // Extended keys arrive as 128 plus the scan code.
        install::push_back_key('z');
        got.push_back(install::poll_key());
        got.push_back(install::wait_key_or_break());
        ADD_FAILURE() << "Ctrl-C did not end the program";
    });
    EXPECT_EQ(got, (std::vector<int>{'a', 128 + 0x3B, 'z'}));
    EXPECT_NE(h.screen().find("^C"), std::string::npos);

    Harness h2;
    int none = 0;
    h2.run([&] { none = install::poll_key(); });
    EXPECT_EQ(none, -1);
}

TEST(Console, BeepSoundsTheSpeaker) {
    Harness h;
    h.run([] {
        install::beep();
        install::beep();
    });
    EXPECT_EQ(h.beeps(), 2);
}

}  // namespace

// Address space, BIOS data area, video BIOS services, ports and speaker.
#include <gtest/gtest.h>

#include <string>

#include "pc/testing/harness.h"

namespace {

using pc::Adapter;
using pc::Regs;
using pc::testing::Harness;

Regs call10(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
    Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    pc::int10(r);
    return r;
}

// Fills every row with its own letter ('A' + row) in attribute 07h.
void fill_rows() {
    std::uint16_t* v = pc::video_ram(pc::video_segment());
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) v[r * 80 + c] = static_cast<std::uint16_t>(0x0700 | ('A' + r));
}

struct AdapterCase {
    Adapter adapter;
    std::uint16_t segment, crtc;
    std::uint8_t mode;
    bool ega_answers;
};

TEST(Video, AdapterSetsUpBiosDataAreaAndEgaInfo) {
    const AdapterCase cases[] = {
        {Adapter::ega, 0xB800, 0x3D4, 3, true},
        {Adapter::cga, 0xB800, 0x3D4, 3, false},
        {Adapter::mono, 0xB000, 0x3B4, 7, false},
    };
    for (const auto& c : cases) {
        pc::Config cfg;
        cfg.adapter = c.adapter;
        Harness h(cfg);
        SCOPED_TRACE(static_cast<int>(c.adapter));
        EXPECT_EQ(pc::video_segment(), c.segment);
        EXPECT_EQ(pc::peekw(0x40, pc::bda::crtc_port), c.crtc);
        EXPECT_EQ(pc::peekb(0x40, pc::bda::video_mode), c.mode);
        EXPECT_EQ(pc::peekw(0x40, pc::bda::columns), 80);
        EXPECT_EQ(pc::peekw(0x40, pc::bda::page_size), 4000);
        EXPECT_EQ(pc::peekb(0x40, pc::bda::active_page), 0);
        EXPECT_EQ(pc::video_ram(c.segment)[0], 0x0720);

        Regs r = call10(0x1200, 0x0010, 0xFFFF);
        if (c.ega_answers) {
            EXPECT_NE(r.cx, 0xFFFF);
            EXPECT_EQ(r.bh(), 0);
        } else {
            EXPECT_EQ(r.cx, 0xFFFF);
            EXPECT_EQ(r.bx, 0x0010);
        }
        // The CRT status register's retrace bit flips on every read, so a
        // wait for either edge ends at once.
        std::uint16_t status = static_cast<std::uint16_t>(c.crtc + 6);
        int first = pc::inp(status) & 1;
        EXPECT_NE(pc::inp(status) & 1, first);
    }
    EXPECT_EQ(pc::video_ram(0xA000), nullptr);
}

TEST(Video, BytesWordsAndCellsAreOneMemory) {
    Harness h;
    pc::pokew(0xB800, 2, 0x1F41);
    EXPECT_EQ(pc::video_ram(0xB800)[1], 0x1F41);
    EXPECT_EQ(pc::peekb(0xB800, 2), 0x41);
    EXPECT_EQ(pc::peekb(0xB800, 3), 0x1F);
    EXPECT_EQ(h.ch(0, 1), 'A');
    EXPECT_EQ(h.at(0, 1), 0x1F);
    // An odd address and a segment:offset alias of the same byte.
    pc::pokew(0x0000, 0x1001, 0xBEEF);
    EXPECT_EQ(pc::peekw(0x0100, 0x0001), 0xBEEF);
    EXPECT_EQ(pc::peekb(0x0000, 0x1002), 0xBE);
}

TEST(Video, CursorServices) {
    Harness h;
    call10(0x0200, 0, 0, 0x0C22);  // row 12, column 34
    EXPECT_EQ(pc::peekb(0x40, pc::bda::cursor_pos), 34);
    EXPECT_EQ(pc::peekb(0x40, pc::bda::cursor_pos + 1), 12);
    call10(0x0100, 0, 0x070A);
    Regs r = call10(0x0300);
    EXPECT_EQ(r.dx, 0x0C22);
    EXPECT_EQ(r.cx, 0x070A);
    EXPECT_TRUE(pc::cursor_visible());
    call10(0x0100, 0, 0x3000);
    EXPECT_FALSE(pc::cursor_visible());

    // 09h writes CX copies at the cursor without moving it; 08h reads back.
    call10(0x0941, 0x001E, 3);
    EXPECT_EQ(h.row(12), std::string(34, ' ') + "AAA");
    EXPECT_EQ(h.at(12, 36), 0x1E);
    EXPECT_EQ(h.at(12, 37), 0x07);
    EXPECT_EQ(call10(0x0800).ax, 0x1E41);
    r = call10(0x0F00);
    EXPECT_EQ(r.al(), 3);
    EXPECT_EQ(r.ah(), 80);
}

TEST(Video, ScrollWindowUpDownAndBlank) {
    Harness h;
    fill_rows();
    // Rows 2..4, columns 10..19 up one line, new line in 1Fh.
    call10(0x0601, 0x1F00, 0x020A, 0x0413);
    EXPECT_EQ(h.ch(2, 10), 'D');
    EXPECT_EQ(h.ch(3, 19), 'E');
    EXPECT_EQ(h.ch(4, 10), ' ');
    EXPECT_EQ(h.at(4, 19), 0x1F);
    EXPECT_EQ(h.ch(2, 9), 'C');   // left of the window
    EXPECT_EQ(h.ch(2, 20), 'C');  // right of it
    EXPECT_EQ(h.ch(5, 10), 'F');  // below it

    fill_rows();
    call10(0x0702, 0x7000, 0x0000, 0x044F);  // rows 0..4 down two
    EXPECT_EQ(h.row(0), "");
    EXPECT_EQ(h.at(1, 0), 0x70);
    EXPECT_EQ(h.ch(2, 0), 'A');
    EXPECT_EQ(h.ch(4, 79), 'C');
    EXPECT_EQ(h.ch(5, 0), 'F');

    // A count of 0 (or more than the window's height) blanks the window.
    fill_rows();
    call10(0x0600, 0x4E00, 0x0101, 0x0202);
    call10(0x0609, 0x2000, 0x0505, 0x0606);
    EXPECT_EQ(h.row_bytes(1).substr(0, 4), "B  B");
    EXPECT_EQ(h.at(2, 2), 0x4E);
    EXPECT_EQ(h.at(6, 6), 0x20);
    EXPECT_EQ(h.ch(6, 7), 'G');
    EXPECT_EQ(h.ch(3, 1), 'D');
}

TEST(Video, TeletypeControlsWrapAndScroll) {
    Harness h;
    for (char c : std::string("AB\bC\rD\nE")) pc::teletype(static_cast<std::uint8_t>(c));
    EXPECT_EQ(h.row(0), "DC");
    EXPECT_EQ(h.row(1), " E");
    int row, col;
    pc::get_cursor(row, col);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 2);

    // Writing column 79 wraps to the next row; the bottom row scrolls.
    pc::set_cursor(24, 79);
    pc::pokeb(0xB800, 24 * 160 + 79 * 2 + 1, 0x1E);
    pc::teletype('Z');
    pc::get_cursor(row, col);
    EXPECT_EQ(row, 24);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(h.row(0), " E");
    EXPECT_EQ(h.ch(23, 79), 'Z');
    EXPECT_EQ(h.at(23, 79), 0x1E);
    EXPECT_EQ(h.output(), "DC\n");  // the row that scrolled off the top
    pc::teletype(7);
    EXPECT_EQ(h.row(24), "");
}

TEST(Video, SpeakerCountsEachToneAndMemoryBudget) {
    Harness h;
    auto tone = [] {
        pc::outp(0x43, 0xB6);
        pc::outp(0x42, 0x9B);
        pc::outp(0x42, 0x02);
        std::uint8_t keep = pc::inp(0x61);
        pc::outp(0x61, static_cast<std::uint8_t>(keep | 3));
        pc::outp(0x61, static_cast<std::uint8_t>(keep | 3));  // still on: same tone
        pc::outp(0x61, keep);
    };
    tone();
    tone();
    EXPECT_EQ(h.beeps(), 2);

    EXPECT_EQ(pc::dos_largest_block(), 560 * 1024 / 16);
    EXPECT_TRUE(pc::reserve(100 * 1024));
    EXPECT_FALSE(pc::reserve(500 * 1024));
    EXPECT_EQ(pc::free_memory(), 460u * 1024u);
    pc::release(100 * 1024);
    pc::set_free_memory(2u * 1024u * 1024u);
    EXPECT_EQ(pc::dos_largest_block(), 0xFFFF);
}

}  // namespace

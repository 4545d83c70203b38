// Direct video output, cursor shapes, formatted output and the speaker.
#include "tests/converter/screen_fixture.h"

namespace {

// Drives the video layer through its shared output state (segment, offset, column and attribute)
// and then reads back screen cells, the BIOS data area and the hardware cursor to check the
// effect. Positions given to gotorc and returned by get_pos count from 1, with the row in the high
// byte, while pc::get_cursor and pc::set_cursor count from 0. Output moves the position without
// necessarily moving the hardware cursor, so tests that look at the latter first go through a call
// that updates it.
class ScreenVideo : public ScreenTest {};

TEST_F(ScreenVideo, InitFollowsTheAdapter) {
    struct Case {
        pc::Adapter adapter;
        std::uint16_t seg, crtc, snow, big, small;
    } cases[] = {
        {pc::Adapter::ega, 0xB800, 0x3D4, 0, 0x040A, 0x070A},
        {pc::Adapter::cga, 0xB800, 0x3D4, 1, 0x0206, 0x0506},
        {pc::Adapter::mono, 0xB000, 0x3B4, 0, 0x040A, 0x070A},
    };
    for (const Case& c : cases) {
        pc::Config cfg;
        cfg.adapter = c.adapter;
        start(cfg);
        // Must come after start() and before video_init(), which picks up this position:
        // zero-based (4, 9) becomes 0x050A, row 5, column 10.
        pc::set_cursor(4, 9);
        video_init();
        EXPECT_EQ(vid_seg, c.seg);
        EXPECT_EQ(vid_crtc, c.crtc);
        EXPECT_EQ(vid_snow, c.snow);
        EXPECT_EQ(vid_attr, 0x0F00);
        EXPECT_EQ(get_pos(), 0x050A) << "output continues at DOS's cursor";
        cursor_big();
        EXPECT_EQ(pc::peekw(0x40, 0x60), c.big);
        cursor_small();
        EXPECT_EQ(pc::peekw(0x40, 0x60), c.small);
        // hide and show come back to the shape last chosen
        cursor_big();
        cursor_hide();
        EXPECT_FALSE(pc::cursor_visible());
        // Bit 5 of the start-line byte (0x30) switches the hardware cursor off.
        EXPECT_EQ(pc::peekw(0x40, 0x60), 0x3000);
        cursor_show();
        EXPECT_TRUE(pc::cursor_visible());
        EXPECT_EQ(pc::peekw(0x40, 0x60), c.big);
        // output lands in the adapter's own memory
        gotorc(1, 1);
        vputc('Q');
        EXPECT_EQ(cell(1, 1), 0x0F00 | 'Q');
    }
}

TEST_F(ScreenVideo, WrapsAtColumn80AndScrollsAtRow25) {
    video_init();
    gotorc(3, 80);
    vputc('X');
    // The wrap is deferred: column 81 is a legal resting state, and only the next character moves
    // to row 4. Filling column 80 therefore does not scroll by itself.
    EXPECT_EQ(vid_col, 81);
    EXPECT_EQ(vid_off, 3 * 160) << "past the row's last cell";
    vputc('Y');
    EXPECT_EQ(ch(3, 80), 'X');
    EXPECT_EQ(ch(4, 1), 'Y');
    EXPECT_EQ(get_pos(), 0x0402);

    // A further line at row 25 moves the screen up, new row blank in vid_attr.
    gotorc(1, 1);
    vputc('T');
    gotorc(25, 1);
    vid_attr = 0x1E00;
    // The newline at row 25 scrolls, so "last" ends up on row 24, "new" starts at column 1 of the
    // fresh row, and the T on row 1 is lost.
    vputs("last\nnew");
    EXPECT_EQ(ch(24, 1), 'l');
    EXPECT_EQ(text(25, 1, 3), "new");
    EXPECT_EQ(at(25, 1), 0x1E);
    EXPECT_EQ(cell(25, 80), 0x1E20);
    EXPECT_NE(ch(1, 1), 'T');
    EXPECT_EQ(get_pos(), (25 << 8) | 4);
}

TEST_F(ScreenVideo, VputsHasNoCarriageReturnHandling) {
    video_init();
    gotorc(5, 10);
    vputs("A\nB\r\t");
    EXPECT_EQ(ch(5, 10), 'A');
    EXPECT_EQ(ch(6, 1), 'B');
    EXPECT_EQ(ch(6, 2), '\r') << "control codes show as glyphs";
    EXPECT_EQ(ch(6, 3), '\t');
}

TEST_F(ScreenVideo, SyncCursorPastTheLastCellScrolls) {
    video_init();
    gotorc(1, 1);
    vputc('T');
    gotorc(25, 80);
    vputc('Z');
    // Z left the position past the last cell, where no cursor can stand, so syncing scrolls one
    // row and Z moves up to row 24.
    sync_cursor();
    int r = -1, c = -1;
    pc::get_cursor(r, c);
    EXPECT_EQ(r, 24);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(ch(24, 80), 'Z');
    EXPECT_EQ(get_pos(), (25 << 8) | 1);
}

TEST_F(ScreenVideo, VputcellNeitherCountsColumnsNorWraps) {
    video_init();
    gotorc(2, 80);
    vid_attr = 0x7000;
    vputcell('a');
    // Row 3 follows row 2 directly in video memory, so advancing the offset alone puts b at (3, 1)
    // while vid_col stays 80.
    vputcell('b');
    EXPECT_EQ(cell(2, 80), 0x7000 | 'a');
    EXPECT_EQ(cell(3, 1), 0x7000 | 'b');
    EXPECT_EQ(vid_col, 80);
}

TEST_F(ScreenVideo, NumbersAndFormattedOutput) {
    // An unknown conversion prints its own letter, a lone trailing percent sign is dropped, and a
    // missing %u argument prints as 0.
    struct Case {
        std::function<void()> write;
        std::string shown;
    } cases[] = {
        {[] { put_uint(0); }, "0"},
        {[] { put_uint(65535); }, "65535"},
        {[] { put_hex4(255); }, "00FF"},
        {[] { put_hex4(0xABCD); }, "ABCD"},
        {[] { vprint("%d%%"); }, "d%"},
        {[] { vprint("[%S|%s]", "up", "low"); }, "[up|low]"},
        {[] { vprint("%i %I %u", -5, 7, 40000); }, "-5 7 40000"},
        {[] { vprint("%x/%c", 0x1f, 'k'); }, "001F/k"},
        {[] { vprint("end%"); }, "end"},
        {[] { vprint("%s-%u", "only"); }, "only-0"},
    };
    for (const Case& c : cases) {
        clear_screen();
        gotorc(1, 1);
        c.write();
        // Reads one cell more than expected, so stray output after the text fails too.
        EXPECT_EQ(text(1, 1, static_cast<int>(c.shown.size()) + 1), c.shown + ' ');
    }
    clear_screen();
    gotorc(10, 5);
    vprint("ab");
    int r = -1, col = -1;
    pc::get_cursor(r, col);
    EXPECT_EQ(r, 9) << "vprint ends with the cursor at the output position";
    EXPECT_EQ(col, 6);
}

TEST_F(ScreenVideo, ClearScreenKeepsTheHardwareCursor) {
    video_init();
    pc::set_cursor(7, 7);
    vid_attr = 0x1F00;
    gotorc(9, 9);
    clear_screen();
    EXPECT_EQ(get_pos(), 0x0101);
    EXPECT_EQ(cell(13, 40), 0x1F20);
    int r = -1, c = -1;
    pc::get_cursor(r, c);
    EXPECT_EQ(r, 7);
    EXPECT_EQ(c, 7);
}

TEST_F(ScreenVideo, BlockMovesAndCursorWords) {
    const std::uint16_t cells[3] = {0x0741, 0x1742, 0x2743};
    // The offset is in bytes, two per cell, but the count is in cells: 4 * 160 + 10 is row 5,
    // column 6.
    vram_put(cells, (4 * 160) + 10, 3);
    EXPECT_EQ(cell(5, 6), 0x0741);
    EXPECT_EQ(cell(5, 8), 0x2743);
    std::uint16_t back[3] = {};
    vram_get(back, (4 * 160) + 10, 3);
    EXPECT_EQ(back[1], 0x1742);

    gotorc(12, 34);
    const std::uint16_t pos = cursor_off();
    EXPECT_EQ(pos, (12 << 8) | 34);
    EXPECT_FALSE(pc::cursor_visible());
    // Moves the output position away, so the cursor can return to (12, 34) only through the saved
    // word.
    gotorc(1, 1);
    cursor_on(pos);
    int r = -1, c = -1;
    pc::get_cursor(r, c);
    EXPECT_EQ(r, 11);
    EXPECT_EQ(c, 33);
    EXPECT_TRUE(pc::cursor_visible());
}

TEST_F(ScreenVideo, ToneProgramsTheTimerAndGatesTheSpeaker) {
    const int before = pc::beeps();
    beep();
    EXPECT_EQ(pc::beeps(), before + 1);
    // The low two bits of port 61h gate timer channel 2 and the speaker data line; both must be
    // clear for silence.
    EXPECT_EQ(pc::inp(0x61) & 3, 0) << "speaker off afterwards";
    tone(21, 1);  // the lowest frequency whose divisor fits in 16 bits
    EXPECT_EQ(pc::beeps(), before + 2);
}

}  // namespace

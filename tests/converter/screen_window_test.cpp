// Frames, titles, shadows, the image stack and rectangle scrolling,
// checked cell by cell.
#include "tests/converter/screen_fixture.h"

namespace {

class ScreenWindow : public ScreenTest {
protected:
    // video_init runs after the base set-up, so a case starts with the screen library initialised.
    // SnowAvoidanceDrawsTheSameCells repeats the call after start(cfg).
    void SetUp() override {
        ScreenTest::SetUp();
        video_init();
    }
};

TEST_F(ScreenWindow, FrameInteriorAndShadowCells) {
    paint();
    // Fields are title, top row, left column, height and width, borders included: 3 + 5 - 1 = 7 is
    // the last row, 10 + 12 - 1 = 21 the last column.
    const win w{nullptr, 3, 10, 5, 12};  // rows 3-7, columns 10-21
    draw_window(w);
    // The shadow is drawn in 70h, yet att_normal must be current afterwards, because vid_attr is
    // shared with later output.
    EXPECT_EQ(vid_attr, att_normal);
    // borders
    EXPECT_EQ(cell(3, 10), 0x0FDA);
    for (int c = 11; c <= 20; ++c) EXPECT_EQ(cell(3, c), 0x0FC4);
    EXPECT_EQ(cell(3, 21), 0x0FBF);
    EXPECT_EQ(cell(7, 10), 0x0FC0);
    EXPECT_EQ(cell(7, 21), 0x0FD9);
    for (int r = 4; r <= 6; ++r) {
        EXPECT_EQ(cell(r, 10), 0x0FB3);
        EXPECT_EQ(cell(r, 21), 0x0FB3);
        for (int c = 11; c <= 20; ++c) EXPECT_EQ(cell(r, c), 0x0F20);
    }
    // shadow: down the right beside the interior rows after the first and
    // the bottom border, along the bottom from the third column on
    EXPECT_NE(cell(3, 22), 0x7020) << "no shadow beside the top border";
    EXPECT_NE(cell(4, 22), 0x7020) << "nor beside the first interior row";
    for (int r = 5; r <= 7; ++r) EXPECT_EQ(cell(r, 22), 0x7020) << r;
    EXPECT_NE(cell(8, 11), 0x7020);
    // The bottom shadow starts two columns in (10 + 2) and ends one past the right border (21 +
    // 1). The neighbours 11 and 23 pin both ends.
    for (int c = 12; c <= 22; ++c) EXPECT_EQ(cell(8, c), 0x7020) << c;
    EXPECT_NE(cell(8, 23), 0x7020);
    EXPECT_NE(cell(9, 12), 0x7020);
}

TEST_F(ScreenWindow, ShadowLeftOutAtTheScreensEdges) {
    paint();
    // Rows 1 to 5 across the full width. Column 81 does not exist: in video memory it is column 1
    // of the next row, which is why cell(7, 1) is checked.
    draw_window(win{nullptr, 1, 1, 5, 80});
    for (int c = 3; c <= 80; ++c) EXPECT_EQ(cell(6, c), 0x7020) << "78 shadow blanks, columns 3 to 80";
    EXPECT_NE(cell(6, 2), 0x7020);
    EXPECT_NE(cell(7, 1), 0x7020) << "no right shadow wrapped onto the next row";
    EXPECT_EQ(cell(2, 80), 0x0FB3);

    paint();
    draw_window(win{nullptr, 21, 5, 5, 10});  // frame reaches row 25
    EXPECT_EQ(cell(25, 5), 0x0FC0);
    EXPECT_EQ(cell(25, 15), 0x7020) << "right shadow beside the bottom border";
    // Column 7 is where a bottom shadow would begin (5 + 2), so a row 26 wrapped to the top would
    // show here.
    EXPECT_NE(cell(1, 7), 0x7020) << "nothing under row 25";
}

TEST_F(ScreenWindow, TitleIsCentredWithTheOddDashOnTheRight) {
    struct Case {
        int width;
        const char* title;
        std::string border;  // the whole top border
    } cases[] = {
        {20, "ABCDE", "\xDA\xC4\xC4\xC4\xC4\xC4 ABCDE \xC4\xC4\xC4\xC4\xC4\xC4\xBF"},
        {10, "ABCDEF", "\xDA ABCDEF \xBF"},                           // w - 4: fills exactly
        {10, "ABCDEFG", "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF"},  // w - 3: left out
        {10, "", "\xDA\xC4\xC4\xC4  \xC4\xC4\xC4\xBF"},  // an empty title keeps its blanks
    };
    // A title and its two blanks must fit between the corners, so its length may be at most w - 4.
    // For width 20 and five letters, 18 - 7 = 11 dashes remain: 5 left, 6 right.
    for (const Case& c : cases) {
        draw_window(win{c.title, 2, 4, 4, static_cast<std::uint8_t>(c.width)});
        EXPECT_EQ(text(2, 4, c.width), c.border) << c.title;
        for (int i = 0; i < c.width; ++i) EXPECT_EQ(at(2, 4 + i), 0x0F);
    }
    // the message window's title: 25 dashes before, 26 after
    draw_window(win{"QV message/error/warning:", 1, 1, 4, 80});
    EXPECT_EQ(text(1, 1, 27), "\xDA" + std::string(25, '\xC4') + " ");
    EXPECT_EQ(text(1, 53, 28), " " + std::string(26, '\xC4') + "\xBF");
    EXPECT_EQ(ch(1, 52), ':');
}

TEST_F(ScreenWindow, ShadowAttributeFollowsTheInteriorsBackground) {
    att_normal = 0x1F00;  // white on blue
    // Background 0 gets a 70h shadow in the other cases; background 1 gets 00h here. Column 15 is
    // one past the right border (5 + 10 - 1 = 14), and row 7 is the first with a side shadow.
    draw_window(win{nullptr, 5, 5, 4, 10});
    EXPECT_EQ(cell(7, 15), 0x0020) << "black on black";
    EXPECT_EQ(cell(6, 6), 0x1F20);
    EXPECT_EQ(vid_attr, 0x1F00);
}

TEST_F(ScreenWindow, NestedPushAndPopRestoreEveryCell) {
    paint();
    const auto before = snapshot();
    const win a{"A", 2, 3, 10, 40}, b{nullptr, 18, 60, 8, 21};  // b reaches row 25 and column 80
    // An image is pushed before its window is drawn and popped in reverse order. Comparing the
    // whole screen also proves that shadow cells outside the frames come back.
    push_image(a);
    draw_window(a);
    push_image(b);
    draw_window(b);
    EXPECT_EQ(image_depth(), 2);
    clear_window(a);
    pop_image(b);
    pop_image(a);
    EXPECT_EQ(image_depth(), 0);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(leaked(), 0u);
    pop_image(a);  // an empty stack does nothing
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ScreenWindow, ClearWindowBlanksOnlyTheInterior) {
    const win w{nullptr, 4, 4, 5, 8};
    draw_window(w);
    gotorc(5, 5);
    vputs("xxxxxx");
    clear_window(w);
    for (int c = 5; c <= 10; ++c) EXPECT_EQ(cell(5, c), 0x0F20);
    EXPECT_EQ(cell(5, 4), 0x0FB3);
    EXPECT_EQ(cell(6, 12), 0x7020);
}

TEST_F(ScreenWindow, EleventhImageEndsTheProgram) {
    const win w{nullptr, 1, 1, 3, 10};
    for (int i = 0; i < 10; ++i) push_image(w);
    // The cursor is parked on row 20 so that the message lands on a known row. The refused push
    // must leave the depth at ten.
    gotorc(20, 1);
    const int code = run([&] { push_image(w); });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(h->row(20), "moreN 10 images stacked!");
    EXPECT_EQ(image_depth(), 10);
}

TEST_F(ScreenWindow, ScrollRectMovesLinesAndBlanksInVidAttr) {
    for (int r = 1; r <= 6; ++r) {
        gotorc(r, 1);
        vputc('0' + r);
        vputc('0' + r);
    }
    vid_attr = 0x4700;
    // Arguments are 0-based top, left, bottom, right, then the count. Negative moves lines down:
    // '2' goes to row 3, '4' to row 5, and '5' is lost.
    scroll_rect(1, 0, 4, 0, -1);  // 1-based rows 2 to 5, column 1 only
    EXPECT_EQ(ch(1, 1), '1');
    EXPECT_EQ(cell(2, 1), 0x4720);
    EXPECT_EQ(ch(3, 1), '2');
    EXPECT_EQ(ch(5, 1), '4');
    EXPECT_EQ(ch(6, 1), '6');
    EXPECT_EQ(ch(2, 2), '2') << "column 2 lies outside";
    scroll_rect(1, 0, 4, 0, 1);
    EXPECT_EQ(ch(2, 1), '2');
    EXPECT_EQ(cell(5, 1), 0x4720);
    // A count of 0 blanks the whole rectangle: row 4 still held '4' before this call.
    scroll_rect(1, 0, 4, 0, 0);
    EXPECT_EQ(cell(2, 1), 0x4720);
    EXPECT_EQ(cell(4, 1), 0x4720);
}

TEST_F(ScreenWindow, SnowAvoidanceDrawsTheSameCells) {
    pc::Config cfg;
    cfg.adapter = pc::Adapter::cga;
    start(cfg);
    video_init();
    ASSERT_EQ(vid_snow, 1);
    paint();
    const auto before = snapshot();
    const win w{"T", 3, 3, 6, 30};
    push_image(w);
    draw_window(w);
    // The right border is at column 32 (3 + 30 - 1), and the side shadow starts two rows below the
    // top.
    EXPECT_EQ(cell(5, 33), 0x7020);
    EXPECT_EQ(cell(3, 3), 0x0FDA);
    pop_image(w);
    EXPECT_EQ(snapshot(), before);
}

}  // namespace

// The message window: layout, wrapping, tildes, and putting back exactly
// what it covered.
#include "tests/converter/screen_fixture.h"

namespace {

class ScreenMessage : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        video_init();
    }
};

std::string dashes(int n) { return std::string(static_cast<std::size_t>(n), '\xC4'); }

TEST_F(ScreenMessage, OneLineMessageLayout) {
    clear_screen();
    run([] { msg_box("X.SD", " : ", " Can't open file"); });  // no key: the run ends waiting
    std::vector<std::string> rows;
    for (int r = 0; r < 25; ++r) rows.push_back(h->row_bytes(r));
    EXPECT_EQ(rows[0].substr(0, 27), "\xDA" + dashes(25) + " ");
    EXPECT_EQ(rows[1].substr(0, 25), "\xB3 X.SD :  Can't open file") << "two blanks before Can't";
    EXPECT_EQ(rows[2].substr(0, 48), "\xB3 (any key to vanish this message and continue) ");
    EXPECT_EQ(rows[3].substr(0, 2), "\xC0\xC4");
    EXPECT_EQ(rows[3][79], '\xD9');
    EXPECT_EQ(rows[4].substr(2, 78), std::string(78, ' ')) << "shadow row";
    EXPECT_EQ(h->at(4, 2), 0x70);
    EXPECT_EQ(h->cell(4, 1), 0x0F20) << "shadow starts in column 3";
    EXPECT_EQ(rows[5], std::string(80, ' '));
}

TEST_F(ScreenMessage, WrappingAndTildes) {
    // Text lines run from column 3 and stay left of column 78.
    struct Case {
        std::vector<std::string> pieces;
        std::vector<std::string> lines;  // interior text from column 3, trailing blanks trimmed
    } cases[] = {
        // a word ending in column 77 stays, one that would end in 78 wraps
        {{std::string(70, 'a') + " bcde"}, {std::string(70, 'a') + " bcde"}},
        {{std::string(70, 'a') + " bcdef"}, {std::string(70, 'a'), "bcdef"}},
        // leading blanks of a wrapped chunk vanish, inner blanks stay
        {{std::string(70, 'a') + "   bcdefg  x  y"}, {std::string(70, 'a'), "bcdefg  x  y"}},
        // pieces flow as one text
        {{"ab", "cd ", "ef"}, {"abcd ef"}},
        // tildes: forced breaks, doubled leaves an empty line, trailing adds one
        {{"one~two~~three~"}, {"one", "two", "", "three", ""}},
        // a word longer than the line starts a new line and runs on
        {{"x " + std::string(76, 'L')}, {"x", std::string(76, 'L')}},
    };
    for (const Case& c : cases) {
        std::vector<msg_piece> ps(c.pieces.begin(), c.pieces.end());
        std::vector<std::string> rows;
        run([&] {
            switch (ps.size()) {
            case 1: msg_box(ps[0]); break;
            case 3: msg_box(ps[0], ps[1], ps[2]); break;
            }
        });
        const int lines = static_cast<int>(c.lines.size());
        EXPECT_EQ(msg_win.height, lines + 3);
        for (int i = 0; i < lines; ++i) {
            std::string row = h->row_bytes(1 + i).substr(2, 77);
            while (!row.empty() && row.back() == ' ') row.pop_back();
            if (c.lines[i].size() > 76) row = h->row_bytes(1 + i).substr(2);
            EXPECT_EQ(row, c.lines[i]) << c.pieces[0] << " line " << i;
        }
        EXPECT_EQ(h->row_bytes(1 + lines).substr(1, 12), " (any key to") << c.pieces[0];
        restart();
        clear_screen();
    }
}

TEST_F(ScreenMessage, LeavesScreenCursorAndShapeAsBefore) {
    paint();
    const auto before = snapshot();
    gotorc(14, 33);
    cursor_big();
    sync_cursor();
    h->keys("q");
    int k = 0;
    EXPECT_EQ(run([&] { k = msg_box("first line~second line", nullptr); }), -1);
    EXPECT_EQ(k, 'q');
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(get_pos(), (14 << 8) | 33);
    int r = -1, c = -1;
    pc::get_cursor(r, c);
    EXPECT_EQ(r, 13);
    EXPECT_EQ(c, 32);
    EXPECT_TRUE(pc::cursor_visible());
    EXPECT_EQ(pc::peekw(0x40, 0x60), 0x040A) << "the big shape is back";
    EXPECT_EQ(image_depth(), 0);
    EXPECT_EQ(leaked(), 0u);
}

TEST_F(ScreenMessage, ExtendedKeyDismissesAndIsReturned) {
    h->ext(pc::scan::f1);
    int k = 0;
    run([&] { k = msg_box(std::string("as a std::string")); });
    EXPECT_EQ(k, 0xBB);
}

TEST_F(ScreenMessage, TooLongATextIsCutAtTheScreensBottom) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "line" + std::to_string(i) + "~";
    run([&] { msg_box(text); });
    EXPECT_EQ(msg_win.height, 25);
    EXPECT_EQ(h->row_bytes(22).substr(2, 6), "line21");
    EXPECT_EQ(h->row_bytes(23).substr(1, 12), " (any key to");
    EXPECT_EQ(h->ch(24, 0), 0xC0);
}

}  // namespace

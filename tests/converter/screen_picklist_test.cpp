// The pick list: movement, paging, scrolling, type-ahead and the half-cell
// scroll bar, read from the screen.
#include "tests/converter/screen_fixture.h"

namespace {

class ScreenPickList : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        video_init();
    }
    // Entries E00, E01, ... (or the given texts).
    void entries(int n) {
        texts.clear();
        for (int i = 0; i < n; ++i) texts.push_back("E" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    }
    void entries(std::vector<std::string> t) { texts = std::move(t); }
    // Queues key codes (80h and above as extended keys), shows the list and
    // returns the pick; without Enter or Esc at the end the run stops with
    // the list on the screen and -2 comes back.
    int pick(const std::vector<int>& keys, int width = 16, int row = 3, int col = 55) {
        ptrs.clear();
        for (const auto& t : texts) ptrs.push_back(t.c_str());
        plist_init(list, "T", ptrs.data(), static_cast<int>(ptrs.size()), 14, width, row, col, 0);
        for (int k : keys) {
            if (k >= 0x80)
                h->ext(static_cast<std::uint8_t>(k - 0x80));
            else
                h->keys(std::string(1, static_cast<char>(k)));
        }
        int r = -2;
        run([&] { r = pick_list(list); });
        return r;
    }
    // The text column of the entry shown in visible row j, column k.
    std::string shown(int j, int k = 0) const { return text(list.row + 1 + j, list.col + 2 + k * 14, 3); }
    int shown_attr(int j, int k = 0) const { return at(list.row + 1 + j, list.col + 2 + k * 14); }
    int bar_col() const { return list.col + list.width - 2; }

    std::vector<std::string> texts;
    std::vector<const char*> ptrs;
    plist list;
};

using namespace key;

TEST_F(ScreenPickList, InitPlacesTheWindow) {
    entries(5);
    ptrs = {"a", "b", "c", "d", "e"};
    plist_init(list, "T", ptrs.data(), 5, 14, 16, 3, 55, 0);
    EXPECT_EQ(list.row, 4);
    EXPECT_EQ(list.col, 56);
    EXPECT_EQ(list.height, 7);
    EXPECT_EQ(list.current, 0);
    plist_init(list, "T", ptrs.data(), 5, 14, 32, 3, 40, 0);
    EXPECT_EQ(list.height, 5) << "two per row: three rows";
    std::vector<const char*> many(40, "x");
    plist_init(list, "T", many.data(), 40, 14, 16, 3, 55, 0);
    EXPECT_EQ(list.height, 19 + 2) << "22 - row rows of room";
    plist_init(list, "T", many.data(), 40, 14, 16, 20, 70, 1);
    EXPECT_EQ(list.height, 19 + 2);
    EXPECT_EQ(list.row, 20 + 2 - 21);
    EXPECT_EQ(list.col, 70 + 2 - 16) << "upward: bottom-right corner at (20, 70)";
    std::vector<const char*> huge(1500, "x");
    plist_init(list, "T", huge.data(), 1500, 14, 16, 3, 55, 0);
    EXPECT_EQ(list.count, 1500) << "every entry is listed";
}

TEST_F(ScreenPickList, MovementAndWrapping) {
    struct Case {
        int n, width;
        std::vector<int> keys;
        int picked;
    } cases[] = {
        // a list that fits wraps round both ways
        {5, 16, {up, enter}, 4},
        {5, 16, {left, enter}, 4},
        {5, 16, {end, right, enter}, 0},
        {5, 16, {end, down, enter}, 0},
        // a longer one does not
        {30, 16, {left, enter}, 0},
        {30, 16, {up, enter}, 0},
        {30, 16, {end, right, down, enter}, 29},
        {30, 16, {down, down, home, enter}, 0},
        // Page Up on the first page keeps the highlight where it is
        {30, 16, {down, down, down, down, down, pgup, enter}, 5},
        // Page Down on the last page does nothing
        {30, 16, {end, up, pgdn, enter}, 28},
        {30, 16, {down, down, down, pgdn, enter}, 14},
        {30, 16, {down, down, down, pgdn, pgup, enter}, 3},
        // two per row: Down moves two on, Right one, Down from the last row like Right
        {7, 32, {down, enter}, 2},
        {7, 32, {right, enter}, 1},
        {7, 32, {down, down, down, enter}, 6},
        {7, 32, {down, down, down, down, enter}, 0},  // 6 is on the last row: Right wraps to 0
        {7, 32, {down, down, right, down, enter}, 6},
        {7, 32, {esc}, -1},
    };
    for (const Case& c : cases) {
        restart();
        entries(c.n);
        EXPECT_EQ(pick(c.keys, c.width, 3, 40), c.picked) << c.n << " entries, " << c.keys.size() << " keys";
    }
}

TEST_F(ScreenPickList, PagingShowsTheLastPage) {
    entries(30);  // one per row, 19 rows from row 3
    EXPECT_EQ(pick({down, down, down, pgdn}), -2);
    EXPECT_EQ(list.height, 21);
    EXPECT_EQ(plist_status().top, 11);
    EXPECT_EQ(list.current, 14);
    EXPECT_EQ(shown(0), "E11");
    EXPECT_EQ(shown(18), "E29");
    EXPECT_EQ(shown_attr(3), 0x70) << "E14 highlighted";
    EXPECT_EQ(shown_attr(0), 0x0F);

    restart();
    EXPECT_EQ(pick({end}), -2);
    EXPECT_EQ(plist_status().top, 11);
    EXPECT_EQ(list.current, 29);
    EXPECT_EQ(shown(0), "E11");
    EXPECT_EQ(shown_attr(18), 0x70);
}

TEST_F(ScreenPickList, ScrollsOneLineAtTheEdges) {
    entries(30);
    EXPECT_EQ(pick(std::vector<int>(19, down)), -2);
    EXPECT_EQ(plist_status().top, 1);
    EXPECT_EQ(shown(0), "E01");
    EXPECT_EQ(shown(17), "E18");
    EXPECT_EQ(shown_attr(17), 0x0F);
    EXPECT_EQ(shown(18), "E19");
    EXPECT_EQ(shown_attr(18), 0x70);
    EXPECT_EQ(ch(list.row + 1, list.col), 0xB3) << "the frame does not move";

    restart();
    std::vector<int> keys(20, down);
    keys.insert(keys.end(), 19, up);  // back up to entry 1, then one more row above
    keys.push_back(up);
    EXPECT_EQ(pick(keys), -2);
    EXPECT_EQ(list.current, 0);
    EXPECT_EQ(plist_status().top, 0);
    EXPECT_EQ(shown(0), "E00");
    EXPECT_EQ(shown_attr(0), 0x70);
    EXPECT_EQ(shown(1), "E01");
    EXPECT_EQ(shown(18), "E18");
}

// Two entries a row: a row that scrolls in is drawn whole, whichever column
// the highlight is in, and a redrawn page shows no entry of the page before.
TEST_F(ScreenPickList, TwoColumnsBringInWholeRows) {
    entries(41);  // 21 rows of two, 19 visible, the last row half full
    std::vector<int> below(19, down);
    below.insert(below.begin(), right);  // column 1: 1 -> 39
    std::vector<int> above = below;
    above.insert(above.end(), 19, up);   // back to 1, the row above comes in
    std::vector<int> last_row(18, down);
    last_row.insert(last_row.begin(), right);  // 37, on the last visible row
    last_row.push_back(pgdn);                  // 37 + 4 would pass the last entry
    struct Case {
        const char* what;
        std::vector<int> keys;
        int current, top;
        std::vector<std::pair<int, const char*>> rows;  // visible row -> "left|right"
    } cases[] = {
        {"row below", below, 39, 2, {{0, "E02|E03"}, {18, "E38|E39"}}},
        {"row above", above, 1, 0, {{0, "E00|E01"}, {1, "E02|E03"}, {18, "E36|E37"}}},
        {"last page", {end}, 40, 4, {{0, "E04|E05"}, {18, "E40|   "}}},
        {"first page again", {end, home}, 0, 0, {{0, "E00|E01"}, {18, "E36|E37"}}},
        {"page down to the last entry", last_row, 40, 4, {{0, "E04|E05"}, {18, "E40|   "}}},
    };
    for (const Case& c : cases) {
        restart();
        EXPECT_EQ(pick(c.keys, 32, 3, 40), -2) << c.what;
        EXPECT_EQ(list.current, c.current) << c.what;
        EXPECT_EQ(plist_status().top, c.top) << c.what;
        for (const auto& [j, want] : c.rows) EXPECT_EQ(shown(j, 0) + "|" + shown(j, 1), want) << c.what << " row " << j;
    }
}

TEST_F(ScreenPickList, TypeAheadNarrowsTheSearch) {
    entries({"ALPHA", "BETA", "BRAVO", "BRICK", "CHARLIE", "DELTA", "<type it in>"});
    struct Case {
        std::vector<int> keys;
        int picked;
        int beeps;
        const char* prefix;
    } cases[] = {
        {{'b'}, 1, 0, "B"},
        {{'b', 'R'}, 2, 0, "BR"},
        {{'b', 'r', 'x'}, 2, 1, "BR"},  // no BRX: refused and dropped
        {{'b', 'r', 'x', 'i'}, 3, 1, "BRI"},
        {{'b', 'r', backspace}, 1, 0, "B"},
        {{'d', backspace}, 0, 0, ""},  // the empty prefix matches entry 0
        {{backspace}, 0, 0, ""},
        {{'c', down, 'b'}, 1, 0, "B"},  // a movement key starts afresh
        {{'<'}, 6, 0, "<"},
        {{' '}, 0, 1, ""},
        {{ctrl_w}, 0, 1, ""},
        {{0x80 + pc::scan::f2}, 0, 1, ""},
        {{f1, ctrl_pgdn}, 0, 0, ""},  // F1 and Ctrl-PgDn do nothing
    };
    for (const Case& c : cases) {
        restart();
        const int beeps0 = h->beeps();
        EXPECT_EQ(pick(c.keys), -2);
        EXPECT_EQ(list.current, c.picked) << c.prefix;
        EXPECT_EQ(h->beeps() - beeps0, c.beeps) << c.prefix;
        EXPECT_STREQ(plist_status().prefix, c.prefix);
    }
}

TEST_F(ScreenPickList, TypeAheadPrefixHoldsTwentyFiveCharacters) {
    const std::string a24(24, 'A');
    entries({a24 + "B", a24 + "CDE"});
    std::vector<int> keys(24, 'a');
    keys.push_back('c');  // the 25th character still narrows the search
    keys.push_back('x');  // a 26th is not taken: nothing to refuse
    const int beeps0 = h->beeps();
    EXPECT_EQ(pick(keys), -2);
    EXPECT_EQ(list.current, 1);
    EXPECT_EQ(plist_status().prefix_len, 25);
    EXPECT_EQ(h->beeps(), beeps0);
}

TEST_F(ScreenPickList, TypeAheadPagesToFarEntries) {
    std::vector<std::string> t;
    for (int i = 0; i < 60; ++i) t.push_back(std::string(1, static_cast<char>('A' + i / 10)) + std::to_string(i));
    entries(t);  // A0..A9, B10..B19, ... F59
    EXPECT_EQ(pick({'e'}), -2);
    EXPECT_EQ(list.current, 40);
    EXPECT_EQ(plist_status().top, 40 - 19 + 1) << "the match's row becomes the last visible row";
    EXPECT_EQ(shown_attr(18), 0x70);
    restart();
    EXPECT_EQ(pick({end, 'b'}), -2);
    EXPECT_EQ(list.current, 10);
    EXPECT_EQ(plist_status().top, 10) << "an entry above the page: its row becomes the first";
}

TEST_F(ScreenPickList, ClosingPutsTheScreenBack) {
    paint();
    const auto before = snapshot();
    gotorc(12, 12);
    cursor_small();
    entries(30);
    EXPECT_EQ(pick({down, pgdn, 'e', esc}), -1);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(pc::cursor_visible());
    EXPECT_EQ(get_pos(), (12 << 8) | 12);
    EXPECT_EQ(image_depth(), 0);
    EXPECT_EQ(leaked(), 0u);
}

TEST_F(ScreenPickList, FittingListHasNoBar) {
    entries(5);
    EXPECT_EQ(pick({}), -2);
    // The entry cells fill the interior; no bar is drawn over their last column.
    for (int r = list.row + 2; r < list.row + list.height - 1; ++r) EXPECT_EQ(cell(r, bar_col()), 0x0F20);
    EXPECT_EQ(text(list.row + 1, list.col, 16), "\xB3 E00          \xB3");
    EXPECT_EQ(at(list.row + 1, list.col + 1), 0x70) << "the cell's leading blank is highlighted too";
    EXPECT_EQ(at(list.row + 1, list.col + 14), 0x70);
    EXPECT_EQ(at(list.row + 1, list.col + 15), 0x0F);
}

TEST_F(ScreenPickList, ScrollBarCellsExactly) {
    entries(30);  // H = 38, page 19
    struct Row {
        int from, to, ch, attr;
    };
    auto check = [&](const std::vector<Row>& want, const char* what) {
        for (const Row& w : want)
            for (int k = w.from; k <= w.to; ++k) {
                EXPECT_EQ(ch(list.row + 1 + k, bar_col()), w.ch) << what << " bar row " << k;
                EXPECT_EQ(at(list.row + 1 + k, bar_col()), w.attr) << what << " bar row " << k;
            }
    };
    EXPECT_EQ(pick({}), -2);
    // thumb half cells 0..22, the marker on half cell 0
    check({{0, 0, 0xDF, 0x70}, {1, 10, 0x20, 0x70}, {11, 11, 0xDC, 0x7F}, {12, 18, 0xDB, 0x0F}}, "first");
    restart();
    EXPECT_EQ(pick({end}), -2);
    // thumb 13..35 with the marker on 35
    check({{0, 5, 0xDB, 0x0F}, {6, 6, 0xDF, 0x7F}, {7, 16, 0x20, 0x70}, {17, 17, 0xDC, 0x70}, {18, 18, 0xDB, 0x0F}},
          "last");
    restart();
    std::vector<int> keys(19, down);
    keys.insert(keys.end(), 18, up);  // entry 1 on the top row, top 1
    EXPECT_EQ(pick(keys), -2);
    // thumb 1..23, the marker on half cell 1: the lower half of the first row
    check({{0, 0, 0xDF, 0x0F}, {1, 11, 0x20, 0x70}, {12, 18, 0xDB, 0x0F}}, "top row");
    restart();
    entries(26);  // H = 38; the thumb takes one half cell more
    EXPECT_EQ(pick(std::vector<int>(19, down)), -2);
    // entry 19 of top 1: thumb 1..28, the marker on 28, the upper half of row 14
    check({{0, 0, 0xDF, 0x7F}, {1, 13, 0x20, 0x70}, {14, 14, 0xDC, 0x0F}, {15, 18, 0xDB, 0x0F}}, "longer thumb");
}

// Every position of long lists: the bar shows one black marker half cell,
// a grey thumb run starting at the page's share of the list, white track
// elsewhere.
TEST_F(ScreenPickList, ScrollBarHalfCellsForEveryPosition) {
    struct Case {
        int n, width;
    } cases[] = {{30, 16}, {100, 16}, {41, 32}, {200, 32}};
    for (const Case& c : cases) {
        restart();
        entries(c.n);
        // forwards from the first entry, and backwards from the last, which
        // puts the highlight on the top row each time a row comes in
        for (int steps = 0; steps < 2 * c.n; ++steps) {
            restart();
            std::vector<int> keys(static_cast<std::size_t>(steps % c.n), steps < c.n ? right : left);
            if (steps >= c.n) keys.insert(keys.begin(), end);
            ASSERT_EQ(pick(keys, c.width, 3, 40), -2);
            const plist_state s = plist_status();
            const int rows = list.height - 2, H = 2 * rows;
            std::vector<int> half;  // colour of each half cell
            for (int k = 0; k < rows; ++k) {
                const int chr = ch(list.row + 1 + k, bar_col()), a = at(list.row + 1 + k, bar_col());
                const int fg = a & 0x0F, bg = a >> 4;
                switch (chr) {
                case 0xDB: half.push_back(fg), half.push_back(fg); break;
                case 0xDF: half.push_back(fg), half.push_back(bg); break;
                case 0xDC: half.push_back(bg), half.push_back(fg); break;
                case 0x20: half.push_back(bg), half.push_back(bg); break;
                default: ADD_FAILURE() << "bar character " << chr;
                }
            }
            int black = 0, first = -1, last = -1;
            for (int i = 0; i < H; ++i) {
                if (half[i] == 0) ++black;
                if (half[i] != 0x0F) {
                    if (first < 0) first = i;
                    last = i;
                } else {
                    EXPECT_TRUE(first < 0 || last < i) << "track inside the thumb";
                }
                EXPECT_TRUE(half[i] == 0 || half[i] == 7 || half[i] == 0x0F);
            }
            for (int i = first; i <= last; ++i) EXPECT_NE(half[i], 0x0F) << c.n << " at " << steps;
            EXPECT_EQ(black, 1) << c.n << " entries at " << steps;
            EXPECT_EQ(first, H * s.top / c.n) << c.n << " entries at " << steps;
        }
    }
}

}  // namespace

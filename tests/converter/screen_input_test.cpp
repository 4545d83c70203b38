// Key codes, the field editor and the prompt windows.
#include <cstring>

#include "tests/converter/screen_fixture.h"

namespace {

class ScreenInput : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        video_init();
    }
    // Queues key codes: 80h and above as extended keys, unless raw.
    void press(const std::vector<int>& codes) {
        for (int k : codes) {
            if (k >= 0x100)
                h->keys(std::string(1, static_cast<char>(k - 0x100)));  // a raw byte of 80h+
            else if (k >= 0x80)
                h->ext(static_cast<std::uint8_t>(k - 0x80));
            else
                h->keys(std::string(1, static_cast<char>(k)));
        }
    }
};

// A raw character byte above 7Eh, as Alt and the keypad type it.
constexpr int raw(int byte) { return 0x100 + byte; }

TEST_F(ScreenInput, PollAndWaitDeliverExtendedKeysAsOneCode) {
    EXPECT_EQ(poll_key(), 0);
    h->keys("a");
    h->ext(pc::scan::ctrl_right);
    h->keys("\x1b");
    EXPECT_EQ(poll_key(), 'a');
    EXPECT_EQ(poll_key(), key::ctrl_right);
    EXPECT_EQ(wait_key(), key::esc);
    EXPECT_EQ(run([] { wait_key(); }), 0) << "no key can come: the program ends";
}

TEST_F(ScreenInput, FieldEditing) {
    using namespace key;
    struct Case {
        const char* start;
        int w;
        std::vector<int> keys;
        const char* result;
        int ending;
        int beeps;
    } cases[] = {
        {"hello", 10, {'x', enter}, "X", enter, 0},                     // type-over on the first key
        {"hello", 10, {right, 'x', enter}, "hXllo", enter, 0},          // movement first keeps the text
        {"hello", 10, {ctrl_f, '!', enter}, "hello!", enter, 0},
        {"hello", 10, {ctrl_right, ctrl_left, 'j', enter}, "Jello", enter, 0},
        {"hello", 10, {home, enter}, "", enter, 1},                     // Home is no key here: blanks and beeps
        {"hello", 10, {right, home, end, enter}, "hello", enter, 2},   // later it only beeps
        {"", 3, {'a', 'b', 'c', 'd', 'e', enter}, "ABE", enter, 0},     // overwrite at the last position
        {"abcdefghij", 10, {ins, 'x', enter}, "Xabcdefghi", enter, 0},  // insert drops the last character
        {"abc", 10, {backspace, enter}, "abc", enter, 0},               // Backspace at position 0
        {"abcd", 10, {right, right, backspace, enter}, "acd", enter, 0},
        {"abcdefghij", 10, {ctrl_f, del, enter}, "abcdefghi", enter, 0},  // Del at the last position
        {"abcdefghij", 10, {right, ctrl_g, ctrl_d, del, enter}, "acefghij", enter, 0},
        {"abc def", 10, {left, ctrl_y, enter}, "", enter, 0},
        {"", 10, {' ', ' ', 'a', 'b', 'c', ' ', ' ', enter}, "ABC", enter, 0},
        {"keep", 10, {'x', 'y', esc}, "keep", esc, 0},                  // Esc leaves the caller's text
        {"abc", 10, {raw(0xE9), enter}, "", enter, 1},                  // Alt + keypad above 7Eh
        {"abc", 10, {ctrl_pgdn, 'x', enter}, "X", enter, 0},            // Ctrl-PgDn waits for the first key
        {"abc", 10, {up, down, ctrl_e, ctrl_x, ctrl_s, 'q', ctrl_w}, "Qbc", ctrl_w, 0},
        {"abc", 10, {right, ctrl_j}, "abc", ctrl_j, 0},
        {"abc", 10, {ctrl_end}, "abc", ctrl_end, 0},
        {"a~{}|", 10, {right, 0x7F, 0x1F, enter}, "a~{}|", enter, 2},  // DEL and 1Fh refused
        // every key of the movement and editing set keeps the text when it comes first
        {"abc", 10, {down, 'x', enter}, "Xbc", enter, 0},
        {"abc", 10, {ctrl_x, 'x', enter}, "Xbc", enter, 0},
        {"abc", 10, {left, 'x', enter}, "Xbc", enter, 0},
        {"abc", 10, {ctrl_s, 'x', enter}, "Xbc", enter, 0},
        {"abc", 10, {ctrl_e, 'x', enter}, "Xbc", enter, 0},
        {"abc", 10, {backspace, 'x', enter}, "Xbc", enter, 0},
        {"abc", 10, {ctrl_a, 'x', enter}, "Xbc", enter, 0},
        {"abc", 10, {ctrl_d, 'x', enter}, "aXc", enter, 0},
        {"abc", 10, {ctrl_g, enter}, "bc", enter, 0},
        {"abc", 10, {ctrl_v, 'x', enter}, "Xabc", enter, 0},
        {"abc", 10, {ctrl_y, 'x', enter}, "X", enter, 0},  // not in the set: blanks first
        {"abc", 10, {0x09, enter}, "", enter, 1},           // a tab is no key here either
        {"abc", 10, {ins, ins, 'x', enter}, "Xbc", enter, 0},  // Ins toggles back to overwrite
        // Ctrl-F never moves the cursor back to the end of the text
        {"ab", 10, {ctrl_f, right, right, ctrl_f, 'x', enter}, "ab  X", enter, 0},
    };
    for (const Case& c : cases) {
        reset_input();
        char str[16];
        std::strcpy(str, c.start);
        press(c.keys);
        const int beeps0 = h->beeps();
        int k = 0;
        EXPECT_EQ(run([&] { k = edit_text(str, c.w, 5, 5, valid_letters | valid_printable); }), -1)
            << c.start;
        EXPECT_EQ(k, c.ending) << c.start;
        EXPECT_STREQ(str, c.result) << c.start;
        EXPECT_EQ(h->beeps() - beeps0, c.beeps) << c.start;
        EXPECT_EQ(pc::keys_pending(), 0u) << c.start;
        std::string shown = c.result;
        shown.resize(static_cast<std::size_t>(c.w), ' ');
        EXPECT_EQ(text(5, 5, c.w), shown) << c.start << ": the field shows what the caller gets";
    }
}

TEST_F(ScreenInput, CtrlFInABlankFieldGoesToPositionOne) {
    char buf[6] = "     ";
    h->ext(pc::scan::ctrl_right);
    h->keys("x\r");
    run([&] { line_edit(buf, 5, 3, 3, valid_letters); });
    EXPECT_STREQ(buf, " X   ");
}

TEST_F(ScreenInput, ValidationBits) {
    struct Case {
        unsigned bits;
        int key, stored;
    } cases[] = {
        {0x21, 'a', 'A'}, {0x21, 'Z', 'Z'}, {0x21, '~', '~'}, {0x21, ' ', ' '},  {0x21, 0x7F, 0},
        {0x21, 0x1F, 0},  {0x21, 0xC7, 0},  {0x01, '5', 0},   {0x20, 'a', 0},    {0x20, '5', '5'},
    };
    for (const Case& c : cases) {
        char buf[2] = " ";
        h->keys("\r");
        run([&] { line_edit(buf, 1, 1, 1, c.bits); });  // sets the validation word
        EXPECT_EQ(char_ok(c.key), c.stored) << std::hex << c.bits << " " << c.key;
    }
}

TEST_F(ScreenInput, FieldIsShownHighlightedAndInsertModeCarriesOver) {
    char str[11] = "abc";
    h->ext(pc::scan::ins);
    h->keys("\r");
    run([&] { edit_text(str, 10, 7, 20, 0x21); });
    EXPECT_EQ(ins_mode, 1);
    EXPECT_EQ(pc::peekw(0x40, 0x60), 0x040A) << "insert: the big shape";
    EXPECT_EQ(cell(7, 20), 0x7000 | 'a');
    EXPECT_EQ(cell(7, 29), 0x7020) << "padded to the field's width";
    EXPECT_EQ(vid_attr, att_normal);

    // The next field starts in insert mode with the big cursor.
    char next[11] = "12";
    h->keys("9");
    run([&] { edit_text(next, 10, 8, 20, 0x21); });
    EXPECT_EQ(pc::peekw(0x40, 0x60), 0x040A);
    EXPECT_EQ(text(8, 20, 3), "9  ") << "type-over still blanks the field first";
    int r = -1, c = -1;
    pc::get_cursor(r, c);
    EXPECT_EQ(r, 7);
    EXPECT_EQ(c, 20) << "cursor one right of the typed character";
}

TEST_F(ScreenInput, AskLineShowsAPromptWindowAndPutsEverythingBack) {
    paint();
    const auto before = snapshot();
    gotorc(20, 40);
    char buf[80] = "OLD";
    h->keys("new");
    run([&] { ask_line(4, "Name?", buf, 76); });  // the run ends while the field waits
    EXPECT_EQ(text(4, 1, 10), "\xDA\xC4 Name? \xC4");
    EXPECT_EQ(cell(5, 3), 0x7000 | 'N');
    EXPECT_EQ(text(5, 3, 4), "NEW ");
    EXPECT_EQ(cell(5, 78), 0x7020) << "76 columns of field";
    EXPECT_EQ(cell(5, 79), 0x0F20);
    EXPECT_EQ(ch(6, 80), 0xD9);
    int r = -1, c = -1;
    pc::get_cursor(r, c);
    EXPECT_EQ(r, 4);
    EXPECT_EQ(c, 5);

    restart();
    paint();
    gotorc(20, 40);
    h->keys("new\r");
    int ok = -1;
    EXPECT_EQ(run([&] { ok = ask_line(4, "Name?", buf, 76); }), -1);
    EXPECT_EQ(ok, 1);
    EXPECT_STREQ(buf, "NEW");
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(get_pos(), (20 << 8) | 40);
    EXPECT_EQ(prompt_win.row, 1);
    EXPECT_TRUE(pc::cursor_visible());

    h->keys("zz\x1b");
    run([&] { ok = ask_line(4, "", buf, 20); });
    EXPECT_EQ(ok, 0);
    EXPECT_STREQ(buf, "NEW");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ScreenInput, AskLineAtFitsPromptAndFieldSideBySide) {
    paint();
    const auto before = snapshot();
    char buf[11] = "";
    h->keys("ab");
    run([&] { ask_line_at(10, 20, "Dir:", buf, 10); });
    EXPECT_EQ(prompt_win.width, 4 + 10 + 4 + 1);
    EXPECT_EQ(ch(10, 20), 0xDA);
    EXPECT_EQ(ch(10, 38), 0xBF);
    EXPECT_EQ(text(11, 21, 8), " Dir: AB");
    EXPECT_EQ(at(11, 27), 0x70);
    EXPECT_EQ(ch(11, 37), ' ');
    EXPECT_EQ(ch(11, 38), 0xB3);

    restart();
    paint();
    h->keys("\r");
    int ok = -1;
    run([&] { ok = ask_line_at(10, 20, "Dir:", buf, 10); });
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(prompt_win.col, 1);
    EXPECT_EQ(prompt_win.width, 80);
}

}  // namespace

// Keys, the field editor and the prompt windows.
#include "converter/screen/input.h"

#include <cstring>
#include <string>

#include "converter/screen/helpers.h"
#include "converter/screen/video.h"
#include "pc/keyboard.h"

// Turns DOS key input into edited text fields and prompt answers. A prompt saves the screen under
// its window, then edit_text runs line_edit on a blank-padded copy of the caller's text and copies
// it back unless Esc ended the edit. The current field's buffer, width and validation bits are
// shared variables that line_edit sets and char_ok, ins_char and del_char read, so only one field
// can be edited at a time.
std::uint8_t ins_mode = 0;
win prompt_win{nullptr, 1, 1, 3, 80};

namespace {

unsigned validation = 0;
char* field = nullptr;  // the field being edited and its width
int field_w = 0;

bool ending_key(int k) {
    return k == key::enter || k == key::ctrl_j || k == key::ctrl_w || k == key::esc || k == key::ctrl_end;
}

// Keys that keep the field's text when they come first.
bool editing_key(int k) {
    switch (k) {
    case key::ctrl_a: case key::ctrl_d: case key::ctrl_f: case key::ctrl_g: case key::ctrl_v:
    case key::right: case key::del: case key::ins: case key::ctrl_left: case key::ctrl_right:
    case key::ctrl_e: case key::backspace: case key::ctrl_s: case key::ctrl_x: case key::up:
    case key::left: case key::down:
        return true;
    default:
        return false;
    }
}

void shape_from_mode() {
    if (ins_mode)
        cursor_big();
    else
        cursor_small();
}

}  // namespace

// A zero byte announces an extended key, whose scan code comes from a second read: 00h then 48h
// gives C8h, key::up.
int poll_key() {
    const int c = pc::dos_direct_input();
    if (c < 0) return 0;
    if (c != 0) return c;
    const int sc = pc::dos_direct_input();
    return 0x80 | (sc < 0 ? 0 : sc);
}

// Waits through DOS's waiting read (function 07h) instead of spinning on
// poll_key: the same keys, no busy loop, and the layer's exhausted-input
// handler ends the program when no key can ever come.
int wait_key() {
    sync_cursor();
    const int c = pc::dos_wait_input();
    // Ctrl-C typed on a terminal is the user's way out: it does what Esc
    // does wherever a key is waited for (the picker and its prompt end).
    if (c == key::ctrl_c && pc::keys_from_terminal()) return key::esc;
    if (c != 0) return c & 0xFF;
    return 0x80 | (pc::dos_wait_input() & 0xFF);
}

void show_text(const char* text, int w, int row, int col) {
    gotorc(row, col);
    int i = 0;
    for (; i < w && text[i]; ++i) vputc(static_cast<unsigned char>(text[i]));
    for (; i < w; ++i) vputc(' ');
    gotorc(row, col);
}

// Letters are tested first, so valid_printable alone does not admit them. Clearing bit 20h makes
// them upper case: 'a' 61h becomes 41h. Control and extended codes fall through to 0.
int char_ok(int k) {
    if ((k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z'))
        return (validation & valid_letters) ? (k & ~0x20) : 0;
    if (k >= 0x20 && k <= 0x7E) return (validation & valid_printable) ? k : 0;
    return 0;
}

// The field keeps its width: with width 5 and pos 1, bytes 1..3 move to 2..4, the old last
// character drops off and the NUL at 5 is untouched.
void ins_char(int pos, int ch) {
    if (!field || pos < 0 || pos >= field_w) return;
    std::memmove(field + pos + 1, field + pos, static_cast<std::size_t>(field_w - 1 - pos));
    field[pos] = static_cast<char>(ch);
}

// Closes the gap from the right and blanks the last cell, so the text stays exactly field_w
// characters long.
void del_char(int pos) {
    if (!field || pos < 0 || pos >= field_w) return;
    std::memmove(field + pos, field + pos + 1, static_cast<std::size_t>(field_w - 1 - pos));
    field[field_w - 1] = ' ';
}

int line_edit(char* buf, int w, int row, int col, unsigned valid) {
    validation = valid;
    field = buf;
    field_w = w;
    show_text(buf, w, row, col);
    shape_from_mode();
    int pos = 0;
    gotorc(row, col);

    // Ctrl-PgDn is dropped before the first-key test, so it does not blank the field.
    int k = wait_key();
    while (k == key::ctrl_pgdn) k = wait_key();
    // Decided once, on the first key. The same key then enters the loop, so a typed character
    // lands at position 0 of the blanked field.
    if (!ending_key(k) && !editing_key(k)) {
        std::memset(buf, ' ', static_cast<std::size_t>(w));
        show_text(buf, w, row, col);
    }
    while (!ending_key(k)) {
        switch (k) {
        case key::left: case key::ctrl_s:
            if (pos > 0) --pos;
            break;
        case key::right: case key::ctrl_d:
            if (pos < w - 1) ++pos;
            break;
        case key::ctrl_a: case key::ctrl_left:
            pos = 0;
            break;
        case key::ctrl_f: case key::ctrl_right: {
            // In a field of blanks and tabs only the search stops on the
            // first character, so the end counts as position 1.
            const int e = static_cast<int>(last_nonblank(buf) - buf) + 1;
            // Moves forward only, to just after the text, and stops on the last cell. With w 10,
            // "AB" gives 2 and a full field gives 9.
            if (e > pos) pos = e >= w - 1 ? w - 1 : e;
            break;
        }
        case key::del: case key::ctrl_g:
            del_char(pos);
            show_text(buf, w, row, col);
            break;
        case key::backspace:
            if (pos > 0) {
                --pos;
                del_char(pos);
                show_text(buf, w, row, col);
            }
            break;
        case key::ins: case key::ctrl_v:
            ins_mode ^= 1;
            shape_from_mode();
            break;
        case key::ctrl_y:
            std::memset(buf, ' ', static_cast<std::size_t>(w));
            pos = 0;
            show_text(buf, w, row, col);
            break;
        // Swallowed here because the default case would beep at them.
        case key::up: case key::down: case key::ctrl_e: case key::ctrl_x: case key::ctrl_pgdn:
            break;
        default: {
            const int c = char_ok(k);
            if (!c) {
                beep();
                break;
            }
            if (ins_mode)
                ins_char(pos, c);
            else
                buf[pos] = static_cast<char>(c);
            show_text(buf, w, row, col);
            // At the last cell the cursor stays put, so further typing replaces that character in
            // either mode.
            if (pos < w - 1) ++pos;
            break;
        }
        }
        gotorc(row, col + pos);
        k = wait_key();
    }
    show_text(buf, w, row, col);
    // The buffer belongs to the caller and may be gone after the return; a null field turns
    // ins_char and del_char into no-ops.
    field = nullptr;
    return k;
}

int edit_text(char* str, int w, int row, int col, unsigned valid) {
    std::string buf(static_cast<std::size_t>(w), ' ');
    // Only the characters before the NUL are copied, at most w, so the rest of the field stays
    // blank as line_edit requires.
    const std::size_t n = strnlen(str, static_cast<std::size_t>(w));
    std::memcpy(buf.data(), str, n);
    vid_attr = att_high;
    const int k = line_edit(buf.data(), w, row, col, valid);
    if (k != key::esc) {
        std::memcpy(str, buf.c_str(), static_cast<std::size_t>(w) + 1);
        trim_blanks(str);
    }
    // Redraws from str while att_high is still set, so after Esc the original text replaces the
    // abandoned edit.
    show_text(str, w, row, col);
    vid_attr = att_normal;
    return k;
}

int ask_line(int row, const char* prompt, char* buf, int w) {
    prompt_win.row = static_cast<std::uint8_t>(row);
    const std::uint16_t pos = get_pos();
    push_image(prompt_win);
    draw_window(prompt_win);
    gotorc(row, 3);
    if (prompt && *prompt) {
        vputc(' ');
        vputs(prompt);
        vputc(' ');
    }
    const int k = edit_text(buf, w, row + 1, 3, valid_letters | valid_printable);
    pop_image(prompt_win);
    set_pos(pos);
    // Reset only after pop_image, which is handed the same record that push_image got.
    prompt_win.row = 1;
    return k == key::esc ? 0 : 1;
}

int ask_line_at(int row, int col, const char* prompt, char* buf, int w) {
    const std::size_t plen = prompt ? std::strlen(prompt) : 0;
    prompt_win.row = static_cast<std::uint8_t>(row);
    prompt_win.col = static_cast<std::uint8_t>(col);
    // The 4 covers a border and a blank on each side, the 1 the blank after the prompt: a
    // 4-character prompt with w 12 gives 21.
    prompt_win.width = static_cast<std::uint8_t>(plen + static_cast<std::size_t>(w) + 4 + (plen ? 1 : 0));
    const std::uint16_t pos = get_pos();
    push_image(prompt_win);
    draw_window(prompt_win);
    gotorc(row + 1, col + 2);
    if (plen) {
        vputs(prompt);
        vputc(' ');
    }
    // The field starts where printing the prompt left the output position.
    const int k = edit_text(buf, w, vid_row, vid_col, valid_letters | valid_printable);
    pop_image(prompt_win);
    set_pos(pos);
    // ask_line sets only the row, so it relies on column 1 and width 80 being put back here.
    prompt_win.row = 1;
    prompt_win.col = 1;
    prompt_win.width = 80;
    return k == key::esc ? 0 : 1;
}

void reset_input() {
    ins_mode = 0;
    validation = 0;
    field = nullptr;
    field_w = 0;
    prompt_win = win{nullptr, 1, 1, 3, 80};
}

#include "installer/editor.h"

#include <algorithm>
#include <string_view>

#include "installer/console.h"

namespace install {

namespace {

constexpr std::string_view separators = " /\\.:-";

bool is_sep(char c) { return separators.find(c) != std::string_view::npos; }

struct field {
    std::string& text;
    int width;
    int row, col;       // screen position of the first character
    int cur = 0;        // cursor, 0 .. text length
    bool insert = false;
    int shown = 0;      // cells from `col` that hold the field's drawing
};

int len(const field& f) { return static_cast<int>(f.text.size()); }

// Draws the field from the cursor: the text from the cursor to its end, then
// blanks up to the field's width.  Characters left over from a longer text
// drawn earlier (a starting value longer than the field) are blanked too, so
// the screen never shows a character that is no longer in the text.
void redraw_field(field& f) {
    int end = std::max({f.width, f.shown, len(f)});
    for (int i = f.cur; i < end; ++i)
        put_cell(f.row, f.col + i,
                 i < len(f) ? static_cast<std::uint8_t>(f.text[static_cast<std::size_t>(i)]) : ' ');
    f.shown = std::max(f.width, len(f));
}

void word_left(field& f) {
    const std::string& t = f.text;
    if (f.cur > 0) {
        --f.cur;
        while (f.cur > 0 && is_sep(t[static_cast<std::size_t>(f.cur)])) --f.cur;
    }
    while (f.cur > 0) {
        --f.cur;
        if (is_sep(t[static_cast<std::size_t>(f.cur)])) {
            ++f.cur;
            break;
        }
    }
}

void word_right(field& f) {
    const std::string& t = f.text;
    while (f.cur < len(f) && !is_sep(t[static_cast<std::size_t>(f.cur)])) ++f.cur;
    while (f.cur < len(f) && is_sep(t[static_cast<std::size_t>(f.cur)])) ++f.cur;
}

void type_char(field& f, int code) {
    // Every code outside the key table is typed as the character of its
    // low byte (an Up arrow, 200, types C8h).  A 0 byte cannot be part of
    // a text, so it is refused like a key at the limit.
    char c = static_cast<char>(code & 0xFF);
    if (f.cur >= f.width || c == '\0') {
        beep();
        return;
    }
    auto at = static_cast<std::size_t>(f.cur);
    if (f.insert && f.cur < len(f)) {
        if (len(f) >= f.width - 1) {
            beep();
            return;
        }
        f.text.insert(at, 1, c);
        put_cell(f.row, f.col + f.cur, static_cast<std::uint8_t>(c));
        ++f.cur;
        redraw_field(f);
        return;
    }
    if (f.cur == len(f))
        f.text.push_back(c);
    else
        f.text[at] = c;
    put_cell(f.row, f.col + f.cur, static_cast<std::uint8_t>(c));
    ++f.cur;
    f.shown = std::max(f.shown, len(f));
}

// Enter: an empty text leaves blanks in the normal attribute where the
// field was; any other stays in reverse video.
int accept(field& f, std::uint8_t saved) {
    set_attr(attr_normal);
    if (f.text.empty()) {
        f.cur = 0;
        redraw_field(f);
    }
    set_attr(saved);
    move_to(f.row, f.col + f.cur);
    return key::enter;
}

}  // namespace

void fill_field(std::string& text, int width, std::string_view answer) {
    field f{text, width, cur_row(), cur_col()};
    const std::uint8_t saved = cur_attr();
    set_attr(attr_reverse);
    redraw_field(f);
    // Ctrl-Home, then the answer as typed: the whole answer is drawn, past
    // the field's end if it is longer (the handler decides whether it
    // fits), with the cursor after it.
    f.text.assign(answer);
    redraw_field(f);
    f.cur = len(f);
    accept(f, saved);
}

int edit_field(std::string& text, int width) {
    field f{text, width, cur_row(), cur_col()};
    const std::uint8_t saved = cur_attr();
    set_attr(attr_reverse);
    redraw_field(f);

    for (;;) {
        move_to(f.row, f.col + f.cur);
        int k = wait_key();
        switch (k) {
        case key::ctrl_a:
        case key::ctrl_left:
            word_left(f);
            break;
        case key::ctrl_c:
            // Shown in the field's reverse video; quit puts the start
            // attribute back.
            show("\n^Break");
            quit();
        case key::ctrl_d:
        case key::right:
            if (f.cur < len(f)) ++f.cur;
            break;
        case key::ctrl_f:
        case key::ctrl_right:
            word_right(f);
            break;
        case key::backspace:
            if (f.cur > 0) {
                --f.cur;
                f.text.erase(static_cast<std::size_t>(f.cur), 1);
                redraw_field(f);
            }
            break;
        case key::enter:
            return accept(f, saved);
        case key::ctrl_s:
        case key::left:
            if (f.cur > 0) --f.cur;
            break;
        case key::esc:
            f.text.clear();
            f.cur = 0;
            redraw_field(f);
            break;
        case key::home:
            f.cur = 0;
            break;
        case key::end:
            f.cur = len(f);
            break;
        case key::ins:
            f.insert = !f.insert;
            break;
        case key::del:
            if (f.cur < len(f)) {
                f.text.erase(static_cast<std::size_t>(f.cur), 1);
                redraw_field(f);
            }
            break;
        case key::ctrl_end:
            f.text.resize(static_cast<std::size_t>(f.cur));
            redraw_field(f);
            break;
        case key::ctrl_home:
            f.cur = 0;
            f.text.clear();
            redraw_field(f);
            break;
        default:
            type_char(f, k);
            break;
        }
    }
}

}  // namespace install

// The message window.
#include "converter/screen/message.h"

#include "converter/screen/input.h"
#include "converter/screen/video.h"

win msg_win{"QV message/error/warning:", 1, 1, 5, 80};
int wrap_row = 0, wrap_col = 0, wrap_left = 0, wrap_right = 0, wrap_last = 0;

namespace {

// Set when the printing pass has passed wrap_last: the rest is not shown.
bool print_stopped = false;

// One pass over a piece: chunks of leading blanks and a word, wrapped
// before wrap_right; every tilde after a chunk starts a new line.
void lay_out(std::string_view s, bool printing) {
    std::size_t i = 0;
    while (i < s.size()) {
        if (printing && print_stopped) return;
        std::size_t start = i;
        while (i < s.size() && s[i] == ' ') ++i;
        const std::size_t lead = i - start;
        while (i < s.size() && s[i] != ' ' && s[i] != '~' && s[i] != '\0') ++i;
        const int len = static_cast<int>(i - start);
        if (len > 0) {
            if (wrap_col + len > wrap_right) {
                ++wrap_row;
                wrap_col = wrap_left;
                start += lead;
                if (!printing) wrap_last = wrap_row;
            }
            if (printing && wrap_row > wrap_last) {
                print_stopped = true;
                return;
            }
            for (std::size_t k = start; k < i; ++k) {
                if (printing) {
                    gotorc(wrap_row, wrap_col);
                    vputc(static_cast<unsigned char>(s[k]));
                }
                ++wrap_col;
            }
        }
        while (i < s.size() && s[i] == '~') {
            ++wrap_row;
            wrap_col = wrap_left;
            if (!printing) wrap_last = wrap_row;
            ++i;
        }
        if (i < s.size() && s[i] == '\0') return;
    }
}

}  // namespace

void wrap_count(std::string_view s) { lay_out(s, false); }
void wrap_show(std::string_view s) { lay_out(s, true); }

int msg_box_list(std::initializer_list<msg_piece> pieces) {
    win& w = msg_win;
    wrap_row = wrap_last = w.row + 1;
    wrap_col = wrap_left = w.col + 2;
    wrap_right = w.col + w.width - 3;
    for (const msg_piece& p : pieces) {
        if (p.end) break;
        wrap_count(std::string_view(p.p, p.n));
    }
    // A text of more than 22 lines would push the window off the screen:
    // it is cut after line 22, so the bottom border lands on row 25.
    if (wrap_last > 23) wrap_last = 23;
    wrap_row = w.row + 1;
    wrap_col = wrap_left;
    w.height = static_cast<std::uint8_t>(wrap_last - w.row + 3);

    const std::uint16_t pos = get_pos();
    cursor_hide();
    push_image(w);
    draw_window(w);
    vid_attr = att_normal;
    print_stopped = false;
    for (const msg_piece& p : pieces) {
        if (p.end) break;
        wrap_show(std::string_view(p.p, p.n));
    }
    puts_at(wrap_last + 1, w.col + 1, " (any key to vanish this message and continue) ");
    const int k = wait_key();
    pop_image(w);
    cursor_on(pos);
    return k;
}

void reset_message() {
    msg_win = win{"QV message/error/warning:", 1, 1, 5, 80};
    wrap_row = wrap_col = wrap_left = wrap_right = wrap_last = 0;
    print_stopped = false;
}

void msg_box_pieces(std::initializer_list<std::string> pieces) {
    const std::string* p = pieces.begin();
    switch (pieces.size()) {
    case 1: msg_box(p[0]); break;
    case 2: msg_box(p[0], p[1]); break;
    case 3: msg_box(p[0], p[1], p[2]); break;
    case 4: msg_box(p[0], p[1], p[2], p[3]); break;
    case 5: msg_box(p[0], p[1], p[2], p[3], p[4]); break;
    default: {
        std::string text;
        for (const std::string& x : pieces) text += x;
        msg_box(text);
    }
    }
}

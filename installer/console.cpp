#include "installer/console.h"

#include <algorithm>

#include "pc/keyboard.h"
#include "pc/machine.h"

namespace install {

namespace {

constexpr int video_cells = 16384;  // addressable cells of text video memory

struct console_state {
    std::uint16_t* video = nullptr;
    int rows = 25;
    int cols = 80;
    std::uint8_t start = attr_normal;
    std::uint8_t attr = attr_normal;
    int row = 0;
    int col = 0;
    int pushed = -1;  // key handed back, -1 none
};

console_state con;

void line_feed() {
    con.col = 0;
    if (con.row + 1 >= con.rows) {
        scroll_up();
        con.row = con.rows - 1;
    } else {
        ++con.row;
    }
}


}  // namespace

void reset_console() { con = console_state{}; }

void init_console() {
    reset_console();
    const pc::BiosScreen screen = pc::bios_screen();
    if (screen.cols > 0 && screen.cols <= 255) {
        con.cols = screen.cols;
        if (screen.rows > 0) con.rows = std::min({screen.rows, 255, video_cells / screen.cols});
    }
    con.video = pc::video_ram(screen.segment);

    int r = 0, c = 0;
    pc::get_cursor(r, c);
    con.row = std::clamp(r, 0, con.rows - 1);
    con.col = std::clamp(c, 0, con.cols - 1);

    pc::Regs regs;
    regs.ax = 0x0800;
    regs.bx = 0;
    pc::int10(regs);
    con.start = regs.ah() ? regs.ah() : attr_normal;
    con.attr = con.start;
}

int screen_rows() { return con.rows; }
int screen_cols() { return con.cols; }
std::uint8_t start_attr() { return con.start; }
std::uint8_t cur_attr() { return con.attr; }
void set_attr(std::uint8_t a) { con.attr = a; }
int cur_row() { return con.row; }
int cur_col() { return con.col; }

void move_to(int row, int col) {
    con.row = std::clamp(row, 0, con.rows - 1);
    con.col = std::clamp(col, 0, con.cols - 1);
}

void sync_cursor() { pc::set_cursor(con.row, con.col); }

void put_cell(int row, int col, std::uint8_t ch) {
    if (!con.video || row < 0 || col < 0 || row >= con.rows || col >= con.cols) return;
    con.video[row * con.cols + col] =
        static_cast<std::uint16_t>(ch | (con.attr << 8));
}

void put_char(std::uint8_t ch) {
    switch (ch) {
    case '\r':
        con.col = 0;
        break;
    case '\n':
        line_feed();
        break;
    case '\t':
        con.col = (con.col / 8 + 1) * 8;
        if (con.col >= con.cols) line_feed();
        break;
    default:
        put_cell(con.row, con.col, ch);
        if (++con.col >= con.cols) line_feed();
        break;
    }
}

void show(std::string_view text) {
    for (char c : text) put_char(static_cast<std::uint8_t>(c));
}

// Both go through the video BIOS so that the rows are seen leaving the
// screen (the headless console writes them out).
void clear_screen() {
    pc::Regs r;
    r.ax = 0x0600;
    r.bx = static_cast<std::uint16_t>(con.start << 8);
    r.cx = 0;
    r.dx = static_cast<std::uint16_t>(((con.rows - 1) << 8) | (con.cols - 1));
    pc::int10(r);
    con.row = con.col = 0;
}

void scroll_up() { pc::scroll_up(con.rows, con.cols, attr_normal); }

// The rows are blanked through the screen's last row, whatever its height:
// on a screen taller than 25 rows the rows past the 25th would otherwise
// keep old text below the cursor.
void blank_below() {
    int first = con.row + 1;
    if (con.row >= con.rows - 1) {
        scroll_up();
        first = con.rows - 1;
    }
    for (int r = first; r < con.rows; ++r)
        for (int c = 0; c < con.cols; ++c) put_cell(r, c, ' ');
}

int wait_key() {
    if (con.pushed >= 0) {
        int k = con.pushed;
        con.pushed = -1;
        return k;
    }
    sync_cursor();
    return pc::dos_read_key();
}

int wait_key_or_break() {
    int k = wait_key();
    if (k == key::ctrl_c) {
        show("\n^C");
        quit();
    }
    return k;
}

int poll_key() {
    if (con.pushed >= 0) {
        int k = con.pushed;
        con.pushed = -1;
        return k;
    }
    sync_cursor();
    int c = pc::dos_direct_input();
    if (c == 0) {
        // The scan code of an extended key follows its 0 at once.
        int s = pc::dos_direct_input();
        return pc::key::extended(static_cast<std::uint8_t>(s < 0 ? pc::dos_wait_input() : s));
    }
    return c;
}

void push_back_key(int k) { con.pushed = k; }

// 880 Hz through timer channel 2, gated on and off through port 61h.  The
// program has no timer of its own, so the tone lasts as long as the machine
// makes one gate pulse sound.
void beep() {
    constexpr unsigned divisor = 1193180u / 880u;
    pc::outp(0x43, 0xB6);
    pc::outp(0x42, static_cast<std::uint8_t>(divisor & 0xFF));
    pc::outp(0x42, static_cast<std::uint8_t>(divisor >> 8));
    std::uint8_t gate = pc::inp(0x61);
    pc::outp(0x61, static_cast<std::uint8_t>(gate | 0x03));
    pc::outp(0x61, static_cast<std::uint8_t>(gate & ~0x03));
}

}  // namespace install

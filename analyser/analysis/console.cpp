/*
 * Text goes to the screen as character and attribute words stored directly in video memory, at the
 * position and in the attribute kept in con. The visible cursor moves separately, through
 * sync_cursor, so con_put_clipped and con_newline leave it behind while con_goto, tty and
 * tty_pieces bring it along. con_init has to run first, since it finds the video memory and the
 * screen size that bound the writes. Ctrl-C in key_wait and exhausted input both end in
 * common_exit.
 */
#include "analyser/analysis/console.h"

#include "analyser/analysis/listing.h"
#include "analyser/analysis/run_state.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace qv {

namespace {

struct Console {
    std::uint16_t* cells = nullptr;
    int rows = 25;
    int cols = 80;
    int row = 0;
    // Equals cols once the last cell of a row is filled; the line feed waits until another byte
    // needs a cell, so exactly 80 glyphs on an 80-column row do not start a new one.
    int col = 0;
    std::uint8_t attr = attr_normal;
    std::uint8_t start_attr = attr_normal;
};

Console con;

void exhausted() { common_exit(); }

// Scrolls the whole screen up one line through the video BIOS, so that the
// row leaving the top is seen by whoever watches the screen.
void scroll_up() { pc::scroll_up(con.rows, con.cols, attr_normal); }

void line_feed() {
    con.col = 0;
    if (con.row + 1 >= con.rows) {
        scroll_up();
        con.row = con.rows - 1;
    } else {
        ++con.row;
    }
}

void put_cell(std::uint8_t c) {
    if (con.col >= con.cols) line_feed();
    if (con.cells)
        con.cells[con.row * con.cols + con.col] =
            static_cast<std::uint16_t>(c | (con.attr << 8));
    ++con.col;
}

void sync_cursor() {
    pc::set_cursor(con.row, con.col < con.cols ? con.col : con.cols - 1);
}

}  // namespace

void con_init() {
    con = Console{};
    const pc::BiosScreen screen = pc::bios_screen();
    con.cells = pc::video_ram(screen.segment);
    if (screen.cols > 0) con.cols = screen.cols;
    if (screen.rows > 0) con.rows = screen.rows;
    // The video memory of one adapter holds 16384 cells; a BIOS data area
    // claiming more is not believed.
    if (con.cols > 16384) con.cols = 80;
    // The rows are cut to what fits: 132 columns by 200 rows would be 26400 cells, so 124 rows are
    // kept and the cells written stay inside the limit.
    if (con.rows * con.cols > 16384) con.rows = 16384 / con.cols;
    con.col = pc::peekb(pc::bda::seg, pc::bda::cursor_pos);
    con.row = pc::peekb(pc::bda::seg, pc::bda::cursor_pos + 1);
    if (con.row >= con.rows) con.row = con.rows - 1;
    if (con.col >= con.cols) con.col = con.cols - 1;
    pc::Regs r;
    r.ax = 0x0800;
    pc::int10(r);
    con.start_attr = r.ah() ? r.ah() : attr_normal;
    con.attr = con.start_attr;
    pc::on_input_exhausted(&exhausted);
}

int con_rows() { return con.rows; }
int con_cols() { return con.cols; }
int con_row() { return con.row; }
int con_col() { return con.col; }
std::uint8_t con_start_attr() { return con.start_attr; }

void con_attr(std::uint8_t attr) { con.attr = attr; }

void con_goto(int row, int col) {
    con.row = row < 0 ? 0 : (row >= con.rows ? con.rows - 1 : row);
    con.col = col < 0 ? 0 : (col >= con.cols ? con.cols - 1 : col);
    sync_cursor();
}

void con_put_clipped(std::uint8_t c) {
    if (con.col < con.cols) put_cell(c);
}

void con_newline() { line_feed(); }

void con_clear_eol() {
    if (!con.cells) return;
    for (int c = con.col; c < con.cols; ++c)
        con.cells[con.row * con.cols + c] = static_cast<std::uint16_t>(' ' | (attr_normal << 8));
}

namespace {
// Line feed, carriage return and tab: the bytes tty acts on.
constexpr bool is_tty_control(std::uint8_t c) { return c < 14 && ((1u << c) & (1u << '\n' | 1u << '\r' | 1u << '\t')) != 0; }

void put_text(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        if (c == '\n') {
            line_feed();
            ++i;
        } else if (c == '\r') {
            con.col = 0;
            ++i;
        } else if (c == '\t') {
            // At least one blank is written, so column 8 goes on to 16; the second test stops at
            // the right edge when the width is not a multiple of 8, such as 90.
            do put_cell(' ');
            while (con.col % 8 != 0 && con.col < con.cols);
            ++i;
        } else {
            // The glyphs up to the next control byte or the row's end, in
            // one sweep over the row's cells.
            if (con.col >= con.cols) line_feed();
            const std::size_t room = static_cast<std::size_t>(con.cols - con.col);
            std::size_t j = i;
            // With 100 glyphs left at column 70 of 80, room is 10: ten are stored, col becomes 80,
            // and the next pass feeds a line before the rest. The byte at i is no control byte and
            // room is at least 1, so the loop moves on.
            const std::size_t end = text.size() - i < room ? text.size() : i + room;
            if (con.cells) {
                // Each glyph stored as it is looked at.
                std::uint16_t* cell = con.cells + con.row * con.cols + con.col;
                const auto attr = static_cast<std::uint16_t>(con.attr << 8);
                for (; j < end; ++j) {
                    const auto g = static_cast<std::uint8_t>(text[j]);
                    if (is_tty_control(g)) break;
                    *cell++ = static_cast<std::uint16_t>(g | attr);
                }
            } else {
                while (j < end && !is_tty_control(static_cast<std::uint8_t>(text[j]))) ++j;
            }
            con.col += static_cast<int>(j - i);
            i = j;
        }
    }
}

}  // namespace

void tty(std::string_view text) {
    put_text(text);
    sync_cursor();
}

void tty_pieces(std::initializer_list<TtyPiece> pieces) {
    for (const TtyPiece& p : pieces) {
        if (p.attr >= 0) con.attr = static_cast<std::uint8_t>(p.attr);
        put_text(p.text);
    }
    sync_cursor();
}

int key_wait() {
    sync_cursor();
    int c = pc::dos_read_key();
    if (c == 3) {
        tty("\n^C");
        common_exit();
    }
    return c;
}

int key_poll() {
    int c = pc::dos_direct_input();
    // A zero byte announces an extended key whose scan code comes with the next read; a negative
    // second read counts as scan code 0.
    if (c == 0) {
        int s = pc::dos_direct_input();
        return pc::key::extended(static_cast<std::uint8_t>(s < 0 ? 0 : s));
    }
    return c;
}

void common_exit(int status) {
    // Done first, as a failed close writes its message through tty and so can move the row below
    // which the blanking starts.
    if (!out_finish()) status = 1;
    // On the last row nothing lies below to blank, so the picture moves up one line and the cursor
    // follows its text; a one-row screen keeps row 0.
    if (con.row >= con.rows - 1) {
        scroll_up();
        con.row = con.rows - 2 < 0 ? 0 : con.rows - 2;
    }
    if (con.cells) {
        for (int r = con.row + 1; r < con.rows; ++r)
            for (int c = 0; c < con.cols; ++c)
                con.cells[r * con.cols + c] = static_cast<std::uint16_t>(' ' | (attr_normal << 8));
    }
    sync_cursor();
    note_unwritten_outputs();
    pc::dos_exit(run_status(status));
}

}  // namespace qv

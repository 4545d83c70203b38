// The console of QVflow: text written straight into video memory at a
// current cursor position in a current attribute, a teletype writer for
// banners, help texts, prompts and messages, key reads through DOS, and the
// common exit every run ends through.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "pc/keyboard.h"
#include "pc/machine.h"

namespace qv {

using pc::attr_normal;
using pc::attr_reverse;

// Reads the screen size and the adapter from the BIOS data area, the
// cursor position of page 0, and the start attribute under the cursor
// (07h when that reads 0).  Registers the common exit for exhausted input.
void con_init();

int con_rows();
int con_cols();
int con_row();
int con_col();
std::uint8_t con_start_attr();

void con_attr(std::uint8_t attr);
void con_goto(int row, int col);

// Writes a byte at the cursor only while the cursor stands inside the
// screen's width: a line longer than the screen is cut, never wrapped.
void con_put_clipped(std::uint8_t c);
void con_newline();
// Blanks the current row from the cursor to its end (attribute 07h).
void con_clear_eol();

// Teletype writer: also carriage return to column 0 and tab to the next
// multiple of 8 columns.
void tty(std::string_view text);
// Pieces written as tty writes them one after the other, each in its own
// attribute (a piece without one in the attribute of the writer); the
// last attribute given stays the writer's.  The cursor moves once, at
// the end.
struct TtyPiece {
    std::string_view text;
    int attr = -1;  // -1: the writer's attribute
};
void tty_pieces(std::initializer_list<TtyPiece> pieces);

// Waiting read (DOS 07h): an extended key as 128 plus its scan code;
// Ctrl-C shows "\n^C" and ends the program through the common exit.
int key_wait();
// Polling read (DOS 06h, DL = FFh): -1 when no key is ready.
int key_poll();

// Blanks the rows below the cursor's row (scrolling one line first when the
// cursor stands on the last row), puts the cursor back and ends with the
// exit status: 0, or 1 after an output file could not be created or
// written (also when the output file still open fails as it is closed).
[[noreturn]] void common_exit(int status = 0);

}  // namespace qv

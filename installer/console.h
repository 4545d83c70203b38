// The installer's console: text written straight into video memory at a
// current cursor position in a current attribute, a teletype writer for
// banners, prompts and messages, and the keyboard read through DOS.
//
// Rows and columns are counted from 0.  The screen size comes from the BIOS
// data area (80 x 25 on a monochrome adapter).
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/keyboard.h"
#include "pc/machine.h"

namespace install {

namespace key = pc::key;

using pc::attr_normal;
using pc::attr_reverse;

// Reads the screen size, the video segment and the start attribute (the
// one under the hardware cursor, 07h when that reads as 0).  The software
// cursor starts where the hardware cursor is.
void init_console();
// Forgets everything init_console found and any pushed-back key.
void reset_console();

int screen_rows();
int screen_cols();
std::uint8_t start_attr();

std::uint8_t cur_attr();
void set_attr(std::uint8_t a);

int cur_row();
int cur_col();
// Moves the software cursor.  Positions beyond the screen are taken as its
// last row or column, so that nothing is written where it cannot be seen.
void move_to(int row, int col);
// Moves the hardware cursor to the software cursor.
void sync_cursor();

// One cell in the current attribute; cells outside the screen are dropped.
void put_cell(int row, int col, std::uint8_t ch);

// Teletype writer: CR to column 0, LF to column 0 of the next row
// (scrolling at the bottom), tab to the next multiple of 8 columns, every
// other byte shown as its glyph; output wraps at the right edge.
void put_char(std::uint8_t ch);
void show(std::string_view text);

// Blanks the whole screen in the start attribute; cursor to 0,0.
void clear_screen();
// Scrolls the screen up one line; the new last row is blank in 07h.
void scroll_up();
// Blanks in the current attribute every row below the cursor's (when the
// cursor is on the last row, the screen scrolls up one line first and the
// new last row is blanked).  The cursor keeps its position.
void blank_below();

// Waiting read (DOS 07h).  A pushed-back key is delivered first; the
// hardware cursor is moved to the software cursor before waiting.
int wait_key();
// As wait_key, but Ctrl-C shows "\n^C" and ends the program through quit.
int wait_key_or_break();
// Polling read (DOS 06h, DL = FFh): a key, or -1 when none is ready.
int poll_key();
// Hands a key back so that the next read delivers it.
void push_back_key(int k);

// A short tone of the speaker.
void beep();

// The program's single way out (with the script interpreter): writes out
// and closes the output file, puts back the start attribute, blanks the
// screen below the cursor and ends the program with `code`.  The default,
// -1, is the ending of a stopped installation (status 0, or 3 when the
// program was given its own options).
[[noreturn]] void quit(int code = -1);

}  // namespace install

// Keyboard and line input of the converter's screen library: key codes
// read straight from DOS, the one-line field editor and the two prompt
// windows built on it.
//
// A key code is the character code for an ordinary key (control
// characters included: Enter 0Dh, Backspace 08h, Esc 1Bh, Ctrl-A 01h ...)
// and 80h + scan code for an extended key.  A character of 80h or more
// typed with Alt and the keypad arrives as that code.
#pragma once

#include <cstdint>

#include "converter/screen/window.h"
#include "pc/keyboard.h"

namespace key = pc::key;

// The next key, or 0 when none is waiting; never waits.
int poll_key();
// Moves the hardware cursor to the output position, then waits for a key.
// Ctrl-C typed on a terminal comes back as Esc.
int wait_key();

// Editor state kept from one field to the next: 1 insert, 0 overwrite
// (the start).  The cursor shape follows it while a field is edited.
extern std::uint8_t ins_mode;

// Validation bits of a field: letters (stored upper case) and the other
// printable characters 20h..7Eh.  The prompts use both (21h).
constexpr unsigned valid_letters = 0x01;
constexpr unsigned valid_printable = 0x20;

// The first w characters of text, padded with blanks to w, at (row, col)
// in vid_attr; the output position is left at (row, col).
void show_text(const char* text, int w, int row, int col);
// Edits the field buf of exactly w characters (plus its NUL) shown at
// (row, col) and returns the ending key (Enter, Ctrl-J, Ctrl-W, Esc,
// Ctrl-End).  A first key that is neither an editing key nor an ending key
// blanks the field first (type-over).
int line_edit(char* buf, int w, int row, int col, unsigned validation);
// Edits str (room for w + 1 bytes) in a field of width w in att_high.
// Unless the ending key is Esc, str receives the text with the blanks and
// tabs at both ends removed; after Esc it is unchanged.  Returns the key.
int edit_text(char* str, int w, int row, int col, unsigned validation);
// A full-width prompt window on rows row..row+2, the prompt in its top
// border, a field of width w below it, starting with buf's text.  Returns
// 1 unless the user pressed Esc (0).  Screen and output position are put
// back; the cursor stays visible.
int ask_line(int row, const char* prompt, char* buf, int w);
// The same in a box at (row, col) just wide enough for the prompt and the
// field side by side.
int ask_line_at(int row, int col, const char* prompt, char* buf, int w);

// The character to store for a typed key under the current validation, or
// 0 when the field refuses it.
int char_ok(int key);
// Insert / delete one character at pos of the field being edited.
void ins_char(int pos, int ch);
void del_char(int pos);

// The prompts' window record (no title, row 1, column 1, height 3, width 80).
extern win prompt_win;

// Overwrite mode, no field, the prompt window at its start (tests).
void reset_input();

// The live terminal behind the console (inside the layer only): ncurses
// screen output of the cell buffer, key decoding into DOS key bytes, and
// restoring the terminal on every way out.
#pragma once

#include <cstdint>

namespace pc::term {

// What start() found.
enum class Start {
    terminal,  // the terminal is ours
    none,      // no terminal device: the console runs headless
    builtin,   // ours, driven by the built-in xterm description because the
               // terminal type (TERM) is not set or not known here
    unfit,     // a terminal that cannot show a screen (TERM=dumb, or a type
               // without cursor addressing): nothing was changed
};
// Takes the terminal over (ncurses, raw keys, no echo, keypad) and installs
// the handlers that restore it on SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE,
// the fatal signals and std::terminate.  The screen and the keys are on the
// terminal device (/dev/tty), whatever the standard streams are.
// `final_text_fd`: where a signal that ends the program writes the last
// screen's text (the console writes it there on a normal end).
Start start(int final_text_fd);
// Terminal size in cells.
int rows();
int cols();
// What a terminal smaller than the PC screen keeps in view besides the
// cursor, and the edges where the program's own screen cuts off something
// larger (marked as the terminal marks the edges where it cuts the screen).
struct Hint {
    int focus_row = 0, focus_col = 0, focus_rows = 0, focus_cols = 0;  // the window in use; rows 0: none
    int point_row = -1, point_col = -1;  // kept in view instead of a hidden cursor; -1: none
    bool cut_top = false, cut_bottom = false, cut_left = false, cut_right = false;
};
// Shows `cells` (rows x cols 16-bit cells, character | attribute << 8,
// `mono` picks the monochrome attribute meaning) and the cursor (row/col
// 0-based; hidden when !visible).  Sends only what changed since the last
// call.  A screen larger than the terminal shows the part that holds the
// cursor (or the hint's point while the cursor is hidden) and as much of
// the focus as fits, with marks on the edges where it is cut (pc/view.h).
void show(const std::uint16_t* cells, int rows, int cols, bool mono,
          int cursor_row, int cursor_col, bool cursor_visible, const Hint& hint);
// Next DOS key byte: a character key as its code, an extended key as 0
// then its scan code on the following call.  wait=false returns -1 at
// once when nothing is ready; wait=true blocks.
int read_key(bool wait);
// True once the terminal has hung up and every key read from it has been
// delivered: no key can come any more.
bool input_gone();
void bell();
// Steps aside for a child process (the shell's normal terminal modes)
// and takes the terminal back, redrawing everything.
void suspend();
void resume();
// Restores the terminal modes and shows the cursor; safe to call twice and
// from a signal path.  Also ends raw_keys().
void stop();

// Ctrl-Z: stops the program as the terminal's suspend key stops a shell's
// job, with the terminal given back first, and returns once it goes on
// (SIGCONT), with the terminal taken again and everything to be redrawn.
// Where the program cannot stop (SIGTSTP ignored, no job control), it goes
// on at once.
void stop_self();

// Headless keys from a terminal (`fd`): its modes are set raw (no echo, no
// line buffering, Enter as CR, Ctrl-C and Ctrl-Z as bytes) and restored by
// stop() and on every way out, as for the live terminal.  False when `fd`
// is no terminal.
bool raw_keys(int fd);
bool raw_keys_on();

}  // namespace pc::term

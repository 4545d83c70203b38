// The live terminal behind the console (inside the layer only): ncurses
// screen output of the cell buffer, key decoding into DOS key bytes, and
// restoring the terminal on every way out.
#pragma once

#include <cstdint>

namespace pc::term {

// Takes the terminal over (ncurses, raw keys, no echo, keypad) and installs
// the handlers that restore it on SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE,
// the fatal signals and std::terminate.  Returns false when no terminal can
// be used (the console then runs headless).
bool start();
// Terminal size in cells.
int rows();
int cols();
// Shows `cells` (rows x cols 16-bit cells, character | attribute << 8,
// `mono` picks the monochrome attribute meaning) and the cursor (row/col
// 0-based; hidden when !visible).  Sends only what changed since the last call.
void show(const std::uint16_t* cells, int rows, int cols, bool mono,
          int cursor_row, int cursor_col, bool cursor_visible);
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
// from a signal path.
void stop();

}  // namespace pc::term

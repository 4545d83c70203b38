// The message window: a full-width framed window at the top of the screen,
// titled "QV message/error/warning:", that shows a word-wrapped text made of
// the caller's pieces, waits for any key and puts back exactly what it
// covered (screen cells, cursor position and cursor shape).
//
// Text rules: words are separated by blanks and wrap before column 78 of
// the screen; a tilde (~) is a forced line break, never shown.  A word
// longer than a line starts a new line and runs on.  Pieces are joined with
// nothing between them: callers put the blanks into the pieces.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "converter/screen/window.h"

// One piece of a message: a C string, a std::string or a string_view.  A
// null C string ends the list, so the call style msg_box(a, b, nullptr)
// works too.
struct msg_piece {
    const char* p = nullptr;
    std::size_t n = 0;
    bool end = false;
    msg_piece(const char* s) : p(s), n(s ? std::char_traits<char>::length(s) : 0), end(s == nullptr) {}
    msg_piece(std::nullptr_t) : end(true) {}
    msg_piece(const std::string& s) : p(s.data()), n(s.size()) {}
    msg_piece(std::string_view s) : p(s.data()), n(s.size()) {}
};

// Shows the pieces and waits for a key; returns the key (callers may
// ignore it).  Example: msg_box(name, " : ", " Can't open file").
int msg_box_list(std::initializer_list<msg_piece> pieces);
template <class... P>
int msg_box(const P&... pieces) { return msg_box_list({msg_piece(pieces)...}); }

// The pieces of one message, each laid out on its own as msg_box lays out
// its arguments (a word at the end of one piece and the start of the next
// wrap apart), up to five; more are joined into one.
void msg_box_pieces(std::initializer_list<std::string> pieces);

// The layout state shared by the measuring and the printing pass.
extern int wrap_row, wrap_col, wrap_left, wrap_right, wrap_last;
// Lay out one piece: measuring (moves wrap_row/col/last, writes nothing)
// and printing (writes, stops past wrap_last).
void wrap_count(std::string_view s);
void wrap_show(std::string_view s);

// The message window's record (row 1, column 1, width 80; the height is
// computed for every message).
extern win msg_win;

// Puts the window record and the layout state back (tests).
void reset_message();

// The design on the PC screen, with keys to step through it.
//
// The screen first shows the whole design: every box at its place in list
// order.  Stepping shows one box at a time, alone at its place on a
// dark-grey shade, in its own attributes: box 0 (the full-screen box),
// box 1 and so on, then the whole design again.  A screen smaller than the
// design shows the part that holds the box being shown; on a terminal the
// edges where the design goes on beyond it are marked.  When the screen
// has a row below the design, a status line there names the file, the
// box (its number, as the text, the page and the JSON's list of boxes
// number it: the root is box 0) and the box's record:
// "TYPE4.SD  box 2 of 0-2  CUSTREC".  On a screen the design fills, S
// puts the status line over the bottom row and takes that row from the
// view, which then moves like the view of a taller design; S again gives
// the row back.  The choice holds for the designs shown after it.
//
// Keys:
//   Right, Down, PgDn, Tab, Space, +   next box
//   Left, Up, PgUp, Shift-Tab, -       previous box
//   Home                               the whole design
//   End                                the last box
//   Ctrl-Up, Ctrl-Down, Ctrl-Left,     move the view by a row or a column,
//   Ctrl-Right                         when the design is larger than the
//                                      screen (a 25-row design on a
//                                      terminal of 24 rows); a step to
//                                      another box brings the view back
//   V, Enter, F2                       variables of the box shown (of the
//                                      whole design on its own screen)
//   T, F3                              the local tables, with their
//                                      active indexes and relations
//   D                                  the dictionary: its tables and
//                                      their fields, indexes, relations
//   I                                  facts about the box shown
//   S                                  the status line over the bottom
//                                      row, or no longer there
//   F1, ?                              these keys
//   Esc                                closes a window; on the design it
//                                      leaves the design
//   Ctrl-C (typed on a terminal)       leaves the design and the viewer
// A window lists its lines; Up, Down, PgUp, PgDn, Home and End scroll a
// long list, Esc, Enter or Space closes it.
#pragma once

#include <string>
#include <vector>

#include "design/workspace.h"

namespace viewer {

// Shows the design until the user leaves it with Esc.  `name` is the
// file's name for the status line and the windows; `dic` is the
// dictionary shown with the design (key D), or none.  False when the user
// left with Ctrl-C on a terminal, which leaves the viewer as a whole.
bool browse(const design::Workspace& ws, const std::string& name, const design::dict* dic = nullptr);

// The lines of the windows (code page 437), for the box with list index
// `shown`, or the whole design when shown is -1.
std::vector<std::string> variable_lines(const design::Workspace& ws, int shown, const design::dict* dic = nullptr);
std::vector<std::string> table_lines(const design::Workspace& ws);
std::vector<std::string> box_lines(const design::Workspace& ws, int shown);

}  // namespace viewer

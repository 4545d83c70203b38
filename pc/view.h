// The part of the PC screen a terminal smaller than it shows (inside the
// layer; pure, so that it is tested without a terminal).
//
// In each direction the terminal shows `m` of the screen's `n` cells from
// an origin; where the screen goes on beyond the terminal's first or last
// cell, that cell shows a mark instead (a triangle pointing to what is cut
// off).  The view keeps the spot the user works at (the cursor) clear of
// the marks and as much of the window in use as it can, and moves as
// little as it can from where it was, so that it follows them.
#pragma once

#include <cstdint>

namespace pc::view {

// The marks as screen cells (code page 437, black on light grey): on the
// top edge, the bottom edge, the left and the right edge.
constexpr std::uint16_t mark_up = 0x701E, mark_down = 0x701F, mark_left = 0x7011,
                        mark_right = 0x7010;

// One direction of the view.
struct Span {
    int origin = 0;      // the screen cell on the terminal's first cell
    bool lead = false;   // the first terminal cell is a mark: cut off before
    bool trail = false;  // the last terminal cell is a mark: cut off after
};

// What the view keeps in sight, in screen cells: `point` (-1: none) and the
// area [first, last] (last < first: none).
struct Keep {
    int point = -1;
    int first = 0, last = -1;
};

// The span of `n` screen cells on `m` terminal cells that keeps `keep` in
// sight, nearest to `prev_origin`.  With n <= m the whole screen from 0,
// no marks; with m < 3 no marks either (they would leave nothing).
Span fit(int n, int m, Keep keep, int prev_origin);

}  // namespace pc::view

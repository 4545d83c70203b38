// The part of a larger PC screen a small terminal shows, in one direction.
#include "pc/view.h"

#include <gtest/gtest.h>

namespace {

using pc::view::fit;
using pc::view::Keep;
using pc::view::Span;

struct Case {
    const char* what;
    int n, m;
    Keep keep;
    int prev;
    Span want;
};

TEST(View, FitKeepsThePointAndTheAreaClearOfTheMarks) {
    const Case cases[] = {
        {"the screen fits: all of it, no marks", 25, 25, {24, 0, 24}, 7, {0, false, false}},
        {"nothing to keep: stays where it was", 80, 40, {}, 10, {10, true, true}},
        {"at the start: only the end is marked", 80, 40, {5, 0, 10}, 0, {0, false, true}},
        {"at the end: only the start is marked", 80, 40, {79, 70, 79}, 0, {40, true, false}},
        // The picker's window (columns 56 to 71) on 40 columns.
        {"a window at the right comes into view, no further", 80, 40, {60, 56, 71}, 0, {33, true, true}},
        {"the point just inside the trailing mark", 80, 40, {38, -1, -2}, 0, {0, false, true}},
        {"the point on the trailing mark moves the view by one", 80, 40, {39, -1, -2}, 0, {1, true, true}},
        {"the point before the view moves it back just enough", 80, 40, {20, -1, -2}, 30, {19, true, true}},
        // A window taller than the terminal: the point in it wins, then as
        // much of the window as fits.
        {"a tall window: the point and the most of it", 25, 10, {15, 2, 22}, 0, {7, true, true}},
        {"a tall window without a point: as much as fits", 25, 10, {-1, 2, 22}, 0, {1, true, true}},
        {"two cells: no room for marks", 25, 2, {12, -1, -2}, 0, {11, false, false}},
        // A prompt as wide as the screen, typed into up to column 41: the
        // view moves along with the cursor, not to the end for one more cell.
        {"a wide window: the view follows the cursor", 80, 40, {41, 0, 79}, 2, {3, true, true}},
    };
    for (const Case& c : cases) {
        Span s = fit(c.n, c.m, c.keep, c.prev);
        EXPECT_EQ(s.origin, c.want.origin) << c.what;
        EXPECT_EQ(s.lead, c.want.lead) << c.what;
        EXPECT_EQ(s.trail, c.want.trail) << c.what;
    }
}

}  // namespace

// Screen images of a design: the cells a design shows, composed from its
// boxes, independent of where they are shown (the PC screen, a web page,
// text).
//
// A box is drawn at its place (`top`, `left`, counted from 0 like the
// full-screen box, which stands at 0, 0): first its text layer, where a
// missing row is the layer's blank row (its fill character in its
// attribute), then its frame layer over it when the box has a frame.  A
// frame cell whose character is 0 is the frame's see-through interior and
// leaves the text below it; every other frame cell covers it.  Cells that
// fall outside the design's screen are dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "design/workspace.h"

namespace viewer {

using design::cell;

// Widest screen an image holds: wider designs are cut at this column.
constexpr int max_image_cols = 255;

struct Image {
    int rows = 0, cols = 0;
    std::vector<cell> cells;  // rows x cols, row by row

    Image() = default;
    Image(int r, int c, cell fill);
    cell at(int r, int c) const { return cells[std::size_t(r) * std::size_t(cols) + std::size_t(c)]; }
    cell& at(int r, int c) { return cells[std::size_t(r) * std::size_t(cols) + std::size_t(c)]; }
};

// What lies around a box shown alone: a dark-grey shade (B0h in 08h).
constexpr cell backdrop = 0x08B0;

// The boxes of the workspace in list order: the root, then every box.
std::vector<const design::box*> box_list(const design::Workspace& ws);

// The design's screen (design_rows x design_cols) with every box drawn
// in list order.
Image compose(const design::Workspace& ws);
// The design's screen with only box b drawn, on the backdrop.
Image compose_alone(const design::Workspace& ws, const design::box& b);
// Draws box b onto the image.
void draw_box(Image& img, const design::box& b);

// The image's rows as UTF-8 text (code page 437 glyphs, trailing blanks
// trimmed), one "\n"-terminated line per row; only the rectangle of
// rows r0..r1-1 and columns c0..c1-1 (clipped to the image).
std::string image_text(const Image& img, int r0, int c0, int r1, int c1);

// The 16 colours of the colour adapter as "#RRGGBB".
const char* cga_colour(int index);

}  // namespace viewer

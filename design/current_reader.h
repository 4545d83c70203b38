// Reading design files of the current layout (version word 777Ch): the
// mirror of `save_design`.  The converter itself never reads this layout;
// the viewer does, and the tests use it to check the writer.
//
// The file is: the version word; the dictionary section (the byte 00h, or
// the dictionary's name, a count and that many local-table blocks); the
// root's box block; a box block for every further box; the end word FFFFh.
// A box block holds its position and size, frame style, flag, an optional
// box record, the ten frame-character bytes, five strings, the text layer,
// the frame layer when the box has a frame, and its variables.
//
// What a row stored as FFFFh becomes:
//   - in a text layer: no row, that is the blank row of the layer (every
//     cell its fill character in its attribute);
//   - in a frame layer: the standard frame row of the box's frame
//     characters (`fill_standard_frame_row`), because the writer stores both a
//     missing row and a standard one that way and a box with a frame shows
//     its frame.
//
// The reader fills the same workspace model as the legacy loader: boxes
// in file order, variables owned by the box that holds them, in file
// order, local tables with their active indexes and relations, and a
// dictionary of the stored name holding one table for each local table
// (name, strings and w1; fields, indexes and relations live in the .DIC
// file and are not read here).  The `use` count of a local table is
// counted from the variables whose `dad` names it, as the legacy loader
// does.
//
// Hostile input: every count is checked against the layout's limits
// before anything is allocated, every row against the PC's free memory,
// and a file that ends early, holds a string longer than its buffer,
// carries bytes after the end word or breaks a limit is refused with a
// reason; the workspace is then empty.  Limits: a screen of at most 100
// rows, no frame on the full-screen box, boxes no higher than the screen,
// 512 variables, 128 local tables, 32 active
// indexes and 32 active relations per table, 79 characters for the
// dictionary's name, 8 for a box record's name, 255 for every other
// string.  Widths have no limit of their own: the layout has none, the
// legacy loader takes any, and the memory check bounds what rows cost, so
// whatever the converter saved is read back.
#pragma once

#include <cstdint>
#include <string>

#include "design/current_format.h"
#include "design/stream.h"
#include "design/workspace.h"

namespace design {

constexpr std::size_t max_ltabs = 128;          // local-table blocks of the dictionary section
constexpr std::size_t max_dict_name = 79;       // the dictionary's name (an 80-byte buffer)

// Reads the design of the current layout whose stream is open in `in`
// (at its first byte, the version word) into `ws`, which is emptied first.
// Returns 1 when the workspace holds the design; 0 when the file is
// refused, the workspace then empty and `refusal` (when given) holding
// the reason in words ("it ends inside box 3", ...).  design_rows and
// design_cols become the full-screen box's height and width.
int read_current(Workspace& ws, Stream& in, std::string* refusal = nullptr);

// The standard frame row `row` of box b (0 the top, height - 1 the
// bottom, the others sides) in the attribute word attr: a row that
// `standard_frame_row` finds standard, which the writer stores as FFFFh.
// With c0..c7 the frame characters (top-left, top, top-right, right,
// bottom-right, bottom, bottom-left, left): the top row is c0, c1 ...,
// c2; a side row is c7, then cells of character 0 in attr (the frame's
// see-through interior), then c3; the bottom row is c6, c5 ..., c4;
// every cell in attr.  A box of one row has only its top row.  In a box
// of one column the writer stores FFFFh only when the left and the right
// character are the same, so that column gets the right-hand one.
// `out` receives b.width cells.
void fill_standard_frame_row(const box& b, std::size_t row, std::uint16_t attr, cell* out);

}  // namespace design

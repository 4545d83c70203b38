// The current design-file layout (version word 777Ch) and its writer.
//
// The file: the version word; the dictionary section (the byte 00h when
// no dictionary is in use, else its name, the count of local tables in use
// and one block for each); a box block for the root and one for every
// further box in list order; the end word FFFFh.  A box block holds the
// box's geometry, frame style and flag, its record, its frame characters,
// five strings, its text layer (blank rows as FFFFh), its frame layer when
// it has a frame (standard frame rows as FFFFh) and the variables it owns.
#pragma once

#include <cstdint>

#include "design/stream.h"
#include "design/workspace.h"

namespace design {

constexpr std::uint16_t current_version = 0x777C;

// Local tables in use (a use count other than 0).
std::size_t tables_in_use(const Workspace& ws);
// True when the design names a dictionary: one exists, it holds a table
// and some local table is in use.  The dictionary section is written, and
// the .DIC file with it, exactly then.
bool dict_in_use(const Workspace& ws);

// Writes the workspace to `out` in the current layout; changes nothing.
// Returns 1 (whether the bytes reached the disk is the stream's to say).
int save_design(const Workspace& ws, Stream& out);

// A frame row is standard when it is what the box's frame characters
// draw: written as FFFFh.
bool standard_frame_row(const box& b, std::size_t row);
// The same rule for n cells that would be frame row `row` of box b.
bool standard_frame_cells(const box& b, std::size_t row, const cell* cells, std::size_t n);

}  // namespace design

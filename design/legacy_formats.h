// Reading design files of every layout that `sdconv` converts.
//
// The first word of a file tells its layout:
//   7777h (and 777Dh-777Fh) type 0, 7778h type 1, 7779h type 2, 7780h type
//   3, 777Ah type 4: one common structure with small differences (DBF
//   definitions, boxes, variables, two trailing attribute words);
//   777Bh type 5 and 777Ch type 6 (the current layout): left alone;
//   anything else: the first-generation layout, whose first word is a
//   record count.
// `load_design` prints the file's type line and fills the workspace.
//
// Files the layout cannot hold are refused before anything is changed: a
// box higher than the design's rows, a root higher than 100 rows or with a
// frame, more than 512 variables, more than 128 tables or more than 512
// fields or 128 indexes or relations in a table, a first-generation layer
// record outside a box or with a frame style outside 1 to 3, a string
// longer than its buffer (255 characters, 8 for a box record's name, 69
// for a first-generation table name; cutting it would lose text), a file
// whose full-screen box is missing (the end word where it should begin).
// Such a file gets a console line naming it and the reason, and is left
// exactly as it was.  Every read is bounded by those
// limits and by the PC's memory, so no file can make the loader run away.
#pragma once

#include <string>

#include "design/stream.h"
#include "design/workspace.h"

namespace design {

// The layout numbers of the versioned files, by first word; -1 for a
// first-generation file.
int ftype_of(std::uint16_t first_word);

// Reads the design whose stream is open in `in` (its path is
// `design_path`, which names the dictionary) into the empty workspace `ws`.
// Returns 1 when the workspace holds a design to be written in the current
// layout; 0 when the file is to be left alone: already current, type 5, a
// first-generation file found trashed, or refused.  After 0 the workspace
// is empty.  When `refusal` is given it receives the reason of a refusal
// (empty otherwise).
int load_design(Workspace& ws, Stream& in, const char* design_path, std::string* refusal = nullptr);

}  // namespace design

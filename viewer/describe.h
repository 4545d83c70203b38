// The words every view of a design uses for its boxes, variables and
// local tables, so that the terminal, the text and the web page say the
// same things.  The texts are code page 437, like the design's own
// strings; `utf8` makes them fit for a page or a text file.
#pragma once

#include <string>
#include <vector>

#include "design/workspace.h"

namespace viewer {

// "box 0 (full screen)" for the root, "box 3" for the others (numbers
// count the list from the root, 0).
std::string box_name(std::size_t index);
// "25 x 80 at row 0, column 0, frame ╔═╗║╝═╚║, record CUST" and the like
// (the frame characters as they are stored).
std::string box_summary(const design::box& b);

// The variables owned by b, in the order of the variable table.
std::vector<const design::var*> vars_of(const design::Workspace& ws, const design::box& b);
// The local tables the variables of b belong to, in table order; all of
// them when b is none.
std::vector<const design::ltab*> tables_of(const design::Workspace& ws, const design::box* b);

// One variable as the columns of a listing: name, type, width, decimals,
// table ("" when it belongs to none), and the field of the dictionary
// that describes it ("" when no dictionary is shown or its table has no
// field of the variable's name).
struct VarRow {
    std::string name, type, width, dec, table, field;
    // "CUST.NAME" when the field is known, else the table.
    std::string table_field() const { return field.empty() ? table : table + "." + field; }
};
VarRow var_row(const design::var& v, const design::dict* dic = nullptr);

// The dictionary's table and field of those names, or none.
const design::DICTAB* dict_table(const design::dict* dic, const std::string& name);
const design::dfield* dict_field(const design::DICTAB* t, const std::string& name);

// The dictionary as lines of a listing (code page 437): every table with
// its strings and w1, every field with its type, width, decimals and
// strings, every index and relation with its six strings.
std::vector<std::string> dictionary_lines(const design::dict& d);

// A list of names joined with ", "; "none" when empty.
std::string name_list(const std::vector<std::string>& names);

// A design string (code page 437) as UTF-8.
std::string utf8(const std::string& cp437);

// A DOS path as a person reads it: its directory part as given and the
// own name of the host file it leads to ("very long design name.dic" for
// VERYLO~1.DIC), as UTF-8 with control bytes as \xHH.
std::string shown_path(const std::string& dos_path);

}  // namespace viewer

// Names and cross-reference: the store of names, the function table of
// definitions and references, the per-section variable lists and their
// report, and the cross-reference after the last file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

constexpr int no_name = -1;

// Record kinds: bit 0 a definition (bit 4 set for one made in a .TEM file),
// else a call, a template load or a library load.
constexpr int kind_def = 1;
constexpr int kind_tem = 16;
constexpr int kind_call = 2;
constexpr int kind_tem_load = 4;
constexpr int kind_lib_load = 8;

struct func_rec {
    int fr_owner;   // stored name of the defining or referring function
    int fr_target;  // reference: stored name; definition: file_list index or -1
    int fr_kind;
};

// A call edge from the record's owner to its target: a call or a template
// load.  A library load names a file, not a function, and a definition
// names no callee; the call graph draws exactly these edges and the
// minimal function set walks exactly these.
inline bool is_call_edge(const func_rec& r) { return !(r.fr_kind & kind_def) && r.fr_kind != kind_lib_load; }

// The function table, in the order records were made; it grows with the
// input.
extern std::vector<func_rec> func_table;

// Empties the function table (and its indexes).
void clear_func_table();
// True when some record of the function table has this owner.
bool has_records(int owner);

// The owner of the current lines and the index of its definition record.
extern int cur_func;
extern std::size_t cur_rec;

// The stored copy of a name (stored whole: names of any length stay
// distinct and are found again), or no_name for an empty name and for a
// built-in function name (unless allow_builtin).  *known tells whether it
// was stored before the call.
int intern(std::string_view name, bool* known = nullptr, bool allow_builtin = false);
const std::string& name_text(int id);
int names_count();

void note_ref(std::string_view name, int kind);
void note_var(std::string_view name);
void reset_var_lists();
void vars_report();
void xref_report();

// Empties the name store and the function table.
void reset_names();

}  // namespace qv

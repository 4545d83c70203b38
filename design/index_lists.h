// The active indexes and active relations of a local table: the names of
// its dictionary table's indexes and relations that this design uses.  Each
// list holds at most 32 names and never the same name twice (compared byte
// for byte).
#pragma once

#include <string>

#include "design/workspace.h"

namespace design {

// 1 when the name was added; 0 when it was already there (with a message
// when report_dup is set) or the list is full (always with a message).
int add_active_index(ltab& t, const std::string& name, bool report_dup);
int add_active_rel(ltab& t, const std::string& name, bool report_dup);

}  // namespace design

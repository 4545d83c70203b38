// The minimal function set, built in two runs: pass 1 lists the functions a
// template reaches through calls and template loads; pass 2 copies exactly
// those functions into a library that only that template may load.
#pragma once

#include <string>
#include <string_view>

namespace qv {

void reset_minimal();

// Pass 1, after the last file: the list of reached functions.
void write_min_list();

// Pass 2, while the command line is read: the list file of pass 1.
void read_min_list(const std::string& name);
int req_count();

// Pass 2: the library title, written at the first file analysed.
void min_title(std::string_view tem);
// Pass 2 at a function definition: copy it when it is a required name.
void min_select(int name);
// Pass 2: the separator line before a copied function.
void min_separator(std::string_view name);
// Pass 2 at the end of a copied function.
void min_function_end();

}  // namespace qv

// The run's files as the graph and the page name them for a person: by
// the host file's own name (and, where a whole path is given, the host
// path as the user can open it), never by the DOS name the run took them
// by, which for a long host name is its alias (ORDERS~1.TEM).
#pragma once

#include <string>

namespace qv {

// The host file's own name of a file of the run, by its DOS path
// ("Orders for 2024.tem"), as
// UTF-8 with control bytes and bytes outside UTF-8 as \xHH; the DOS name
// (code page 437 as UTF-8) when the path leads to no host file.
std::string shown_file_name(const std::string& dos_path);

// The host path of a file of the run as user_path gives it (relative to the
// current directory when below it), as UTF-8 like shown_file_name.
std::string shown_file_path(const std::string& dos_path);

}  // namespace qv

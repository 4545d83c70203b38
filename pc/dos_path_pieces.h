// The pieces of a DOS path as text, before any file is looked up: the
// separators, the drive, the last component (name and extension) and its
// extension.  Every program takes paths apart by these rules, so that a
// backup, a dictionary, a reindented copy or a default extension all agree
// on what a path's extension is: that of its last component only, so a dot
// in a directory name (V1.0\DEMO) is never taken for it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pc {

// Both "\" and "/" separate directories.
constexpr bool is_dos_sep(char c) { return c == '\\' || c == '/'; }

// Where the last component begins: after the last separator; with none,
// after a drive's colon in the second position (as the layer resolves a
// drive); else 0.  (Inline: reports take the part of every name they
// list.)
inline std::size_t name_start(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i)
        if (is_dos_sep(path[i - 1])) return i;
    return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

// The last component, name and extension ("C:\QV\X.SD" -> "X.SD").
inline std::string_view name_part(std::string_view path) {
    const std::size_t start = name_start(path);
    return std::string_view(path.data() + start, path.size() - start);
}

// True when the path has a directory part or a drive.
bool has_dir(std::string_view path);

// Where the extension of the last component begins (its last dot), or
// path.size() when it has none; "." and ".." have none.
std::size_t ext_start(std::string_view path);

// That extension with its dot, or empty.
std::string_view ext_part(std::string_view path);

// The path without that extension.
std::string_view without_ext(std::string_view path);

// The path with that extension replaced by, or given, `ext` (".OSD").
std::string with_ext(std::string_view path, std::string_view ext);

}  // namespace pc

// The pieces of a DOS path as text.
#include "pc/dos_path_pieces.h"

namespace pc {

// Finds the extension of a path's last component and cuts or replaces it there, with ext_part,
// without_ext and with_ext all splitting at ext_start.
bool has_dir(std::string_view path) { return name_start(path) > 0; }

std::size_t ext_start(std::string_view path) {
    const std::size_t start = name_start(path);
    const std::string_view last = path.substr(start);
    if (last == "." || last == "..") return path.size();
    const std::size_t dot = last.rfind('.');
    // The dot is counted from the last component: "V1.0\DEMO.SD" has start 5 and dot 4, giving 9.
    return dot == std::string_view::npos ? path.size() : start + dot;
}

std::string_view ext_part(std::string_view path) { return path.substr(ext_start(path)); }

std::string_view without_ext(std::string_view path) { return path.substr(0, ext_start(path)); }

std::string with_ext(std::string_view path, std::string_view ext) {
    std::string out(without_ext(path));
    out += ext;
    return out;
}

}  // namespace pc

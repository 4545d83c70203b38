// The pieces of a DOS path as text.
#include "pc/dos_path_pieces.h"

namespace pc {

std::size_t name_start(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i)
        if (is_dos_sep(path[i - 1])) return i;
    return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

std::string_view name_part(std::string_view path) { return path.substr(name_start(path)); }

bool has_dir(std::string_view path) { return name_start(path) > 0; }

std::size_t ext_start(std::string_view path) {
    const std::size_t start = name_start(path);
    const std::string_view last = path.substr(start);
    if (last == "." || last == "..") return path.size();
    const std::size_t dot = last.rfind('.');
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

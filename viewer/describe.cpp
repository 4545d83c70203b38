#include "viewer/describe.h"

#include <cstring>

#include "pc/cp437.h"

namespace viewer {

std::string utf8(const std::string& cp437) { return pc::cp437_to_utf8(cp437); }

std::string box_name(std::size_t index) {
    return index == 0 ? "box 0 (full screen)" : "box " + std::to_string(index);
}

std::string box_summary(const design::box& b) {
    std::string s = std::to_string(b.height) + " x " + std::to_string(b.width) + " at row " +
                    std::to_string(b.top) + ", column " + std::to_string(b.left);
    if (b.frame_style != 0) {
        std::string chars(b.frame_chars.data(), strnlen(b.frame_chars.data(), 8));
        s += ", frame " + (chars.empty() ? std::string("(no characters)") : chars);
    } else {
        s += ", no frame";
    }
    if (b.rec) s += ", record " + (b.rec->name.empty() ? std::string("(unnamed)") : b.rec->name);
    return s;
}

std::vector<const design::var*> vars_of(const design::Workspace& ws, const design::box& b) {
    std::vector<const design::var*> out;
    for (const auto& v : ws.vars)
        if (v->owner == &b && !v->pending) out.push_back(v.get());
    return out;
}

std::vector<const design::ltab*> tables_of(const design::Workspace& ws, const design::box* b) {
    std::vector<const design::ltab*> out;
    for (const design::ltab& t : ws.lta) {
        bool used = !b;
        if (b)
            for (const design::var* v : vars_of(ws, *b))
                if (v->dad == t.name) used = true;
        if (used) out.push_back(&t);
    }
    return out;
}

VarRow var_row(const design::var& v) {
    VarRow r;
    r.name = v.name;
    if (v.type) r.type = std::string(1, v.type);
    r.width = std::to_string(v.width);
    r.dec = std::to_string(v.dec);
    r.table = v.dad;
    return r;
}

std::string name_list(const std::vector<std::string>& names) {
    if (names.empty()) return "none";
    std::string s;
    for (const std::string& n : names) {
        if (!s.empty()) s += ", ";
        s += n;
    }
    return s;
}

}  // namespace viewer

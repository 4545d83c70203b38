/*
 * Turns a design's boxes, variables, local tables and dictionary into words and lines, and answers
 * the lookups that this takes. Variables point to their box by address but name their table by
 * text, so vars_of compares pointers while tables_of and the dictionary lookups compare names. The
 * lookups return pointers into the workspace or dictionary passed in, so their results must not
 * outlive it. Text stays in code page 437 except in utf8 and shown_path.
 */
#include "viewer/describe.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/dos_path_pieces.h"
#include "pc/host_name_text.h"

namespace viewer {

std::string utf8(const std::string& cp437) { return pc::cp437_to_utf8(cp437); }

std::string shown_path(const std::string& dos_path) {
    // An empty host path means there is no host file to take a name from, so the DOS path is shown
    // as given. Otherwise only the last component is replaced. A host path without a slash is used
    // whole, because npos + 1 is 0.
    const std::string host = pc::host_path(dos_path.c_str());
    if (host.empty()) return pc::host_name_text(dos_path);
    return pc::host_name_text(dos_path.substr(0, pc::name_start(dos_path)) + host.substr(host.rfind('/') + 1));
}

std::string box_name(std::size_t index) {
    return index == 0 ? "box 0 (full screen)" : "box " + std::to_string(index);
}

std::string box_summary(const design::box& b) {
    std::string s = std::to_string(b.height) + " x " + std::to_string(b.width) + " at row " +
                    std::to_string(b.top) + ", column " + std::to_string(b.left);
    if (b.frame_style != 0) {
        // strnlen stops at 8, so frame characters that fill all eight places need no terminating
        // zero.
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
        // Without a box every table counts as used. Looping over tables, not variables, lists a
        // table once even when several variables share it.
        bool used = !b;
        if (b)
            for (const design::var* v : vars_of(ws, *b))
                if (v->dad == t.name) used = true;
        if (used) out.push_back(&t);
    }
    return out;
}

// The first table of that name wins. A null dictionary gives null, which dict_field accepts in
// turn, so var_row can chain the two calls without checks.
const design::DICTAB* dict_table(const design::dict* dic, const std::string& name) {
    if (!dic) return nullptr;
    for (const auto& t : dic->tables)
        if (t->name == name) return t.get();
    return nullptr;
}

const design::dfield* dict_field(const design::DICTAB* t, const std::string& name) {
    if (!t) return nullptr;
    for (const design::dfield& f : t->fields)
        if (f.name == name) return &f;
    return nullptr;
}

namespace {

std::string hex4(unsigned v) {
    char buf[8];
    // The mask keeps the value to four digits, so the text is five characters and fits buf: 1Fh
    // becomes "001Fh".
    std::snprintf(buf, sizeof buf, "%04Xh", v & 0xFFFF);
    return buf;
}

// The strings of a record that are not empty: "  str2 X, str5 Y" with the
// names given from `first` on ("s0", "str1" ...).
std::string some_strings(const std::string* s, std::size_t n, const char* prefix, std::size_t first) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        if (!s[i].empty()) out += (out.empty() ? "" : ", ") + (prefix + std::to_string(i + first)) + " " + s[i];
    return out;
}

}  // namespace

std::vector<std::string> dictionary_lines(const design::dict& d) {
    std::vector<std::string> out;
    if (d.tables.empty()) out.push_back("No tables.");
    for (const auto& tp : d.tables) {
        const design::DICTAB& t = *tp;
        if (!out.empty()) out.push_back("");
        out.push_back("Table " + (t.name.empty() ? std::string("(unnamed)") : t.name) + ": w1 " + hex4(t.w1) + ", " +
                      std::to_string(t.fields.size()) + (t.fields.size() == 1 ? " field, " : " fields, ") +
                      std::to_string(t.indexes.size()) + (t.indexes.size() == 1 ? " index, " : " indexes, ") +
                      std::to_string(t.relations.size()) + (t.relations.size() == 1 ? " relation" : " relations"));
        const std::string strs[5] = {t.str1, t.str2, t.str3, t.str4, t.str5};
        std::string s = some_strings(strs, 5, "str", 1);
        if (!s.empty()) out.push_back("  " + s);
        if (!t.fields.empty()) out.push_back("  Field       Type Width Dec");
        for (const design::dfield& f : t.fields) {
            std::string line = "  " + f.name;
            // Pads to column 14, under "Type", but adds at least one blank when the name is
            // longer: "  CUST" grows from 6 to 14 characters, a line of 16 to 17. Column 25, under
            // "Dec", is reached the same way.
            line.resize(std::max<std::size_t>(line.size() + 1, 14), ' ');
            line += f.type ? std::string(1, f.type) : std::string(" ");
            line += "    " + std::to_string(f.width);
            line.resize(std::max<std::size_t>(line.size() + 1, 25), ' ');
            line += std::to_string(f.dec);
            out.push_back(line);
            std::string fs = some_strings(f.s.data(), f.s.size(), "s", 0);
            if (!fs.empty()) out.push_back("      " + fs);
        }
        for (int list = 0; list < 2; ++list)
            for (const design::dindex& r : list == 0 ? t.indexes : t.relations) {
                std::string line = std::string(list == 0 ? "  Index " : "  Relation ") +
                                   (r.str[0].empty() ? std::string("(unnamed)") : r.str[0]);
                // str[0] is already in the line as the name, so the other five start one further
                // on and are numbered from 2.
                std::string rest = some_strings(r.str.data() + 1, 5, "str", 2);
                out.push_back(rest.empty() ? line : line + ": " + rest);
            }
    }
    return out;
}

VarRow var_row(const design::var& v, const design::dict* dic) {
    VarRow r;
    if (!v.dad.empty() && dict_field(dict_table(dic, v.dad), v.name)) r.field = v.name;
    r.name = v.name;
    // A type of 0 leaves the column empty instead of putting a zero byte into the string.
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

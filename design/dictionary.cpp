/*
 * Builds a data dictionary in memory and writes it out as .DIC bytes. A dictionary is started from
 * a design's path, tables are appended to it, and a table then takes fields copied from variables,
 * index records and relation records. The add functions stop at the list limits and tell the
 * caller when a list is full, and those limits keep the counts within the 16-bit words the writer
 * stores.
 */
#include "design/dictionary.h"

#include <cstring>

#include "design/base/helpers.h"
#include "design/stream.h"
#include "design/workspace.h"

namespace design {

std::unique_ptr<dict> create_dict(const char* path) {
    char buf[path_max] = {};
    // buf starts zeroed and at most path_max - 1 characters are copied, so it stays terminated
    // however long the path is; a null path gives an empty name.
    std::strncpy(buf, path ? path : "", path_max - 1);
    // The design file's own name: a dot in a directory is no extension.
    strip_dir(buf);
    strip_ext(buf);
    auto d = std::make_unique<dict>();
    d->name = buf;
    return d;
}

DICTAB* find_dictab(dict& d, const std::string& name) {
    for (auto& t : d.tables)
        if (t->name == name) return t.get();
    return nullptr;
}

// The pointer goes into a vector that holds its fields by value, so a later `add_field` may leave
// it dangling. Tables sit behind unique_ptr and keep their address when their list grows.
dfield* find_field(DICTAB& t, const std::string& name) {
    for (dfield& f : t.fields)
        if (f.name == name) return &f;
    return nullptr;
}

DICTAB* add_dictab(dict& d) {
    if (d.tables.size() >= max_dictabs) return nullptr;
    d.tables.push_back(std::make_unique<DICTAB>());
    return d.tables.back().get();
}

void copy_field(dfield& f, const var& v) {
    f.name = v.name;
    f.s = v.s;
    f.type = v.type;
    f.width = v.width;
    f.dec = v.dec;
}

bool add_field(DICTAB& t, const var& v) {
    if (t.fields.size() >= max_fields) return false;
    copy_field(t.fields.emplace_back(), v);
    return true;
}

bool add_dindex(DICTAB& t, dindex rec) {
    if (t.indexes.size() >= max_dindex) return false;
    t.indexes.push_back(std::move(rec));
    return true;
}

bool add_drel(DICTAB& t, drel rec) {
    if (t.relations.size() >= max_dindex) return false;
    t.relations.push_back(std::move(rec));
    return true;
}

static void write_six(const std::array<std::string, 6>& str, Stream& s) {
    for (const std::string& x : str) wr_ostr(x, s);
}

void write_dict(const dict& d, Stream& s) {
    wr_bytes(dic_signature.data(), dic_signature.size(), s);
    wr_word(static_cast<std::uint16_t>(d.tables.size()), s);
    for (const auto& tp : d.tables) {
        const DICTAB& t = *tp;
        wr_ostr(t.name, s);
        wr_ostr(t.str1, s);
        wr_ostr(t.str2, s);
        wr_ostr(t.str3, s);
        wr_ostr(t.str4, s);
        wr_ostr(t.str5, s);
        wr_word(t.w1, s);
        wr_word(static_cast<std::uint16_t>(t.fields.size()), s);
        // Fields A, B, C are stored as C, B, A; the reader fills its list from the end to restore
        // the order.
        for (auto it = t.fields.rbegin(); it != t.fields.rend(); ++it) {
            wr_ostr(it->name, s);
            wr_byte(static_cast<std::uint8_t>(it->type), s);
            wr_word(it->width, s);
            wr_word(it->dec, s);
            for (const std::string& x : it->s) wr_ostr(x, s);
        }
        wr_word(static_cast<std::uint16_t>(t.indexes.size()), s);
        for (const dindex& r : t.indexes) write_six(r.str, s);
        wr_word(static_cast<std::uint16_t>(t.relations.size()), s);
        for (const drel& r : t.relations) write_six(r.str, s);
    }
}

}  // namespace design

/*
 * Converts a design between the workspace model and JSON in both directions. Export walks the
 * boxes, variables and tables and builds a tree in which code page 437 bytes appear as Unicode
 * characters and rows as text plus attribute runs. For import, `parse_json` checks nesting and
 * repeated members before it builds a tree, and `design_from_json` then lets an Importer fill the
 * workspace, checking values as it goes. A problem in the tree is thrown as a Refused holding the
 * JSON path and is caught in one place, where the workspace is emptied again.
 */
#include "design/json_design.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <set>
#include <unordered_map>
#include <utility>

#include "design/current_format.h"
#include "design/current_reader.h"
#include "pc/cp437.h"
#include "pc/dos_names.h"
#include "pc/dos_path_pieces.h"
#include "pc/host_name_text.h"
#include "pc/printable.h"
#include "pc/utf8.h"

namespace design {

namespace {

// ---- code page 437 <-> Unicode ------------------------------------------

char32_t glyph(std::uint8_t b) { return b == 0 ? U'\0' : pc::cp437_to_unicode(b); }

// The character of one byte as UTF-8, byte 00h as U+0000.
void put_glyph(std::string& out, std::uint8_t b) {
    // Byte 00h has its own branch so that it becomes U+0000, which the import maps back to 00h,
    // instead of going through the code page table.
    if (b == 0)
        out += '\0';
    else
        out += pc::cp437_utf8(b);
}

// The reverse of `glyph`, built once on first use. It is filled from 255 down to 0, so if two
// bytes shared a character the lower byte would be the one kept.
const std::unordered_map<char32_t, std::uint8_t>& byte_of() {
    static const std::unordered_map<char32_t, std::uint8_t> m = [] {
        std::unordered_map<char32_t, std::uint8_t> r;
        for (int b = 255; b >= 0; --b) r[glyph(static_cast<std::uint8_t>(b))] = static_cast<std::uint8_t>(b);
        return r;
    }();
    return m;
}

// Decodes UTF-8 into code points; false at a malformed sequence.
bool decode_utf8(const std::string& s, std::vector<char32_t>& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = pc::utf8_sequence_at(s, i);
        if (n == 0) return false;
        auto b = static_cast<unsigned char>(s[i]);
        // The first byte gives its payload bits and each following byte adds six. For the two
        // bytes C3h A9h this is 03h, then 03h << 6 | 29h = E9h, which is U+00E9.
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(c);
        i += n;
    }
    return true;
}

std::string hex2(unsigned v) {
    char buf[4];
    // Masked to one byte so that the text is exactly two digits, 7 giving "07". That fits the
    // buffer with its terminator and is the width `read_cells` expects of an attribute.
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
    return buf;
}

// ---- export ---------------------------------------------------------------

Json strings_json(const std::string* first, std::size_t n) {
    Json a = Json::array();
    for (std::size_t i = 0; i < n; ++i) a.push_back(cp437_json(first[i]));
    return a;
}

// n cells as {"text", "attrs"}: the characters, and the attributes as runs
// "HH" or "HH*N" separated by blanks.
Json cells_json(const cell* c, std::size_t n) {
    std::string text, attrs;
    // The low byte of a cell is its character and the high byte its attribute. Cells 0741h, 0742h,
    // 1F43h give the text "ABC" and the attributes "07*2 1F".
    for (std::size_t i = 0; i < n; ++i) put_glyph(text, static_cast<std::uint8_t>(c[i]));
    for (std::size_t i = 0; i < n;) {
        // j runs on to the first cell with another attribute, so each run is as long as it can be
        // and neighbouring runs differ. A run of one cell gets no count.
        std::size_t j = i;
        const unsigned a = c[i] >> 8;
        while (j < n && (c[j] >> 8) == a) ++j;
        if (!attrs.empty()) attrs += ' ';
        attrs += hex2(a);
        if (j - i > 1) attrs += "*" + std::to_string(j - i);
        i = j;
    }
    Json r;
    r["text"] = text;
    r["attrs"] = attrs;
    return r;
}

// A row's width cells as the writer stores them (cells past a short row are 0).
std::vector<cell> stored_cells(const Row& r, std::size_t width) {
    std::vector<cell> out(width, 0);
    for (std::size_t c = 0; c < width && c < r.size(); ++c) out[c] = r[c];
    return out;
}

// A layer of the box as {"attr", "fill", "rows"}: row_json(i, r) gives
// row i, r being the row stored for it or nullptr.
template <class RowJson>
Json layer_json(const box& b, const layer& l, RowJson row_json) {
    // There is one entry for each row of the box's height, whatever number the layer holds: a row
    // past the end of l.rows is passed on as nullptr, and rows beyond the height are not exported.
    // The fill is cut to its low byte, the range `read_layer` accepts.
    Json j;
    j["attr"] = l.attr;
    j["fill"] = l.fill & 0xFF;
    Json rows = Json::array();
    for (std::size_t i = 0; i < b.height; ++i) rows.push_back(row_json(i, i < l.rows.size() ? &l.rows[i] : nullptr));
    j["rows"] = std::move(rows);
    return j;
}

Json text_layer_json(const box& b) {
    const layer& l = b.text_layer;
    return layer_json(b, l, [&](std::size_t, const Row* r) -> Json {
        // `blank_row` has to answer true for a missing row, because the next line dereferences r.
        // The null given here makes `read_layer` store no row at all.
        if (l.blank_row(r, b.width)) return nullptr;
        std::vector<cell> cells = stored_cells(*r, b.width);
        return cells_json(cells.data(), cells.size());
    });
}

Json frame_layer_json(const box& b) {
    const layer& l = b.frame_layer;
    return layer_json(b, l, [&](std::size_t i, const Row* r) -> Json {
        // What reading the stored row back gives: a row stored as FFFFh
        // (missing or standard) becomes the standard row, which is null
        // here when the rule finds it standard.
        std::vector<cell> cells(b.width, 0);
        if (!r || !*r || standard_frame_row(b, i))
            fill_standard_frame_row(b, i, l.attr, cells.data());
        else
            cells = stored_cells(*r, b.width);
        // Rows filled in above are tested as well as stored ones, so null appears only where the
        // rule finds the cells standard; otherwise the cells are spelled out and the import takes
        // them as they are.
        if (standard_frame_cells(b, i, cells.data(), cells.size())) return nullptr;
        return cells_json(cells.data(), cells.size());
    });
}

// The members a variable begins with, which a dictionary field has too.
template <class Column>
Json column_json(const Column& c) {
    Json j;
    j["name"] = cp437_json(c.name);
    // The type goes out as a string of exactly one character even when it is 00h, since the string
    // is built with a count and not from a terminated text. `type_char` allows that U+0000.
    j["type"] = cp437_json(std::string(1, c.type));
    j["width"] = c.width;
    j["dec"] = c.dec;
    return j;
}

// Text members of a table (a local table or a dictionary's), by key.
template <class Table>
using TextMembers = std::initializer_list<std::pair<const char*, std::string Table::*>>;

// The members come as pairs of key and pointer to member, so that local tables and dictionary
// tables share this code; `read_texts` takes the same form of list on import.
template <class Table>
void put_texts(Json& j, const Table& t, TextMembers<Table> members) {
    for (const auto& [key, m] : members) j[key] = cp437_json(t.*m);
}

Json var_json(const var& v) {
    Json j = column_json(v);
    j["words"] = Json::array({v.w[0], v.w[1], v.w[2], v.w[3]});
    j["attr"] = v.attr;
    j["strings"] = strings_json(v.s.data(), v.s.size());
    j["table"] = cp437_json(v.dad);
    return j;
}

Json box_json(const Workspace& ws, const box& b) {
    Json j;
    j["top"] = b.top;
    j["left"] = b.left;
    j["height"] = b.height;
    j["width"] = b.width;
    j["frame_style"] = b.frame_style;
    j["box_flag"] = b.box_flag;
    if (b.rec) {
        Json r;
        r["name"] = cp437_json(b.rec->name);
        r["w1"] = b.rec->w1;
        r["attr"] = b.rec->attr;
        r["strings"] = strings_json(b.rec->str.data(), b.rec->str.size());
        j["record"] = std::move(r);
    } else {
        j["record"] = nullptr;
    }
    j["frame_chars"] = cp437_json(std::string(b.frame_chars.data(), b.frame_chars.size()));
    j["strings"] = strings_json(b.str.data(), b.str.size());
    j["text"] = text_layer_json(b);
    // Null stands for a box of frame style 0, whatever its frame layer holds; `read_box` insists
    // on the same pairing of style and layer.
    j["frame"] = b.frame_style != 0 ? frame_layer_json(b) : Json(nullptr);
    Json vars = Json::array();
    // The box's variables are picked out of the workspace's single list by the address of their
    // owner, which keeps them in the order of that list. Pending ones are left out.
    for (const auto& v : ws.vars)
        if (!v->pending && v->owner == &b) vars.push_back(var_json(*v));
    j["variables"] = std::move(vars);
    return j;
}

Json ltab_json(const ltab& t) {
    Json j;
    put_texts(j, t, {{"name", &ltab::name}, {"str1", &ltab::str1}, {"str2", &ltab::str2}});
    j["w1"] = t.w1;
    j["w2"] = t.w2;
    put_texts(j, t, {{"str3", &ltab::str3}, {"str4", &ltab::str4}, {"str5", &ltab::str5}});
    j["active_indexes"] = strings_json(t.idx.data(), t.idx.size());
    j["active_relations"] = strings_json(t.rel.data(), t.rel.size());
    return j;
}

Json dictab_json(const DICTAB& t) {
    Json j;
    put_texts(j, t,
              {{"name", &DICTAB::name}, {"str1", &DICTAB::str1}, {"str2", &DICTAB::str2}, {"str3", &DICTAB::str3},
               {"str4", &DICTAB::str4}, {"str5", &DICTAB::str5}});
    j["w1"] = t.w1;
    Json fields = Json::array();
    for (const dfield& f : t.fields) {
        Json fj = column_json(f);
        fj["strings"] = strings_json(f.s.data(), f.s.size());
        fields.push_back(std::move(fj));
    }
    j["fields"] = std::move(fields);
    for (const char* key : {"indexes", "relations"}) {
        // The keys are told apart by their first letter, 'i' or 'r'. One reference type serves
        // both lists because drel is another name for dindex.
        const auto& list = key[0] == 'i' ? t.indexes : t.relations;
        Json a = Json::array();
        for (const dindex& r : list) a.push_back(strings_json(r.str.data(), r.str.size()));
        j[key] = std::move(a);
    }
    return j;
}

// ---- import ---------------------------------------------------------------

struct Refused {
    std::string why;
};

// Ends an import check that failed. It throws, so the code after a call can rely on the check
// having held, and it may be used only below `design_from_json`, which catches Refused.
[[noreturn]] void refuse(const std::string& path, const std::string& why) { throw Refused{path + ": " + why}; }

// Integers, signed or unsigned, fall to the default and read "a number"; a value written as 1.0 is
// a float to the parser and is called a fraction.
const char* kind(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    case Json::value_t::string: return "a string";
    case Json::value_t::boolean: return "true or false";
    case Json::value_t::number_float: return "a fraction";
    default: return "a number";
    }
}

// Paths grow from the root of the tree. An empty path gives just the key, so messages read
// "screen.rows" or "boxes[2].strings[0]".
std::string sub(const std::string& path, const char* key) { return path.empty() ? key : path + "." + key; }
std::string at(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

// An object holding exactly the members named.
// An object of these members; those in `optional` may be left out.
const Json& object(const Json& j, const std::string& path, std::initializer_list<const char*> members,
                   const char* what, std::initializer_list<const char*> optional = {}) {
    // This check has to succeed before members are read with `[]`, since the const form of that
    // operator may not be given a key that is absent. An optional member must appear in both
    // lists: `members` makes it known and `optional` excuses its absence.
    if (!j.is_object()) refuse(path.empty() ? "design" : path, std::string(what) + " expected, " + kind(j) + " found");
    const auto among = [](std::initializer_list<const char*> names, const std::string& key) {
        return std::any_of(names.begin(), names.end(), [&](const char* m) { return key == m; });
    };
    // Unknown members are looked for before missing ones, so a misspelt "widht" is reported by its
    // own name and not as a missing "width".
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!among(members, it.key())) refuse(sub(path, it.key().c_str()), std::string("not a member of ") + what);
    for (const char* m : members)
        if (!j.contains(m) && !among(optional, m))
            refuse(path.empty() ? "design" : path, std::string("the member ") + m + " is missing");
    return j;
}

const Json& array(const Json& j, const std::string& path, std::size_t limit, const char* items) {
    if (!j.is_array()) refuse(path, std::string("an array expected, ") + kind(j) + " found");
    if (j.size() > limit)
        refuse(path, std::to_string(j.size()) + " " + items + ", more than " + std::to_string(limit));
    return j;
}

void exact_size(const Json& j, const std::string& path, std::size_t n, const char* items) {
    // SIZE_MAX switches the limit off and leaves `array` to test the type alone, so that a wrong
    // length gets the message below with the number expected.
    array(j, path, SIZE_MAX, items);
    if (j.size() != n) refuse(path, std::to_string(j.size()) + " " + items + ", " + std::to_string(n) + " expected");
}

// Gives a whole number from 0 to max, so callers can cast it to a narrower type without loss:
// 70000 for a word is refused as more than 65535. The two branches are there because the tree
// keeps signed and unsigned integers apart, and a signed one may be negative.
std::uint64_t number(const Json& j, const std::string& path, std::uint64_t max) {
    if (!j.is_number_integer()) refuse(path, std::string("a whole number expected, ") + kind(j) + " found");
    std::uint64_t v = 0;
    if (j.is_number_unsigned()) {
        v = j.get<std::uint64_t>();
    } else {
        const auto s = j.get<std::int64_t>();
        if (s < 0) refuse(path, std::to_string(s) + ", less than 0");
        v = std::uint64_t(s);
    }
    if (v > max) refuse(path, std::to_string(v) + ", more than " + std::to_string(max));
    return v;
}

std::uint16_t word(const Json& j, const std::string& path) { return static_cast<std::uint16_t>(number(j, path, 0xFFFF)); }

// The code page 437 bytes of a JSON string; NUL only when `nul_ok`.
std::string bytes(const Json& j, const std::string& path, bool nul_ok) {
    if (!j.is_string()) refuse(path, std::string("a string expected, ") + kind(j) + " found");
    std::vector<char32_t> cps;
    if (!decode_utf8(j.get_ref<const std::string&>(), cps)) refuse(path, "not UTF-8");
    std::string out;
    out.reserve(cps.size());
    const auto& m = byte_of();
    // Each code point must be a character of the code page; the first that is not stops the import
    // with its number in the message. The result has one byte for each code point, so its size can
    // be compared with a width in cells.
    for (char32_t c : cps) {
        if (c == 0 && !nul_ok) refuse(path, "U+0000 in a string, which the layout ends there");
        auto it = m.find(c);
        if (it == m.end()) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "U+%04X", unsigned(c));
            refuse(path, std::string("the character ") + buf + " is not in code page 437");
        }
        out += static_cast<char>(it->second);
    }
    return out;
}

std::string text(const Json& j, const std::string& path, std::size_t cap = max_str) {
    // The cap counts code page bytes, not UTF-8 bytes: "é" takes two bytes in the JSON text and
    // counts as one character here.
    std::string s = bytes(j, path, false);
    if (s.size() > cap)
        refuse(path, std::to_string(s.size()) + " characters, more than " + std::to_string(cap));
    return s;
}

char type_char(const Json& j, const std::string& path) {
    std::string s = bytes(j, path, true);
    if (s.size() != 1) refuse(path, std::to_string(s.size()) + " characters, one expected");
    return s[0];
}

template <std::size_t N>
void texts(const Json& j, const std::string& path, std::array<std::string, N>& out) {
    // The number of strings is fixed by the array being filled, so a short list is refused and not
    // padded with empty strings.
    exact_size(j, path, N, "strings");
    for (std::size_t i = 0; i < N; ++i) out[i] = text(j[i], at(path, i));
}

// The members a variable begins with, which a dictionary field has too.
template <class Column>
void read_column(const Json& j, const std::string& path, Column& c) {
    // Serves var and dfield alike. The caller must already have checked with `object` that the
    // four members are there.
    c.name = text(j["name"], sub(path, "name"));
    c.type = type_char(j["type"], sub(path, "type"));
    c.width = word(j["width"], sub(path, "width"));
    c.dec = word(j["dec"], sub(path, "dec"));
}

template <class Table>
void read_texts(const Json& j, const std::string& path, Table& t, TextMembers<Table> members) {
    for (const auto& [key, m] : members) t.*m = text(j[key], sub(path, key));
}

// Gives -1 for anything but a hex digit, which `read_cells` tests for. Lower case is accepted,
// although the export writes upper case.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Refuses a name that is no DOS name, quoted with its control bytes shown:
// the names the layout stores and other programs open files by, by the PC
// layer's rule; a base name (a dictionary's, a table's, to which its
// file's extension is added) without an extension.
void name_rule(const std::string& name, const std::string& path, bool base) {
    // `base` picks the rule: "ORDERS" passes as a base name and "ORDERS.DBF" does not, while the
    // other rule takes a full 8.3 name.
    if (base ? pc::dos_base_name_ok(name) : pc::dos_name_ok(name)) return;
    refuse(path, "'" + pc::printable(name) + "' is not a DOS name (" +
                     (base ? "1 to 8 characters without an extension" : "8.3") + ", and no drive, directory, wildcard or blank)");
}

// Fills a workspace from a JSON tree, with a method for each kind of object in it. It holds
// references, so the workspace, the result and the dictionary name must outlive it. It undoes
// nothing on failure: its caller has to empty the workspace when an exception comes out.
class Importer {
public:
    Importer(Workspace& ws, JsonDesign& out, const std::string& own_dict_name)
        : ws_(ws), out_(out), own_dict_name_(own_dict_name) {}
    void run(const Json& j);

private:
    void read_box(const Json& j, const std::string& path, box& b, bool is_root);
    void read_layer(const Json& j, const std::string& path, box& b, layer& l, bool frame);
    void read_var(const Json& j, const std::string& path, const box& owner);
    void read_ltab(const Json& j, const std::string& path);
    void read_dictab(const Json& j, const std::string& path, DICTAB& t);
    void read_cells(const Json& j, const std::string& path, const box& b, cell* out);
    // Called before `new_row`, so that a design too big for the PC is refused with the path of the
    // row at which the memory ran out.
    void room_for_row(std::size_t cells, const std::string& path) {
        if (!memory_for_row(cells)) refuse(path, "it needs more memory than the PC has");
    }

    Workspace& ws_;
    JsonDesign& out_;
    const std::string& own_dict_name_;
};

// The order of the steps matters: the root box sets the screen size that the other boxes are
// checked against, the boxes bring in the variables, and only then can the uses of the local
// tables be counted. A design with a null dictionary is finished after the boxes.
void Importer::run(const Json& j) {
    object(j, "", {"file", "dos_name", "screen", "dictionary", "local_tables", "boxes"}, "a design object",
           {"dos_name"});
    if (!j["file"].is_string()) refuse("file", std::string("a string expected, ") + kind(j["file"]) + " found");
    const std::string& file = j["file"].get_ref<const std::string&>();
    if (const std::string why = file_name_fault(file); !why.empty())
        refuse("file", "'" + pc::printable(file) + "' " + why);
    {
        // Compared in upper case, so "order.osd" and "order.OSD" are refused alike.
        const std::string ext = pc::ascii_upper(pc::ext_part(file));
        if (ext == ".OSD" || ext == ".DIC")
            refuse("file", "'" + file + "' has the tag " + ext + ", which a design's backup or dictionary takes");
    }
    out_.file = file;
    // The one optional member, so its presence is tested before `[]` is used. Twelve characters
    // are the longest 8.3 name: 8, the dot and 3.
    if (j.contains("dos_name")) {
        out_.dos_name = text(j["dos_name"], "dos_name", 12);
        name_rule(out_.dos_name, "dos_name", false);
    }

    const Json& screen = object(j["screen"], "screen", {"rows", "columns"}, "the screen's size");
    const std::uint16_t rows = word(screen["rows"], "screen.rows");
    const std::uint16_t cols = word(screen["columns"], "screen.columns");

    // The full-screen box first: its size is the screen's.
    const Json& boxes = array(j["boxes"], "boxes", SIZE_MAX, "boxes");
    if (boxes.empty()) refuse("boxes", "empty; a design has at least its full-screen box");
    // The JSON states the screen's size twice, in `screen` and in boxes[0]. The two can be
    // compared only after the root has been read, and they must agree.
    read_box(boxes[0], "boxes[0]", ws_.root, true);
    if (rows != ws_.root.height)
        refuse("screen.rows", std::to_string(rows) + ", but the full-screen box boxes[0] has " +
                                  std::to_string(ws_.root.height) + " rows");
    if (cols != ws_.root.width)
        refuse("screen.columns", std::to_string(cols) + ", but the full-screen box boxes[0] has " +
                                     std::to_string(ws_.root.width) + " columns");
    for (std::size_t i = 1; i < boxes.size(); ++i) {
        const std::string path = at("boxes", i);
        if (!memory_for_box())
            refuse(path, "it needs more memory than the PC has");
        std::unique_ptr<box> b = new_box(ws_);
        if (!b) refuse(path, "it needs more memory than the PC has");
        // The box is placed in the workspace before it is read, so that the variables made by
        // `read_box` get as owner the address of the box the workspace holds.
        box* placed = append_box(ws_, std::move(b));
        read_box(boxes[i], path, *placed, false);
    }

    // The dictionary section: its name, and the local tables in use.
    const Json& dj = j["dictionary"];
    const Json& lj = array(j["local_tables"], "local_tables", max_ltabs, "local tables");
    // Local tables need a dictionary to belong to, so a null dictionary is accepted only with an
    // empty list.
    if (dj.is_null()) {
        if (!lj.empty())
            refuse("local_tables", std::to_string(lj.size()) + " tables, but the design has no dictionary (dictionary is null)");
        return;
    }
    object(dj, "dictionary", {"name", "tables"}, "the dictionary");
    ws_.dict = std::make_unique<dict>();
    ws_.dict->name = text(dj["name"], "dictionary.name", max_dict_name);
    if (ws_.dict->name.empty()) refuse("dictionary.name", "empty; a dictionary has a name");
    // The name the caller passes as the design's own is exempt from the DOS name rule; a different
    // name must be a base name of 1 to 8 characters.
    if (ws_.dict->name != own_dict_name_) name_rule(ws_.dict->name, "dictionary.name", true);
    if (lj.empty()) refuse("local_tables", "empty, but a design that names a dictionary uses at least one of its tables");
    for (std::size_t i = 0; i < lj.size(); ++i) read_ltab(lj[i], at("local_tables", i));
    // Counted here because `find_ltab` needs the complete list. With three variables naming CUST
    // and none naming ITEM, CUST ends with a use of 3 and ITEM is refused by the next loop.
    for (const auto& v : ws_.vars)
        if (!v->dad.empty())
            if (ltab* t = find_ltab(ws_, v->dad)) ++t->use;
    for (std::size_t i = 0; i < ws_.lta.size(); ++i)
        if (ws_.lta[i].use == 0)
            refuse(at("local_tables", i), "no variable belongs to table '" + ws_.lta[i].name +
                                              "', and the layout keeps only the tables in use");

    const Json& tj = dj["tables"];
    // dic_tables stays false on this path. The result of `add_dictab` can be dereferenced because
    // max_ltabs and max_dictabs are both 128, so there is room for each local table.
    if (tj.is_null()) {
        // No .DIC to write: the design names its tables all the same.
        for (const ltab& t : ws_.lta) add_dictab(*ws_.dict)->name = t.name;
        return;
    }
    array(tj, "dictionary.tables", max_dictabs, "tables");
    if (tj.empty()) refuse("dictionary.tables", "empty, but the design's dictionary holds the tables it uses");
    // `array` has just held the count to max_dictabs, the same limit `add_dictab` uses, so there
    // is a table to dereference for each entry.
    for (std::size_t i = 0; i < tj.size(); ++i) read_dictab(tj[i], at("dictionary.tables", i), *add_dictab(*ws_.dict));
    out_.dic_tables = true;
}

void Importer::read_box(const Json& j, const std::string& path, box& b, bool is_root) {
    object(j, path,
           {"top", "left", "height", "width", "frame_style", "box_flag", "record", "frame_chars", "strings", "text",
            "frame", "variables"},
           "a box");
    b.top = word(j["top"], sub(path, "top"));
    b.left = word(j["left"], sub(path, "left"));
    b.height = word(j["height"], sub(path, "height"));
    b.width = word(j["width"], sub(path, "width"));
    b.frame_style = word(j["frame_style"], sub(path, "frame_style"));
    b.box_flag = word(j["box_flag"], sub(path, "box_flag"));
    b.compact = 1;
    // The sizes and the style are stored first because `box_misfit` judges the box itself.
    // `refuse` does not return, so no case runs on into the next.
    switch (box_misfit(b, is_root, ws_.design_rows)) {
    case BoxMisfit::none: break;
    case BoxMisfit::screen_too_high:
        refuse(sub(path, "height"), std::to_string(b.height) + " rows, more than the 100 of a screen");
    case BoxMisfit::screen_framed:
        refuse(sub(path, "frame_style"), std::to_string(b.frame_style) + ", but the full-screen box has no frame");
    case BoxMisfit::box_too_high:
        refuse(sub(path, "height"), std::to_string(b.height) + " rows, more than the screen's " +
                                        std::to_string(ws_.design_rows));
    case BoxMisfit::top_is_end_mark:
        refuse(sub(path, "top"), "65535, the current layout's mark of the end of its boxes");
    }
    if (is_root) {
        // Set before the next box is read: from here on the root's height is the limit that
        // `box_misfit` is given for the others.
        ws_.design_rows = b.height;
        ws_.design_cols = b.width;
    }
    const Json& rj = j["record"];
    if (!rj.is_null()) {
        const std::string rp = sub(path, "record");
        object(rj, rp, {"name", "w1", "attr", "strings"}, "a box record");
        b.rec = std::make_unique<boxrec>();
        b.rec->name = text(rj["name"], sub(rp, "name"), 8);
        b.rec->w1 = word(rj["w1"], sub(rp, "w1"));
        b.rec->attr = word(rj["attr"], sub(rp, "attr"));
        texts(rj["strings"], sub(rp, "strings"), b.rec->str);
    }
    // Read before the layers, because a null frame row is drawn from these characters. U+0000 is
    // allowed among them, and their number must match the box's array before the copy.
    std::string fc = bytes(j["frame_chars"], sub(path, "frame_chars"), true);
    if (fc.size() != b.frame_chars.size())
        refuse(sub(path, "frame_chars"), std::to_string(fc.size()) + " characters, 10 expected");
    std::copy(fc.begin(), fc.end(), b.frame_chars.begin());
    texts(j["strings"], sub(path, "strings"), b.str);
    read_layer(j["text"], sub(path, "text"), b, b.text_layer, false);
    const Json& fj = j["frame"];
    if (b.frame_style != 0) {
        if (fj.is_null()) refuse(sub(path, "frame"), "null, but the box has frame style " + std::to_string(b.frame_style));
        read_layer(fj, sub(path, "frame"), b, b.frame_layer, true);
    } else if (!fj.is_null()) {
        refuse(sub(path, "frame"), std::string(kind(fj)) + ", but a box of frame style 0 has no frame layer (null)");
    }
    const std::string vp = sub(path, "variables");
    const Json& vj = array(j["variables"], vp, SIZE_MAX, "variables");
    for (std::size_t i = 0; i < vj.size(); ++i) read_var(vj[i], at(vp, i), b);
}

// Rebuilds a row of cells from its text and its attribute runs. It either fills all b.width cells
// of out or throws, which lets `read_layer` use one buffer for row after row without clearing it.
void Importer::read_cells(const Json& j, const std::string& path, const box& b, cell* out) {
    object(j, path, {"text", "attrs"}, "a row");
    const std::string chars = bytes(j["text"], sub(path, "text"), true);
    if (chars.size() > b.width)
        refuse(sub(path, "text"), std::to_string(chars.size()) + " characters, wider than the box's " + std::to_string(b.width));
    if (chars.size() < b.width)
        refuse(sub(path, "text"), std::to_string(chars.size()) + " characters, but the box is " + std::to_string(b.width) +
                                      " wide");
    const std::string ap = sub(path, "attrs");
    if (!j["attrs"].is_string()) refuse(ap, std::string("a string expected, ") + kind(j["attrs"]) + " found");
    const std::string& runs = j["attrs"].get_ref<const std::string&>();
    // c counts the cells written and i walks along the runs. In a box 4 wide, "07*3 1F" gives a
    // run of 3 and a run of 1, so c ends at 4 as it must.
    std::size_t c = 0, i = 0;
    while (i < runs.size()) {
        const std::size_t start = i;
        while (i < runs.size() && runs[i] != ' ') ++i;
        const std::string run = runs.substr(start, i - start);
        // Just one blank is skipped; a second blank after it gives an empty run, which is refused
        // below.
        if (i < runs.size()) ++i;  // the blank between runs
        const int h = run.size() >= 2 ? hex_digit(run[0]) : -1, l = run.size() >= 2 ? hex_digit(run[1]) : -1;
        std::uint64_t n = 1;
        // Accepted are two hex digits alone, or two followed by * and at least one more character,
        // which the loop below requires to be a digit: "07" and "07*12" pass, while "07*" fails on
        // its length of 3.
        bool good = h >= 0 && l >= 0 && (run.size() == 2 || (run.size() > 3 && run[2] == '*'));
        if (good && run.size() > 3) {
            n = 0;
            for (std::size_t k = 3; k < run.size() && good; ++k) {
                // n is tested before it is multiplied, which keeps it at or below 167772159
                // however many digits follow, far from overflowing 64 bits.
                if (run[k] < '0' || run[k] > '9' || n > 0xFFFFFF) good = false;
                else n = n * 10 + std::uint64_t(run[k] - '0');
            }
            if (n == 0) good = false;
        }
        if (!good) refuse(ap, "'" + run + "' is not a run of attributes (two hex digits, then *count)");
        // Tested before the cells are written, so that neither out nor chars, both b.width long,
        // is run past.
        if (c + n > b.width)
            refuse(ap, "runs for more than the box's " + std::to_string(b.width) + " cells");
        // The character is made unsigned first, or a byte from 80h up could be sign-extended over
        // the attribute. "A" under 1F becomes 41h | 1000h | 0F00h = 1F41h.
        for (std::uint64_t k = 0; k < n; ++k, ++c)
            out[c] = static_cast<cell>(static_cast<std::uint8_t>(chars[c]) | (h << 12 | l << 8));
    }
    if (c != b.width)
        refuse(ap, "runs for " + std::to_string(c) + " cells, but the box is " + std::to_string(b.width) + " wide");
}

// Needs the box's height, width and frame characters to be set already. A text row that is null or
// blank gets no cells of its own, while each row of a frame layer gets real ones, even when it is
// null in the JSON.
void Importer::read_layer(const Json& j, const std::string& path, box& b, layer& l, bool frame) {
    object(j, path, {"attr", "fill", "rows"}, "a layer");
    l.attr = word(j["attr"], sub(path, "attr"));
    l.fill = static_cast<std::uint16_t>(number(j["fill"], sub(path, "fill"), 0xFF));
    const std::string rp = sub(path, "rows");
    const Json& rows = j["rows"];
    // The number of rows must equal the height exactly: blank rows at the end are written as null
    // and cannot be left out.
    exact_size(rows, rp, b.height, "rows");
    std::vector<cell> cells(b.width);
    for (std::size_t i = 0; i < b.height; ++i) {
        const std::string p = at(rp, i);
        if (rows[i].is_null()) {
            if (!frame) continue;  // the layer's blank row
            // A frame row left out is the standard one, as reading it back gives.
            room_for_row(b.width, p);
            fill_standard_frame_row(b, i, l.attr, l.new_row(i, b.width).data());
            continue;
        }
        read_cells(rows[i], p, b, cells.data());
        if (!frame && l.blank_cells(cells.data(), cells.size())) continue;  // stored as a blank row
        room_for_row(b.width, p);
        Row& r = l.new_row(i, b.width);
        std::copy(cells.begin(), cells.end(), r.data());
    }
}

void Importer::read_var(const Json& j, const std::string& path, const box& owner) {
    object(j, path, {"name", "type", "width", "dec", "words", "attr", "strings", "table"}, "a variable");
    // The limit of 512 is for the whole design, not for one box, so the number in the message
    // counts on from the variables of the boxes before.
    if (ws_.vars.size() >= max_vars)
        refuse(path, "the design's variable " + std::to_string(ws_.vars.size() + 1) + ", more than 512");
    auto v = std::make_unique<var>();
    read_column(j, path, *v);
    const std::string wp = sub(path, "words");
    exact_size(j["words"], wp, 4, "words");
    for (std::size_t i = 0; i < 4; ++i) v->w[i] = word(j["words"][i], at(wp, i));
    v->attr = word(j["attr"], sub(path, "attr"));
    texts(j["strings"], sub(path, "strings"), v->s);
    v->dad = text(j["table"], sub(path, "table"));
    // A plain pointer that owns nothing: the box has to stay at this address for as long as the
    // variable refers to it. The export finds a box's variables by comparing this address.
    v->owner = &owner;
    add_var(ws_, std::move(v));
}

void Importer::read_ltab(const Json& j, const std::string& path) {
    object(j, path,
           {"name", "str1", "str2", "w1", "w2", "str3", "str4", "str5", "active_indexes", "active_relations"},
           "a local table");
    // Built apart and added at the end, so the list the duplicate check runs over holds just
    // finished tables and not this one.
    ltab t;
    t.name = text(j["name"], sub(path, "name"));
    name_rule(t.name, sub(path, "name"), true);
    for (std::size_t i = 0; i < ws_.lta.size(); ++i)
        if (ws_.lta[i].name == t.name)
            refuse(sub(path, "name"), "'" + t.name + "' is the name of " + at("local_tables", i) + " already");
    read_texts(j, path, t, {{"str1", &ltab::str1}, {"str2", &ltab::str2}});
    t.w1 = word(j["w1"], sub(path, "w1"));
    t.w2 = word(j["w2"], sub(path, "w2"));
    read_texts(j, path, t, {{"str3", &ltab::str3}, {"str4", &ltab::str4}, {"str5", &ltab::str5}});
    for (const char* key : {"active_indexes", "active_relations"}) {
        const std::string lp = sub(path, key);
        const Json& a = array(j[key], lp, max_active, key[7] == 'i' ? "active indexes" : "active relations");
        // Character 7 is the first one after "active_": 'i' for the indexes and 'r' for the
        // relations. Index names must be DOS names; for relations only the general rules for
        // strings apply.
        auto& list = key[7] == 'i' ? t.idx : t.rel;
        for (std::size_t i = 0; i < a.size(); ++i) {
            std::string name = text(a[i], at(lp, i));
            if (key[7] == 'i') name_rule(name, at(lp, i), false);
            // A repeated name stops the import, and the message gives the places of both: a list
            // X, Y, X is refused at [2], with X already named at [0].
            auto dup = std::find(list.begin(), list.end(), name);
            if (dup != list.end())
                refuse(at(lp, i), "'" + name + "' is named at " + at(lp, std::size_t(dup - list.begin())) + " already");
            list.push_back(std::move(name));
        }
    }
    ws_.lta.push_back(std::move(t));
}

void Importer::read_dictab(const Json& j, const std::string& path, DICTAB& t) {
    object(j, path, {"name", "str1", "str2", "str3", "str4", "str5", "w1", "fields", "indexes", "relations"},
           "a dictionary table");
    read_texts(j, path, t,
               {{"name", &DICTAB::name}, {"str1", &DICTAB::str1}, {"str2", &DICTAB::str2}, {"str3", &DICTAB::str3},
                {"str4", &DICTAB::str4}, {"str5", &DICTAB::str5}});
    name_rule(t.name, sub(path, "name"), true);
    t.w1 = word(j["w1"], sub(path, "w1"));
    const std::string fp = sub(path, "fields");
    const Json& fields = array(j["fields"], fp, max_fields, "fields");
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string p = at(fp, i);
        const Json& f = object(fields[i], p, {"name", "type", "width", "dec", "strings"}, "a field");
        // The entry is made first and filled in place. If one of its values is refused, the
        // half-filled table goes when the workspace is emptied.
        dfield& d = t.fields.emplace_back();
        read_column(f, p, d);
        texts(f["strings"], sub(p, "strings"), d.s);
    }
    for (const char* key : {"indexes", "relations"}) {
        const std::string lp = sub(path, key);
        const Json& a = array(j[key], lp, max_dindex, key);
        auto& list = key[0] == 'i' ? t.indexes : t.relations;
        for (std::size_t i = 0; i < a.size(); ++i) {
            auto& strs = list.emplace_back().str;
            texts(a[i], at(lp, i), strs);
            // Only the first string of an index is held to the DOS name rule; the first string of
            // a relation is not.
            if (key[0] == 'i') name_rule(strs[0], at(at(lp, i), 0), false);  // str1, the index's name
        }
    }
}

}  // namespace

// Works byte by byte over the full size, so a 00h inside the string does not end it. `bytes` does
// the reverse.
std::string cp437_json(const std::string& b) {
    std::string out;
    out.reserve(b.size());
    for (char c : b) put_glyph(out, static_cast<std::uint8_t>(c));
    return out;
}

// Gives the end of a sentence that begins with the name, or an empty string when no test objects.
// The first test that fails decides, so "a/b:c" is reported for its directory part and not for the
// colon.
std::string file_name_fault(const std::string& name) {
    if (name.empty()) return "is empty";
    if (name.size() > max_file_name) return "is longer than " + std::to_string(max_file_name) + " bytes";
    if (name.find_first_of("/\\") != std::string::npos) return "has a directory part";
    if (name.find(':') != std::string::npos) return "has a drive part (a colon)";
    if (name.find_first_of("*?") != std::string::npos) return "is a wildcard";
    if (name.find_first_not_of('.') == std::string::npos) return "is no file name (dots alone)";
    if (pc::printable(name) != name) return "holds control bytes";
    if (!pc::utf8_valid(name)) return "is not UTF-8";
    return {};
}

// `tables` holds the dictionary's contents when the caller has them. Without it the member
// "tables" is null, and an import then rebuilds just the names of the tables in use. ws.dict is
// read only when `dict_in_use` says so, and must then be set.
Json design_to_json(const Workspace& ws, const dict* tables, const std::string& file, const std::string& dos_name) {
    Json j;
    j["file"] = file;
    // A name passed in comes first; failing that, a file name that is itself a DOS name is used in
    // upper case. Otherwise the member is left out, which the import allows.
    if (!dos_name.empty())
        j["dos_name"] = dos_name;
    else if (pc::dos_name_ok(file))
        j["dos_name"] = pc::ascii_upper(file);
    Json screen;
    screen["rows"] = ws.root.height;
    screen["columns"] = ws.root.width;
    j["screen"] = std::move(screen);
    Json ltabs = Json::array();
    if (dict_in_use(ws)) {
        Json d;
        d["name"] = cp437_json(ws.dict->name);
        if (tables) {
            Json t = Json::array();
            for (const auto& tp : tables->tables) t.push_back(dictab_json(*tp));
            d["tables"] = std::move(t);
        } else {
            d["tables"] = nullptr;
        }
        j["dictionary"] = std::move(d);
        // Tables with a use of 0 are left out, because the import refuses a local table to which
        // no variable belongs.
        for (const ltab& t : ws.lta)
            if (t.use != 0) ltabs.push_back(ltab_json(t));
    } else {
        j["dictionary"] = nullptr;
    }
    j["local_tables"] = std::move(ltabs);
    Json boxes = Json::array();
    // The root has to go first, since the import takes boxes[0] as the full-screen box.
    boxes.push_back(box_json(ws, ws.root));
    for (const auto& b : ws.boxes) boxes.push_back(box_json(ws, *b));
    j["boxes"] = std::move(boxes);
    return j;
}

// Runs the Importer and turns its exceptions into the result 0. Whether a bad value or a lack of
// memory stops it, ws and out are reset and not left half filled.
int design_from_json(const Json& j, Workspace& ws, JsonDesign& out, std::string* refusal,
                     const std::string& own_dict_name) {
    reset_workspace(ws);
    out = JsonDesign{};
    try {
        Importer imp(ws, out, own_dict_name);
        imp.run(j);
    } catch (const Refused& r) {
        if (refusal) *refusal = r.why;
        reset_workspace(ws);
        out = JsonDesign{};
        return 0;
    } catch (const std::bad_alloc&) {
        // The workspace is emptied ahead of assigning the message, which is itself a string and
        // may need memory.
        reset_workspace(ws);
        out = JsonDesign{};
        if (refusal) *refusal = "design: more memory than the program can have";
        return 0;
    }
    if (refusal) refusal->clear();
    return 1;
}

namespace {

// "line L, column C" of the byte at offset `at` of the text.
std::string line_column(const std::string& text, std::size_t at) {
    std::size_t line = 1, col = 1;
    const std::size_t end = std::min(at, text.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

}  // namespace

namespace {

// Reads JSON text without building anything, before the tree is made:
// nesting deeper than max_json_depth and a member given twice in one
// object stop it, with the path of the array or object too deep or of the
// member given twice.  It holds only the open arrays and objects (and
// each open object's member names), never more than max_json_depth of
// them.  Text that is not JSON just stops it too (the parse that builds the
// tree then says where).
class ShapeCheck {
public:
    // Values of each kind do no more than count as an element of the array around them. Returning
    // true tells the parser to go on, and false stops it.
    bool null() { return value(); }
    bool boolean(bool) { return value(); }
    bool number_integer(Json::number_integer_t) { return value(); }
    bool number_unsigned(Json::number_unsigned_t) { return value(); }
    bool number_float(Json::number_float_t, const Json::string_t&) { return value(); }
    bool string(Json::string_t&) { return value(); }
    bool binary(Json::binary_t&) { return value(); }
    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(Json::string_t& k) {
        Open& o = open_.back();
        // Recorded before the duplicate test, so that `path` ends in the repeated name. The parse
        // that builds the tree would keep just one of the two values without an error.
        o.key = k;
        if (o.keys.insert(k).second) return true;
        refusal_ = path() + ": a member given twice in one object";
        return false;
    }
    // The refusal is left empty here, which is how `parse_json` tells bad syntax from a bad shape.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    // Why the text was stopped, or "" (also for text that is not JSON).
    const std::string& refusal() const { return refusal_; }

private:
    struct Open {
        bool object;
        std::size_t items = 0;  // of an array: the elements begun so far
        std::string key;        // of an object: the member being read
        std::set<std::string> keys;
    };

    // An element of an array begins: the array counts it.
    void begin_value() {
        // Values inside an object are not counted, as `key` has already recorded the name that
        // `path` needs.
        if (!open_.empty() && !open_.back().object) ++open_.back().items;
    }
    bool value() {
        begin_value();
        return true;
    }
    bool open(bool object) {
        // The new value is counted in its parent before the depth test, so that the path in the
        // message names the array or object that is too deep, not the element before it.
        begin_value();
        if (open_.size() >= max_json_depth) {
            refusal_ = path() + ": nested deeper than " + std::to_string(max_json_depth) +
                       " arrays and objects, and the JSON of designs nests 7 deep";
            return false;
        }
        open_.push_back(Open{object});
        return true;
    }
    bool close() {
        // Drops the closed object's set of member names too, so the same names may appear again in
        // its neighbour.
        open_.pop_back();
        return true;
    }
    // "[0].boxes[1].top": the place now read, from the top of the text.
    std::string path() const {
        std::string p;
        for (const Open& o : open_) {
            if (!o.object) {
                // items counts the elements begun, so the one being read has the index items - 1.
                // Inside the second element of "boxes" that count is 2, and the path shows [1].
                p += "[" + std::to_string(o.items - 1) + "]";
            } else {
                if (!p.empty()) p += '.';
                p += pc::printable(o.key);
            }
        }
        return p.empty() ? std::string("the text") : p;
    }

    std::vector<Open> open_;
    std::string refusal_;
};

}  // namespace

bool parse_json(const std::string& text, Json& out, std::string* refusal, JsonFault* fault) {
    const auto refuse_as = [&](JsonFault f, const std::string& why) {
        if (refusal) *refusal = why;
        if (fault) *fault = f;
        return false;
    };
    try {
        // The text is gone through twice. The first pass builds no tree, so deep nesting and
        // repeated members are stopped before memory is spent on one. Bad syntax ends it too, but
        // with an empty refusal, and the second pass then throws with the position.
        ShapeCheck shape;
        if (!Json::sax_parse(text, &shape) && !shape.refusal().empty())
            return refuse_as(JsonFault::shape, shape.refusal());
        out = Json::parse(text);
    } catch (const std::bad_alloc&) {
        out = Json();
        return refuse_as(JsonFault::memory, "more memory than the program can have, to hold it as a tree");
    } catch (const Json::parse_error& e) {
        if (fault) *fault = JsonFault::syntax;
        // The byte where the parser stopped, as a line and a column.
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..."
        std::size_t colon = what.find(": ");
        // Cuts the library's own prefix up to the first ": ", since the line and column are put in
        // front again; what is left begins with words such as "syntax error".
        std::string detail = colon == std::string::npos ? what : what.substr(colon + 2);
        // e.byte counts from 1 while `line_column` takes an offset from 0. A value of 0 is kept as
        // it is, because subtracting would wrap round.
        if (refusal) *refusal = line_column(text, e.byte ? e.byte - 1 : 0) + ": " + detail;
        return false;
    } catch (const Json::exception& e) {
        // A number too large for any number type ("number overflow parsing
        // '1e99999'"): found where its text first stands.
        std::string what = e.what();
        // Takes the text between the first two quotes, 1e99999 in the example, and searches for
        // it. Without a pair of quotes the place stays npos and the message says "somewhere". This
        // handler has to come after the one for parse_error, which derives from the type caught
        // here.
        std::size_t q = what.find('\''), q2 = q == std::string::npos ? q : what.find('\'', q + 1);
        std::size_t at = q2 == std::string::npos ? std::string::npos : text.find(what.substr(q + 1, q2 - q - 1));
        std::size_t bracket = what.find("] ");
        std::string detail = bracket == std::string::npos ? what : what.substr(bracket + 2);
        if (refusal) *refusal = (at == std::string::npos ? std::string("somewhere") : line_column(text, at)) + ": " + detail;
        if (fault) *fault = JsonFault::syntax;
        return false;
    }
    if (refusal) refusal->clear();
    if (fault) *fault = JsonFault::none;
    return true;
}

}  // namespace design

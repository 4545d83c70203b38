// Builders of legacy design files, byte by byte, for the tests, the sample
// generator and the benchmark.  They write what the old QV versions wrote,
// independently of the converter's own reader.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fixtures {

// A byte string built item by item.
struct Bytes {
    std::string b;
    // Stores the low byte first and drops bits above the sixteenth: 0x777C becomes 7C 77. Like the
    // other appenders it returns the object, so that calls can be chained in file order.
    Bytes& w(unsigned v) {
        b.push_back(char(v & 0xFF));
        b.push_back(char((v >> 8) & 0xFF));
        return *this;
    }
    Bytes& ws(std::initializer_list<unsigned> vs) {
        for (unsigned v : vs) w(v);
        return *this;
    }
    Bytes& byte(unsigned v) {
        b.push_back(char(v & 0xFF));
        return *this;
    }
    Bytes& str(const std::string& s) {  // zero-terminated
        b += s;
        b.push_back('\0');
        return *this;
    }
    // No length or terminator is stored, so the reader must know n. Longer text is cut: "ABCD"
    // with n = 3 gives "ABC", with n = 6 it gives "ABCD" and two zeros.
    Bytes& run(const std::string& s, std::size_t n) {  // fixed run, zero-padded
        std::string r = s.substr(0, n);
        r.resize(n, '\0');
        b += r;
        return *this;
    }
    // The length word precedes the bytes and no terminator follows: "gone" becomes 04 00 and four
    // characters. The length must fit in 16 bits.
    Bytes& cstr(const std::string& s) {  // counted string
        w(unsigned(s.size()));
        b += s;
        return *this;
    }
    Bytes& raw(const std::string& s) {
        b += s;
        return *this;
    }
    operator const std::string&() const { return b; }
};

using Cells = std::vector<std::uint16_t>;
using Rows = std::vector<std::optional<Cells>>;  // nullopt: an absent row

// ---- layouts 0 to 4 -----------------------------------------------------------

struct Var {
    // sample_design fills this struct by position, so the member order matters. V1Var has name and
    // dad the other way round.
    std::string dad, name;
    char type = 'C';
    unsigned width = 10, dec = 0;
    std::array<unsigned, 4> w{};
    std::array<std::string, 10> s;  // s0 .. s9 (s0 is never stored)
};

// Has no size of its own: put_layer takes height and width from the box, so the text and frame
// layers of a box always share them.
struct Layer {
    unsigned attr = 0x0700, fill = ' ';
    Rows rows;
};

struct Rec {
    std::string name;
    unsigned w1 = 0;
    std::array<std::string, 6> str;
};

struct Box {
    unsigned top = 0, left = 0, height = 0, width = 0, frame_style = 0, box_flag = 0;
    std::optional<Rec> rec;
    std::string frame_chars;  // written as a 10-byte run
    std::array<std::string, 4> str;
    Layer text, frame;
    std::vector<Var> vars;
};

struct Dbf {
    std::string file, str1;
    unsigned w1 = 0;
    std::vector<std::pair<std::string, std::string>> idx, rel;  // up to 8 each
    std::array<std::string, 3> str345;
};

// Indexed by layout number, which must be 0 to 4. The words do not rise with the layout: layout 3
// has 7780h, layout 4 has 777Ah.
inline const unsigned version_word[] = {0x7777, 0x7778, 0x7779, 0x7780, 0x777A};

// Writes exactly bx.height rows. A row that is missing or nullopt becomes the single word FFFFh,
// so the first cell of a present row must not be FFFFh. The size check comes first because rows
// may be shorter than the height.
inline void put_layer(Bytes& o, const Layer& l, const Box& bx) {
    o.w(l.attr).byte(l.fill);
    for (unsigned i = 0; i < bx.height; ++i) {
        if (i >= l.rows.size() || !l.rows[i]) {
            o.w(0xFFFF);
            continue;
        }
        // Short rows are filled with blanks of attribute 07h, whatever the layer's own attribute
        // and fill, and long ones are cut. With width 3, a row {0x1F41} is written as 1F41h,
        // 0720h, 0720h.
        for (unsigned c = 0; c < bx.width; ++c) o.w(c < l.rows[i]->size() ? (*l.rows[i])[c] : 0x0720);
    }
}

// The strings follow file order, not index order: s2 comes before s1. Layout 0 has no s1 and only
// layout 4 has s6, so seven strings are written for layout 0, eight for layouts 1 to 3 and nine
// for layout 4.
inline void put_var(Bytes& o, int layout, const Var& v) {
    o.str(v.dad).str(v.name).byte(unsigned(v.type)).w(v.width).w(v.dec);
    for (unsigned x : v.w) o.w(x);
    o.str(v.s[2]);
    if (layout >= 1) o.str(v.s[1]);
    o.str(v.s[3]).str(v.s[4]).str(v.s[5]);
    if (layout == 4) o.str(v.s[6]);
    o.str(v.s[7]).str(v.s[8]).str(v.s[9]);
}

inline void put_box(Bytes& o, int layout, const Box& bx) {
    o.ws({bx.top, bx.left, bx.height, bx.width, bx.frame_style, bx.box_flag});
    // This byte tells the reader whether the record's name, word and six strings follow.
    o.byte(bx.rec ? 1 : 0);
    if (bx.rec) {
        o.str(bx.rec->name).w(bx.rec->w1);
        for (const auto& s : bx.rec->str) o.str(s);
    }
    o.run(bx.frame_chars, 10);
    for (const auto& s : bx.str) o.str(s);
    put_layer(o, bx.text, bx);
    // The frame layer depends on the style alone; with style 0 anything in bx.frame is left out of
    // the file.
    if (bx.frame_style) put_layer(o, bx.frame, bx);
    o.w(unsigned(bx.vars.size()));
    for (const Var& v : bx.vars) put_var(o, layout, v);
}

inline void put_dbf(Bytes& o, int layout, const Dbf& d) {
    o.str(d.file).str(d.str1);
    // Layout 2 alone lacks this word; layouts 3 and 4 have it again.
    if (layout != 2) o.w(d.w1);
    // The file holds no count of indexes, so eight pairs are always written, the spare ones as two
    // empty strings. Entries beyond the eighth are not written.
    for (std::size_t i = 0; i < 8; ++i) {
        if (i < d.idx.size()) o.str(d.idx[i].first).str(d.idx[i].second);
        else o.str("").str("");
    }
    if (layout >= 2) {
        for (std::size_t i = 0; i < 8; ++i) {
            if (i < d.rel.size()) o.str(d.rel[i].first).str(d.rel[i].second);
            else o.str("").str("");
        }
    } else {
        // Layouts 0 and 1 have no relations, so d.rel is ignored. Thirteen strings of four bytes
        // and one byte, 53 in all, stand in that place and must be stepped over.
        for (int i = 0; i < 13; ++i) o.str("old");
        o.byte(0x55);
    }
    for (const auto& s : d.str345) o.str(s);
}

// A whole file of layout 0..4; `trailer` adds the two attribute words.
inline std::string legacy_file(int layout, const std::vector<Dbf>& dbfs, const Box& root,
                               const std::vector<Box>& boxes, unsigned rec_attr = 0x3000,
                               unsigned var_attr = 0x7000, bool trailer = true) {
    Bytes o;
    o.w(version_word[layout]).w(unsigned(dbfs.size()));
    for (const Dbf& d : dbfs) put_dbf(o, layout, d);
    put_box(o, layout, root);
    // The boxes after the root are not counted. FFFFh ends them, standing where the next box would
    // have its top, so no box may have that value as top.
    for (const Box& b : boxes) put_box(o, layout, b);
    o.w(0xFFFF);
    if (trailer) o.w(rec_attr).w(var_attr);
    return o.b;
}

// ---- first generation ------------------------------------------------------------

struct V1Var {
    std::string name, dad;
    char type = 'C';
    unsigned width = 8, dec = 0, w1 = 0, w2 = 0, w3 = 0, w4 = 0;
    std::string s5, s2, s3;
};

// Unlike Layer it carries its own position and size, and a row holds one byte per cell, with a
// single attribute for the whole layer.
struct V1Layer {
    unsigned top = 0, left = 0, height = 0, width = 0, attr = 0x0700, fill = ' ';
    std::vector<std::optional<std::string>> rows;  // bytes of the row; nullopt absent
};

struct V1Box {
    std::vector<V1Var> vars;
    unsigned frame_style = 0;  // 0: no frame record
    V1Layer frame, text;
    unsigned kind0 = 0x0000;   // the text record's kind word (4F00h/9F00h: with record)
    char rec_name = 'R';
    std::array<std::string, 3> rec_str;
};

// An absent row is one FFh byte here, not a word, so a present row must not begin with FFh.
// Present rows are cut or zero-padded to the width: "AB" in width 4 gives 41 42 00 00.
inline void put_v1_layer(Bytes& o, const V1Layer& l) {
    o.ws({l.top, l.left, l.height, l.width, l.attr}).byte(l.fill);
    for (unsigned i = 0; i < l.height; ++i) {
        if (i >= l.rows.size() || !l.rows[i]) {
            o.byte(0xFF);
            continue;
        }
        o.run(*l.rows[i], l.width);
    }
}

inline void put_v1_var(Bytes& o, const V1Var& v) {
    // The name takes 21 bytes whatever its length, while the later strings are counted. Note that
    // w4 is written well ahead of w1 to w3.
    o.run(v.name, 21).byte(unsigned(v.type)).w(v.width).cstr(v.dad).w(v.dec).cstr(v.s5).w(v.w4);
    // The literal fills a string slot that has no member in V1Var.
    o.cstr(v.s2).cstr(v.s3).cstr("gone").ws({v.w1, v.w2, v.w3});
}

// Records: per box "F" (with its variables), the frame record if any, the
// text record; then the root; then the two trailing words.
inline std::string v1_file(const std::vector<V1Box>& boxes, const std::vector<V1Var>& root_vars,
                           const V1Layer& root, unsigned rec_attr = 0x3000, unsigned var_attr = 0x7000) {
    // The record count leads the file but is known only after all boxes are walked, so the records
    // are collected here first.
    Bytes body;
    unsigned records = 0;
    for (const V1Box& b : boxes) {
        // The low byte is the letter F, the high byte the number of variables: two variables give
        // 0246h. More than 255 would not fit.
        body.w(0x46 | unsigned(b.vars.size()) << 8);
        for (const V1Var& v : b.vars) put_v1_var(body, v);
        ++records;
        if (b.frame_style) {
            body.w(b.frame_style);
            put_v1_layer(body, b.frame);
            ++records;
        }
        body.w(b.kind0);
        put_v1_layer(body, b.text);
        // Only these two kind words are followed by the name byte and the three counted strings;
        // with others rec_name and rec_str are not written.
        if (b.kind0 == 0x4F00 || b.kind0 == 0x9F00) {
            body.byte(unsigned(b.rec_name));
            for (const auto& s : b.rec_str) body.cstr(s);
        }
        ++records;
    }
    body.w(0x46 | unsigned(root_vars.size()) << 8);
    for (const V1Var& v : root_vars) put_v1_var(body, v);
    body.w(0x0000);
    put_v1_layer(body, root);
    body.w(rec_attr).w(var_attr);
    Bytes o;
    // The two extra records are the root's F record, written even without variables, and its text
    // record. Two framed boxes give 3 + 3 + 2 = 8.
    o.w(records + 2).raw(body.b);
    return o.b;
}

// ---- realistic samples -------------------------------------------------------------

// A design of the given layout (0..4, or -1 for the first generation) with
// a screen, framed windows, variables and tables; `seed` varies the texts.
inline std::string sample_design(int layout, unsigned seed) {
    const std::string tag = std::to_string(seed);
    const std::string single = "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3";
    const std::string dbl = "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA";
    auto text_row = [](const std::string& s, unsigned width, unsigned attr) {
        Cells c(width, std::uint16_t(attr | ' '));
        // The cast keeps characters from 80h up from being sign-extended where char is signed,
        // which would overwrite the attribute in the high byte.
        for (std::size_t i = 0; i < s.size() && i < width; ++i) c[i] = std::uint16_t(attr | (unsigned char)s[i]);
        return c;
    };
    auto frame_rows = [](const std::string& fc, unsigned h, unsigned w, unsigned attr) {
        Rows rows;
        auto f = [&](int k) { return std::uint16_t(attr | (unsigned char)fc[std::size_t(k)]); };
        for (unsigned i = 0; i < h; ++i) {
            Cells c(w, 0);
            // The eight frame characters run clockwise from the top left corner: 0 to 2 the top
            // row, 3 the right side, 4 to 6 the bottom from right to left, 7 the left side. In a
            // frame of height 4, row 3 takes 6, 5 and 4; rows 1 and 2 take 7 and 3, and m = -1
            // leaves their interior cells 0.
            int l = i == 0 ? 0 : i + 1 == h ? 6 : 7, m = i == 0 ? 1 : i + 1 == h ? 5 : -1, r = i == 0 ? 2 : i + 1 == h ? 4 : 3;
            for (unsigned x = 0; x < w; ++x) c[x] = x == 0 ? f(l) : x + 1 == w ? f(r) : m < 0 ? 0 : f(m);
            rows.push_back(c);
        }
        return rows;
    };
    if (layout < 0) {
        auto v1_text = [](unsigned top, unsigned left, unsigned h, unsigned w, std::vector<std::string> lines) {
            V1Layer l{top, left, h, w, 0x1F00, ' ', {}};
            for (unsigned i = 0; i < h; ++i) {
                // An empty or missing line becomes an absent row. With h = 6 and the lines {"",
                // "X", "", "Y"}, only rows 1 and 3 are present.
                if (i < lines.size() && !lines[i].empty()) {
                    std::string r = lines[i];
                    // Padded with blanks here, because put_v1_layer would fill a short row with
                    // zero bytes.
                    r.resize(w, ' ');
                    l.rows.push_back(r);
                } else {
                    l.rows.push_back(std::nullopt);
                }
            }
            return l;
        };
        V1Box a;
        a.vars = {V1Var{"CUSTNO", "C:\\DATA\\CUST.DBF", 'N', 6, 0, 1, 2, 3, 4, "9999", "", ""},
                  V1Var{"NAME", "C:\\DATA\\CUST.DBF", 'C', 30, 0, 0, 0, 0, 0, "", "Name " + tag, ""}};
        a.frame_style = 2;
        a.frame = V1Layer{3, 5, 6, 40, 0x1E00, ' ', {}};
        // One corner, 38 edge characters and one corner make up the width of 40 given above; the
        // side rows have zero bytes inside.
        std::string top = single.substr(0, 1) + std::string(38, single[1]) + single.substr(2, 1);
        std::string mid = single.substr(7, 1) + std::string(38, '\0') + single.substr(3, 1);
        std::string bot = single.substr(6, 1) + std::string(38, single[5]) + single.substr(4, 1);
        a.frame.rows = {top, mid, mid, mid, mid, bot};
        a.text = v1_text(3, 5, 6, 40, {"", " Customer " + tag, "", " Name:"});
        a.kind0 = 0x4F00;
        a.rec_name = 'C';
        a.rec_str = {"CUSTREC", "", "browse"};
        V1Box b;
        b.vars = {V1Var{"QTY", "ITEMS", 'N', 5, 2, 0, 0, 0, 0, "", "", ""}};
        b.frame_style = 3;
        // 4F00h is the layer's attribute here, not the kind word that announces a record; this
        // box's kind word is 5000h, so no record follows its text.
        b.frame = V1Layer{10, 20, 3, 20, 0x4F00, ' ', {}};
        b.frame.rows = {std::string(1, dbl[0]) + std::string(18, dbl[1]) + dbl[2],
                        std::string(1, dbl[7]) + std::string(18, '\0') + dbl[3],
                        std::string(1, dbl[6]) + std::string(18, dbl[5]) + dbl[4]};
        b.text = v1_text(10, 20, 3, 20, {"", " Quantity"});
        b.kind0 = 0x5000;
        V1Layer root = v1_text(0, 0, 25, 80, {" ORDER ENTRY " + tag, "", " F1 help   Esc quit"});
        return v1_file({a, b}, {V1Var{"TODAY", "", 'D', 8}}, root);
    }
    Box root;
    root.height = 25;
    root.width = 80;
    root.str = {"main", "", "r3", ""};
    root.text.attr = 0x0F00;
    // resize leaves all 25 rows absent. Only the first and last are then filled, and the 23
    // between are written as FFFFh.
    root.text.rows.resize(25);
    root.text.rows[0] = text_row(" ORDER ENTRY " + tag, 80, 0x0F00);
    root.text.rows[24] = text_row(" F1 help   Esc quit", 80, 0x7000);
    root.vars = {Var{"", "TODAY", 'D', 8}};
    Box a;
    a.top = 3, a.left = 5, a.height = 8, a.width = 40, a.frame_style = 1, a.box_flag = 1;
    a.rec = Rec{"CUSTREC", 7, {"browse", "", "", "", "", "note"}};
    a.frame_chars = single;
    a.str = {"Customer", "", "", "x"};
    a.text.attr = 0x1F00;
    a.text.rows.resize(8);
    a.text.rows[1] = text_row(" Customer " + tag, 40, 0x1F00);
    a.text.rows[3] = text_row(" Name:", 40, 0x1F00);
    a.frame.attr = 0x1E00;
    a.frame.rows = frame_rows(single, 8, 40, 0x1E00);
    // The three variables of this box name the same table in three ways: full path, file name and
    // bare name.
    Var custno{"C:\\DATA\\CUST.DBF", "CUSTNO", 'N', 6, 0, {1, 2, 3, 4}, {}};
    custno.s[2] = "9999";
    Var name{"CUST.DBF", "NAME", 'C', 30, 0, {}, {}};
    name.s[3] = "Name " + tag;
    Var total{"CUST", "TOTAL(A)", 'N', 10, 2, {}, {}};
    // Reaches the file from layout 1 on; put_var leaves it out for layout 0.
    total.s[1] = "dropped";
    a.vars = {custno, name, total};
    Box b;
    b.top = 12, b.left = 20, b.height = 4, b.width = 30, b.frame_style = 2;
    b.frame_chars = dbl;
    b.text.attr = 0x4F00;
    b.text.rows.resize(4);
    b.text.rows[1] = text_row(" Quantity", 30, 0x4F00);
    b.frame.attr = 0x4E00;
    b.frame.rows = frame_rows(dbl, 4, 30, 0x4E00);
    // In a frame of height 4, row 2 is a side row whose interior is otherwise 0, so this is its
    // only visible inner cell.
    b.frame.rows[2]->at(10) = 0x4E00 | '*';  // a mark on the frame's side row
    Var qty{"ITEMS", "QTY", 'N', 5, 2, {}, {}};
    // Written for layout 4 only.
    qty.s[6] = "pic";
    b.vars = {qty};
    // The relation to ORDERS appears in layouts 2 to 4 only; the index pairs appear in all five.
    Dbf cust{"C:\\DATA\\CUST.DBF", "customers", 3, {{"CUSTNO", "custno.ntx"}, {"CUSTNAME", "name.ntx"}},
             {{"ORDERS", "custno"}}, {"", "s4", ""}};
    Dbf items{"ITEMS.DBF", "", 0, {{"ITEMNO", ""}}, {}, {"", "", ""}};
    Dbf unused{"A:\\OLD\\ARCHIVE.DBF", "", 9, {}, {}, {"", "", ""}};
    return legacy_file(layout, {cust, items, unused}, root, {a, b});
}

}  // namespace fixtures

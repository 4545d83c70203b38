/*
 * Turns a workspace into a design file in one forward pass, leaving the workspace as it was.
 * save_design writes the version word and the dictionary section, then one block for each box,
 * with the box's record, layers and variables nested inside it. Counts go out before the items
 * they count, so both must be chosen by the same test. FFFFh stands for a row left out as well as
 * for the end of the boxes. The order of the writes is the file layout and has to stay in step
 * with the reader's.
 */
#include "design/current_format.h"

#include <algorithm>

namespace design {

namespace {

void write_ltab(const ltab& t, Stream& s) {
    wr_ostr(t.name, s);
    wr_ostr(t.str1, s);
    wr_ostr(t.str2, s);
    wr_word(t.w1, s);
    wr_word(t.w2, s);
    wr_ostr(t.str3, s);
    wr_ostr(t.str4, s);
    wr_ostr(t.str5, s);
    wr_word(static_cast<std::uint16_t>(t.idx.size()), s);
    for (const std::string& n : t.idx) wr_str(n, s);
    wr_word(static_cast<std::uint16_t>(t.rel.size()), s);
    for (const std::string& n : t.rel) wr_str(n, s);
}

void write_dict_section(const Workspace& ws, Stream& s) {
    if (!dict_in_use(ws)) {
        // The reader takes this byte as an empty dictionary name and skips the rest of the
        // section.
        wr_byte(0, s);
        return;
    }
    wr_str(ws.dict->name, s);
    // The count and the loop below both go by use != 0; if they differed, the reader would lose
    // its place.
    wr_word(static_cast<std::uint16_t>(tables_in_use(ws)), s);
    for (const ltab& t : ws.lta)
        if (t.use != 0) write_ltab(t, s);
}

void write_boxrec(const boxrec& r, Stream& s) {
    wr_str(r.name, s);
    wr_word(r.w1, s);
    wr_word(r.attr, s);
    for (const std::string& x : r.str) wr_ostr(x, s);  // str1 .. str5, then str6
}

// Puts out exactly width words, with 0 for the cells a shorter row lacks, because the reader
// counts on the box's width.
void write_row(const Row& r, std::size_t width, Stream& s) {
    for (std::size_t c = 0; c < width; ++c) wr_word(c < r.size() ? r[c] : 0, s);
}

void write_text_layer(const box& b, Stream& s) {
    const layer& l = b.text_layer;
    wr_word(l.attr, s);
    wr_byte(static_cast<std::uint8_t>(l.fill), s);
    for (std::size_t i = 0; i < b.height; ++i) {
        const Row* r = i < l.rows.size() ? &l.rows[i] : nullptr;
        // A row not stored is passed as null, so blank_row must answer true for it: the other
        // branch dereferences r.
        if (l.blank_row(r, b.width))
            wr_word(0xFFFF, s);
        else
            write_row(*r, b.width, s);
    }
}

void write_frame_layer(const box& b, Stream& s) {
    const layer& l = b.frame_layer;
    wr_word(l.attr, s);
    wr_byte(static_cast<std::uint8_t>(l.fill), s);
    for (std::size_t i = 0; i < b.height; ++i) {
        const Row* r = i < l.rows.size() ? &l.rows[i] : nullptr;
        // The null test has to come first, as standard_frame_row indexes the stored rows. A
        // missing row is read back as a drawn standard row.
        if (!r || !*r || standard_frame_row(b, i))
            wr_word(0xFFFF, s);
        else
            write_row(*r, b.width, s);
    }
}

// The owner is not written: the reader takes it from the box block the variable stands in.
void write_var(const var& v, Stream& s) {
    wr_ostr(v.dad, s);
    wr_str(v.name, s);
    wr_byte(static_cast<std::uint8_t>(v.type), s);
    wr_word(v.width, s);
    wr_word(v.dec, s);
    for (std::uint16_t w : v.w) wr_word(w, s);
    wr_word(v.attr, s);
    for (const std::string& x : v.s) wr_ostr(x, s);
}

void write_vars(const Workspace& ws, const box& b, Stream& s) {
    auto mine = [&b](const auto& v) { return !v->pending && v->owner == &b; };
    wr_word(static_cast<std::uint16_t>(std::count_if(ws.vars.begin(), ws.vars.end(), mine)), s);
    for (const auto& v : ws.vars)
        if (mine(v)) write_var(*v, s);
}

void write_box(const Workspace& ws, const box& b, Stream& s) {
    // top has to be the first word of the block, because the reader compares it with the end word
    // before it takes the block for a box.
    wr_word(b.top, s);
    wr_word(b.left, s);
    wr_word(b.height, s);
    wr_word(b.width, s);
    wr_word(b.frame_style, s);
    wr_word(b.box_flag, s);
    wr_byte(b.rec ? 1 : 0, s);
    if (b.rec) write_boxrec(*b.rec, s);
    wr_bytes(b.frame_chars.data(), b.frame_chars.size(), s);
    for (const std::string& x : b.str) wr_ostr(x, s);
    write_text_layer(b, s);
    if (b.frame_style != 0) write_frame_layer(b, s);
    write_vars(ws, b, s);
}

}  // namespace

std::size_t tables_in_use(const Workspace& ws) {
    return std::size_t(std::count_if(ws.lta.begin(), ws.lta.end(), [](const ltab& t) { return t.use != 0; }));
}

bool dict_in_use(const Workspace& ws) {
    return ws.dict && !ws.dict->tables.empty() && tables_in_use(ws) > 0;
}

// The frame rule, applied to the columns that exist: a box of one column
// has a single column that must be both the left and the right edge, a box
// without columns has nothing to differ, and a box of one row has only its
// top row.
bool standard_frame_row(const box& b, std::size_t i) {
    const Row& r = b.frame_layer.rows[i];
    return standard_frame_cells(b, i, r.data(), r.size());
}

bool standard_frame_cells(const box& b, std::size_t i, const cell* r, std::size_t n) {
    const cell a = b.frame_layer.attr;
    // Going through unsigned char keeps characters from 80h up from being sign-extended into the
    // attribute byte.
    auto fc = [&b, a](int k) { return static_cast<cell>(static_cast<unsigned char>(b.frame_chars[std::size_t(k)]) | a); };
    const std::size_t w = b.width;
    if (w > n) return false;
    // The frame characters run clockwise from the top left corner: 0 to 2 along the top, 3 right,
    // 4 to 6 back along the bottom, 7 left.
    int left, mid, right;  // frame character numbers; mid -1: the interior
    if (i == 0) {
        left = 0, mid = 1, right = 2;
    } else if (i + 1 == b.height) {
        left = 6, mid = 5, right = 4;
    } else {
        left = 7, mid = -1, right = 3;
    }
    if (w >= 1 && r[0] != fc(left)) return false;
    for (std::size_t c = 1; c + 1 < w; ++c) {
        // An interior cell may be 0 or the bare attribute; either way the reader puts back the
        // attribute.
        if (mid < 0 ? (r[c] != 0 && r[c] != a) : r[c] != fc(mid)) return false;
    }
    if (w >= 1 && r[w - 1] != fc(right)) return false;
    return true;
}

int save_design(const Workspace& ws, Stream& out) {
    wr_word(current_version, out);
    write_dict_section(ws, out);
    write_box(ws, ws.root, out);
    for (const auto& b : ws.boxes) write_box(ws, *b, out);
    // Stands where the next box's top would be.
    wr_word(0xFFFF, out);
    return 1;
}

}  // namespace design

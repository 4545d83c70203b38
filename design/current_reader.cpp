/*
 * Rebuilds a workspace from a design file of the current layout, checking the pieces as they
 * arrive. read_current hands over to a Reader, whose run empties the workspace, reads the
 * dictionary section, the root box and the further boxes straight into it, and empties it again
 * after a refusal, so the caller gets a whole design or an empty one. The reading methods return
 * false once something is refused; why_ keeps the reason and where_ the piece being read, for the
 * message. The order of the reads has to match the writer's.
 */
#include "design/current_reader.h"

#include <memory>

#include "design/index_lists.h"

namespace design {

namespace {

constexpr std::size_t max_rec_name = 8;

// Good for one run: why_ and where_ are not set back, so a second run would start with the old
// reason.
class Reader {
public:
    Reader(Workspace& ws, Stream& s) : ws_(ws), s_(s) {}
    int run(std::string* refusal);

private:
    bool read_dict_section();
    bool read_ltab();
    bool read_box(box& b, bool is_root);
    bool read_boxrec(box& b);
    bool read_layer(box& b, layer& l, bool frame);
    bool read_vars(const box& b);
    bool read_var(const box& owner);

    // A string of at most cap characters; false (refused) for a longer one.
    bool str(std::string& out, std::size_t cap = max_str) {
        rd_str(out, s_, cap);
        return ok();
    }
    // Covers all reads since the last check, so several words can be read in a row and tested
    // once, before any of them is used. An earlier refusal also makes it false.
    bool ok() {
        if (s_.flaw()) return refuse(s_.flaw());
        if (s_.eof()) return refuse("it ends inside " + where_);
        return why_.empty();
    }
    // The first reason stays, since later ones may only follow from it. The result is false in all
    // cases, so callers can return it directly.
    bool refuse(const std::string& why) {
        if (why_.empty()) why_ = why;
        return false;
    }
    // A row is taken when the PC has room for it, and a box when 32 KiB are
    // free, as the legacy loader takes them: whatever the converter held in
    // memory and saved is read back on the same PC.
    bool room_for_row(std::size_t cells) {
        if (!memory_for_row(cells))
            return refuse("it needs more memory than the PC has (in " + where_ + ")");
        return true;
    }

    Workspace& ws_;
    Stream& s_;
    std::string why_;
    // Has to be set before a piece is read, because ok puts it into the message when the file ends
    // there.
    std::string where_ = "the version word";
};

int Reader::run(std::string* refusal) {
    empty_workspace(ws_);
    std::uint16_t version = rd_word(s_);
    bool done = false;
    // Nothing to do here: ok has noted the reason, and done stays false.
    if (!ok()) {
    } else if (version != current_version) {
        refuse("it is not a design of the current layout (its first word is not 777Ch)");
    } else if (read_dict_section()) {
        where_ = "the full-screen box";
        if (read_box(ws_.root, true)) {
            for (std::size_t n = 1;; ++n) {
                where_ = "box " + std::to_string(n);
                std::uint16_t top = rd_word(s_);
                // Tested here rather than through ok, so that a file cut off between two boxes is
                // reported as lacking its end word.
                if (s_.eof()) {
                    refuse("it ends before its end word");
                    break;
                }
                if (top == 0xFFFF) {
                    // Nothing follows the end word.
                    if (rd_byte(s_) >= 0)
                        refuse("bytes follow its end word");
                    else
                        done = true;
                    break;
                }
                if (!memory_for_box()) {
                    refuse("it needs more memory than the PC has (in " + where_ + ")");
                    break;
                }
                std::unique_ptr<box> b = new_box(ws_);
                if (!b) {
                    refuse("it needs more memory than the PC has (in " + where_ + ")");
                    break;
                }
                // The word was already read to look for the end word, which is why read_box reads
                // top for the root only.
                b->top = top;
                // From here on placed must be used, as b has been moved from. A box refused
                // halfway is already in the workspace and goes when run empties it.
                box* placed = append_box(ws_, std::move(b));
                if (!read_box(*placed, false)) break;
            }
        }
    }
    // done is set only after the end word with nothing behind it, so all other ways out of the
    // loop come through here.
    if (!done) {
        if (refusal) *refusal = why_.empty() ? "it cannot be read" : why_;
        empty_workspace(ws_);
        return 0;
    }
    if (refusal) refusal->clear();
    // A local table is in use by the variables that name it.
    for (const auto& v : ws_.vars)
        if (!v->dad.empty())
            if (ltab* t = find_ltab(ws_, v->dad)) ++t->use;
    return 1;
}

bool Reader::read_dict_section() {
    where_ = "the dictionary section";
    std::string name;
    if (!str(name, max_dict_name)) return false;
    if (name.empty()) return true;  // no dictionary in use
    std::uint16_t n = rd_word(s_);
    if (!ok()) return false;
    // Tested before any table is made, so a wild count cannot start the loop.
    if (n > max_ltabs)
        return refuse("its dictionary section holds " + std::to_string(n) + " local tables, more than " +
                      std::to_string(max_ltabs));
    ws_.dict = std::make_unique<dict>();
    ws_.dict->name = name;
    for (unsigned i = 0; i < n; ++i) {
        where_ = "local table " + std::to_string(i + 1);
        if (!read_ltab()) return false;
    }
    return true;
}

bool Reader::read_ltab() {
    // The table is filled in place. Its use count is not in the file; run counts it afterwards
    // from the variables that name the table.
    ltab& t = add_ltab(ws_);
    if (!str(t.name) || !str(t.str1) || !str(t.str2)) return false;
    t.w1 = rd_word(s_);
    t.w2 = rd_word(s_);
    if (!str(t.str3) || !str(t.str4) || !str(t.str5)) return false;
    // Two lists of the same form follow each other: pass 0 reads the indexes, pass 1 the
    // relations.
    for (int list = 0; list < 2; ++list) {
        std::uint16_t n = rd_word(s_);
        if (!ok()) return false;
        if (n > max_active)
            return refuse("local table " + t.name + " names " + std::to_string(n) + " active " +
                          (list ? "relations" : "indexes") + ", more than 32");
        for (unsigned i = 0; i < n; ++i) {
            std::string name;
            if (!str(name)) return false;
            if (list == 0)
                add_active_index(t, name, false);
            else
                add_active_rel(t, name, false);
        }
    }
    // The dictionary table this local table stands for; its fields,
    // indexes and relations are kept in the .DIC file.
    DICTAB* d = add_dictab(*ws_.dict);
    if (!d) return refuse("more than 128 local tables");
    // w2 and the active names are not copied; they stay with the local table alone.
    d->name = t.name;
    d->str1 = t.str1;
    d->str2 = t.str2;
    d->w1 = t.w1;
    d->str3 = t.str3;
    d->str4 = t.str4;
    d->str5 = t.str5;
    return true;
}

bool Reader::read_box(box& b, bool is_root) {
    if (is_root) b.top = rd_word(s_);
    b.left = rd_word(s_);
    b.height = rd_word(s_);
    b.width = rd_word(s_);
    b.frame_style = rd_word(s_);
    b.box_flag = rd_word(s_);
    b.compact = 1;
    // The sizes are checked for a cut-off file before box_misfit and the layer loops rely on them.
    if (!ok()) return false;
    switch (box_misfit(b, is_root, ws_.design_rows)) {
    case BoxMisfit::none: break;
    case BoxMisfit::screen_too_high:
        return refuse("its screen has " + std::to_string(b.height) + " rows, more than 100");
    case BoxMisfit::screen_framed: return refuse("its full-screen box has a frame");
    case BoxMisfit::box_too_high:
        return refuse(where_ + " has " + std::to_string(b.height) + " rows, more than the screen's " +
                      std::to_string(ws_.design_rows));
    case BoxMisfit::top_is_end_mark:  // read as the end word before the box is read
        return refuse(where_ + " begins at row FFFFh");
    }
    if (is_root) {
        // Later boxes are measured against these rows, so the root has to come first: after a root
        // of 25 rows, box_misfit gets 25 for the others.
        ws_.design_rows = b.height;
        ws_.design_cols = b.width;
    }
    int flag = rd_byte(s_);
    // rd_byte gives a negative number at the end of the file; testing here reports that as a
    // cut-off file rather than as a bad flag.
    if (!ok()) return false;
    if (flag == 1) {
        if (!read_boxrec(b)) return false;
    } else if (flag != 0) {
        return refuse(where_ + " has a box-record flag of " + std::to_string(flag) + " (0 or 1 expected)");
    }
    rd_bytes(b.frame_chars.data(), b.frame_chars.size(), s_);
    for (std::string& s : b.str)
        if (!str(s)) return false;
    if (!read_layer(b, b.text_layer, false)) return false;
    // The frame layer is in the file only when the style is not 0, the same test the writer makes.
    if (b.frame_style != 0 && !read_layer(b, b.frame_layer, true)) return false;
    return read_vars(b);
}

bool Reader::read_boxrec(box& b) {
    b.rec = std::make_unique<boxrec>();
    if (!str(b.rec->name, max_rec_name)) return false;
    b.rec->w1 = rd_word(s_);
    b.rec->attr = rd_word(s_);
    for (std::string& s : b.rec->str)
        if (!str(s)) return false;
    return true;
}

bool Reader::read_layer(box& b, layer& l, bool frame) {
    l.attr = rd_word(s_);
    l.fill = static_cast<std::uint16_t>(rd_byte(s_) & 0xFF);
    if (!ok()) return false;
    for (std::size_t i = 0; i < b.height; ++i) {
        // This word is either the mark for a row left out or the row's first cell, so it is read
        // before it is known whether a row is needed.
        std::uint16_t first = rd_word(s_);
        if (!ok()) return false;
        if (first == 0xFFFF) {
            // A standard frame row is drawn out into real cells, which takes memory; a blank text
            // row is simply not stored.
            if (frame) {
                if (!room_for_row(b.width)) return false;
                Row& r = l.new_row(i, b.width);
                fill_standard_frame_row(b, i, l.attr, r.data());
            }
            continue;  // a text row: the layer's blank row
        }
        // Storing the first cell below needs at least one column.
        if (b.width == 0) return refuse(where_ + " has a row of cells but no columns");
        if (!room_for_row(b.width)) return false;
        Row& r = l.new_row(i, b.width);
        r[0] = first;
        // Starts at 1 because the first cell is already in hand: a row of width 3 takes two more
        // words.
        for (std::size_t c = 1; c < b.width; ++c) r[c] = rd_word(s_);
        if (!ok()) return false;
    }
    return true;
}

bool Reader::read_vars(const box& b) {
    std::uint16_t n = rd_word(s_);
    if (!ok()) return false;
    // Tested for the whole count before the first variable is read: with 500 held, 12 more are
    // taken and 13 refused.
    if (ws_.vars.size() + n > max_vars) return refuse("it holds more than 512 variables");
    for (unsigned i = 0; i < n; ++i)
        if (!read_var(b)) return false;
    return true;
}

bool Reader::read_var(const box& owner) {
    auto v = std::make_unique<var>();
    if (!str(v->dad) || !str(v->name)) return false;
    v->type = static_cast<char>(rd_byte(s_));
    v->width = rd_word(s_);
    v->dec = rd_word(s_);
    for (auto& w : v->w) w = rd_word(s_);
    v->attr = rd_word(s_);
    for (std::string& s : v->s)
        if (!str(s)) return false;
    // Points to the box inside the workspace, the address the writer later compares to find a
    // box's variables.
    v->owner = &owner;
    add_var(ws_, std::move(v));  // room was checked for the whole box
    return true;
}

}  // namespace

// The counterpart of standard_frame_cells: what it draws must pass that test, or a design saved
// again would write these rows out in full. out must have room for the box's width.
void fill_standard_frame_row(const box& b, std::size_t row, std::uint16_t attr, cell* out) {
    std::size_t w = b.width;
    if (w == 0) return;
    auto ch = [&](int i) { return static_cast<cell>(static_cast<std::uint8_t>(b.frame_chars[std::size_t(i)]) | attr); };
    cell left, mid, right;
    if (row == 0) {
        left = ch(0), mid = ch(1), right = ch(2);
    } else if (row + 1 == b.height) {
        left = ch(6), mid = ch(5), right = ch(4);
    } else {
        // The interior is the bare attribute with character 0, one of the two values the writer's
        // test accepts.
        left = ch(7), mid = attr, right = ch(3);
    }
    out[0] = left;
    for (std::size_t c = 1; c + 1 < w; ++c) out[c] = mid;
    // Written last, so in a box of one column the right edge replaces the left one. With width 4
    // the row is left, mid, mid, right.
    out[w - 1] = right;
}

int read_current(Workspace& ws, Stream& in, std::string* refusal) {
    Reader r(ws, in);
    return r.run(refusal);
}

}  // namespace design

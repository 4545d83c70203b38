/*
 * Reads a design file of an older layout from a stream into a workspace, building the dictionary
 * its tables need on the way. The first word decides the path: a known mark leads to the shared
 * reader for layouts 0 to 4 or, for types 5 and 6, to a message alone; another value is a
 * first-generation record count. Both readers go strictly forward, so the order of the reads is
 * the file format, and fields that are not kept must still be read. Failures do not unwind: the
 * first reason is noted, the loops stop on it, and `run` empties the workspace and reports it.
 */
#include "design/legacy_formats.h"

#include <cstring>
#include <vector>

#include "design/base/helpers.h"
#include "design/index_lists.h"
#include "design/report.h"

namespace design {

namespace {

// First-generation frame character sets, by frame style.
constexpr char v1_frames[4][9] = {
    "        ",
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3",
    "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA",
};

constexpr std::size_t max_v1_dad = 69;
constexpr std::size_t max_rec_name = 8;

// Name without drive, directory or extension; `ext_first` picks the order
// in which the two are taken off (it matters for a dot in a directory).
std::string base_name(const std::string& path, bool ext_first) {
    // The strip functions edit a C string in place, so they get a copy. The added NUL also gives
    // an empty path a valid string.
    std::vector<char> buf(path.begin(), path.end());
    buf.push_back('\0');
    if (ext_first) {
        strip_ext(buf.data());
        strip_dir(buf.data());
    } else {
        strip_dir(buf.data());
        strip_ext(buf.data());
    }
    return buf.data();
}

// Serves one load: `why_` is not cleared again once set. It refers to the caller's workspace and
// stream, which must outlive it, but keeps its own copy of the path.
class Loader {
public:
    Loader(Workspace& ws, Stream& s, const char* path) : ws_(ws), s_(s), path_(path ? path : "") {}

    int run(std::string* refusal);

private:
    // Layouts 0 to 4.
    void read_dbf_defs();
    void read_dbf_def();
    bool read_box(box& b, bool is_root);
    void read_rows(box& b, layer& l);
    void read_boxrec(box& b);
    void read_vars(box& b);
    void read_var(box& owner);
    void link_var(var& v);
    void read_trailer();
    // First generation.
    int load_v1(int n);
    bool read_rows_v1(box& b, layer& l, std::uint16_t slots);
    void read_vars_v1(int count);
    void read_var_v1();
    void link_var_v1(var& v);
    void read_boxrec_v1(box& b);
    void claim_vars(const box& b);

    // The result is false in every case, so a bool reader can refuse and leave in one statement. A
    // flaw the stream has already noted displaces `why`, because a bad value may merely follow
    // from it.
    bool refuse(const std::string& why) {
        if (why_.empty()) why_ = s_.flaw() ? s_.flaw() : why;  // the first reason found
        return false;
    }
    // True also when no reader complained but the stream noted a flaw. The single reads are not
    // checked, so the loops over counted items ask this before going on.
    bool refused() const { return !why_.empty() || s_.flaw(); }
    // True when b has the shape of a box of the current layout (box_misfit);
    // else refuses the design with why.
    bool fits(const box& b, bool is_root, std::size_t screen_rows) {
        switch (box_misfit(b, is_root, screen_rows)) {
        case BoxMisfit::none: return true;
        case BoxMisfit::screen_too_high:
            return refuse("its screen has " + std::to_string(b.height) + " rows, more than 100");
        case BoxMisfit::screen_framed: return refuse("its full-screen box has a frame");
        case BoxMisfit::box_too_high: break;
        case BoxMisfit::top_is_end_mark:
            return refuse("a box begins at row FFFFh, which the current layout cannot hold");
        }
        // Reached through the break for box_too_high: 30 rows on a 25-row screen give "a box of 30
        // rows is higher than the design's 25".
        return refuse("a box of " + std::to_string(b.height) + " rows is higher than the design's " +
                      std::to_string(screen_rows));
    }
    // Table definitions of type 2 lack this word. Reading it there would shift everything after it
    // by two bytes.
    bool has_w1() const { return ftype_ != 2; }

    Workspace& ws_;
    Stream& s_;
    std::string path_;
    // Stays 0 for a first-generation file, whose reader does not consult it.
    int ftype_ = 0;
    std::string why_;
};

// Returns 1 when the workspace holds the design. A 0 comes with a reason in `refusal` when the
// design is refused, but without one for types 5 and 6 and for a first-generation file given up as
// trashed.
int Loader::run(std::string* refusal) {
    std::uint16_t first = rd_word(s_);
    int t = ftype_of(first);
    static const char* const lines[] = {
        "\n  - type 0: QV 2 beta 1",
        "\n  - type 1: pre-beta 2 (rare, nightmarish)",
        "\n  - type 2: pre-beta 2, DBF defs modified (rare)",
        "\n  - type 3: pre-beta 2, DBF defs remodified (July 88)",
        "\n  - type 4: QV 2 beta 2 (July 88)",
        "\n  - type 5: QV 2 beta 3 stealth (pre-dictionary)",
        "\n  - type 6: QV 2 beta 3 -- no conversion necessary",
    };
    int rc;
    if (t < 0) {
        // The record count is the first word taken as a signed number: a
        // word of 8000h or more counts as negative, so no records precede
        // the root.
        rc = load_v1(static_cast<std::int16_t>(first));
    } else {
        ftype_ = ws_.ftype = t;
        say("%s", lines[t]);
        // These types leave with just the first word consumed and `ws_.ftype` set; the caller can
        // tell from that which one it was.
        if (t >= 5) return 0;
        // Must come before the boxes: `link_var` looks up the tables made here and creates none
        // itself.
        read_dbf_defs();
        // `read_box` returns false both for the end word and for a refusal. The second test
        // singles out the end word, which in place of the root means that there is no root.
        if (!refused() && !read_box(ws_.root, true) && !refused())
            refuse("its full-screen box is missing");
        if (!refused()) {
            // The boxes that follow are measured against `design_rows`, so the root's size has to
            // be in place before the first of them is read.
            if (ws_.root.height != ws_.design_rows || ws_.root.width != ws_.design_cols) {
                ws_.design_rows = ws_.root.height;
                ws_.design_cols = ws_.root.width;
            }
            while (!refused()) {
                std::unique_ptr<box> b = new_box(ws_);
                if (!b) break;
                if (!read_box(*b, false)) break;  // the end word (b is freed)
                append_box(ws_, std::move(b));
            }
        }
        if (!refused()) read_trailer();
        rc = 1;
    }
    // When `load_v1` returns 0 it has already emptied the workspace and said why, so only a result
    // of 1 is turned into a refusal here.
    if (rc && refused()) {
        std::string why = !why_.empty() ? why_ : s_.flaw();
        say("\n  - !%s cannot be converted: %s -- the file is left as it was", path_.c_str(), why.c_str());
        if (refusal) *refusal = why;
        // Drops everything, not just the last box: tables and variables are added while they are
        // read, and a variable points at its box, which may be gone by now.
        empty_workspace(ws_);
        return 0;
    }
    return rc;
}

// ---- layouts 0 to 4 ----------------------------------------------------------------

void Loader::read_dbf_defs() {
    ws_.dict = create_dict(path_.c_str());
    std::uint16_t n = rd_word(s_);
    // Tested before any table is made, so an absurd count is turned down at once: 128 passes, 129
    // does not.
    if (n > max_dictabs) {
        refuse("it defines " + std::to_string(n) + " tables, more than the 128 a dictionary holds");
        return;
    }
    for (unsigned i = 0; i < n && !refused(); ++i) read_dbf_def();
}

// One definition fills two objects side by side: the local table, which gets the active indexes
// and relations, and the dictionary's table, which gets their full records.
void Loader::read_dbf_def() {
    std::string file;
    rd_str(file, s_);
    std::string name = base_name(file, true);
    ltab& lt = new_ltab(ws_, name);
    lt.str1 = rd_ostr(s_);
    DICTAB* dt = add_dictab(*ws_.dict);
    if (!dt) {
        refuse("more than 128 tables");
        return;
    }
    dt->name = name;
    if (has_w1()) lt.w1 = dt->w1 = rd_word(s_);
    // The file has eight slots whether used or not. Both strings are read before the empty one is
    // skipped, so a table with three indexes still takes sixteen strings.
    for (int i = 0; i < 8; ++i) {
        dindex rec;
        rec.str[0] = rd_ostr(s_);
        rec.str[1] = rd_ostr(s_);
        if (rec.str[0].empty()) continue;
        // Has to precede `add_dindex`, which is handed `rec` by move; its name may not be there
        // afterwards.
        add_active_index(lt, rec.str[0], false);
        if (!add_dindex(*dt, std::move(rec))) refuse("more than 128 indexes in table " + name);
    }
    // Types 2 to 4 have eight relation slots here. Types 0 and 1 have thirteen strings and a byte
    // instead, which are read and dropped to reach the strings behind them.
    if (ftype_ >= 2) {
        for (int i = 0; i < 8; ++i) {
            drel rec;
            rec.str[0] = rd_ostr(s_);
            rec.str[1] = rd_ostr(s_);
            if (rec.str[0].empty()) continue;
            add_active_rel(lt, rec.str[0], false);
            if (!add_drel(*dt, std::move(rec))) refuse("more than 128 relations in table " + name);
        }
    } else {
        std::string drop;
        for (int i = 0; i < 13; ++i) rd_str(drop, s_);
        rd_byte(s_);
    }
    lt.str3 = rd_ostr(s_);
    lt.str4 = rd_ostr(s_);
    lt.str5 = rd_ostr(s_);
}

// False means either the end word or a refusal; the caller tells them apart with `refused()`.
// Variables of the box enter the workspace before it returns.
bool Loader::read_box(box& b, bool is_root) {
    b.top = rd_word(s_);
    // The end word stands where a box would have its top row, so a box can never begin at row
    // FFFFh.
    if (b.top == 0xFFFF) return false;
    b.left = rd_word(s_);
    b.height = rd_word(s_);
    b.width = rd_word(s_);
    b.frame_style = rd_word(s_);
    b.box_flag = rd_word(s_);
    b.compact = 1;
    // The height and width drive the row loops and allocations below, so the shape is checked
    // before any row is read.
    if (!fits(b, is_root, ws_.design_rows)) return false;
    int flag = rd_byte(s_);
    if (flag != 0) read_boxrec(b);  // the end of the file (-1) counts as set
    rd_bytes(b.frame_chars.data(), b.frame_chars.size(), s_);
    // A frame string of exactly eight characters is given a ninth, a blank, and its end mark moves
    // to the tenth byte. Other lengths stay as read.
    if (strnlen(b.frame_chars.data(), b.frame_chars.size()) == 8) {
        b.frame_chars[8] = ' ';
        b.frame_chars[9] = '\0';
    }
    for (int i = 0; i < 4; ++i) b.str[std::size_t(i)] = rd_ostr(s_);
    if (is_root) {
        // The root's layers hold 100 rows; a box's as many as the design.
        read_rows(b, b.text_layer);
    } else {
        read_rows(b, b.text_layer);
        // A frame layer is in the file only for a box with a frame style; reading one regardless
        // would swallow the variable count.
        if (b.frame_style != 0) read_rows(b, b.frame_layer);
    }
    read_vars(b);
    return !refused();
}

void Loader::read_rows(box& b, layer& l) {
    l.attr = rd_word(s_);
    l.fill = static_cast<std::uint16_t>(rd_byte(s_) & 0xFF);
    for (std::size_t i = 0; i < b.height; ++i) {
        std::uint16_t first = rd_word(s_);
        // An absent row takes one word and a present one as many as the box is wide: at width 3,
        // two bytes against six. The word tested here is also the first cell, so the loop below
        // starts at column 1.
        if (first == 0xFFFF) continue;  // an absent row
        // A row of a box without columns still takes its first word.
        Row& r = l.new_row(i, b.width);
        if (b.width == 0) continue;
        r[0] = first;
        for (std::size_t c = 1; c < b.width; ++c) r[c] = rd_word(s_);
    }
}

void Loader::read_boxrec(box& b) {
    b.rec = std::make_unique<boxrec>();
    rd_str(b.rec->name, s_, max_rec_name);
    b.rec->w1 = rd_word(s_);
    for (std::size_t i = 0; i < 6; ++i) b.rec->str[i] = rd_ostr(s_);
    // Provisional: the file's own attribute comes in the trailer, after the last box, and
    // `set_rec_attr` is called then.
    b.rec->attr = ws_.rec_attr;
}

void Loader::read_vars(box& b) {
    std::uint16_t n = rd_word(s_);
    // Checks the whole count ahead, together with earlier boxes' variables: with 500 present, 12
    // more are taken and 13 refused.
    if (ws_.vars.size() + n > max_vars) {
        refuse("it holds more than 512 variables");
        return;
    }
    for (unsigned i = 0; i < n && !refused(); ++i) read_var(b);
}

void Loader::read_var(box& owner) {
    auto v = std::make_unique<var>();
    std::string dad = rd_ostr(s_);
    if (!dad.empty()) v->dad = base_name(dad, true);
    v->name = rd_ostr(s_);
    // A name with something between its parentheses, such as "A(3)", is copied to `s[1]` and wins
    // over the string the file gives below. "A()" is not copied.
    if (v->name.find('(') != std::string::npos && v->name.find("()") == std::string::npos) v->s[1] = v->name;
    v->type = static_cast<char>(rd_byte(s_));
    v->width = rd_word(s_);
    v->dec = rd_word(s_);
    for (auto& w : v->w) w = rd_word(s_);
    v->s[2] = rd_ostr(s_);
    if (ftype_ >= 1) {
        // Read even when `s[1]` is already set, since the string is in the file either way.
        std::string s1 = rd_ostr(s_);
        if (v->s[1].empty()) v->s[1] = s1;
    }
    for (std::size_t i = 3; i <= 5; ++i) v->s[i] = rd_ostr(s_);
    if (ftype_ == 4) v->s[6] = rd_ostr(s_);
    for (std::size_t i = 7; i <= 9; ++i) v->s[i] = rd_ostr(s_);
    v->attr = ws_.var_attr;
    // The address stays good when the box joins the list, because moving a unique_ptr does not
    // move the box itself.
    v->owner = &owner;
    if (!v->dad.empty()) link_var(*v);
    add_var(ws_, std::move(v));  // room was checked for the whole box
}

void Loader::link_var(var& v) {
    // An unknown table is reported but does not refuse the design: the variable is still added,
    // and no use is counted.
    ltab* lt = find_ltab(ws_, v.dad);
    if (!lt) {
        say("\nAUUGH!!: can't find v->dad '%s' as LTAB", v.dad.c_str());
        pause_for_key();
        return;
    }
    ++lt->use;
    DICTAB* dt = ws_.dict ? find_dictab(*ws_.dict, v.dad) : nullptr;
    if (!dt) {
        alert({"AUUGH!!: can't find v->dad '" + v.dad + "' as DICTAB"});
        pause_for_key();
        return;
    }
    // The first variable of a name defines the dictionary field; later ones of the same name and
    // table share it.
    if (!find_field(*dt, v.name) && !add_field(*dt, v)) refuse("more than 512 fields in table " + v.dad);
}

void Loader::read_trailer() {
    std::uint16_t w = rd_word(s_);
    // A word counts only if the file did not end, so a file without a trailer keeps the
    // workspace's attributes. The mask keeps the high byte: 1F41h becomes 1F00h.
    if (!s_.eof()) {
        ws_.rec_attr = w & 0xFF00;
        set_rec_attr(ws_);
    }
    w = rd_word(s_);
    if (!s_.eof()) {
        ws_.var_attr = w & 0xFF00;
        set_var_attr(ws_);
    }
}

// ---- first generation ----------------------------------------------------------------

int Loader::load_v1(int n) {
    say("\n  - type [QV 1]");
    // Boxes whose "F" record has been read; they join the list when
    // their text layer is complete, and the ones that never do are dropped.
    std::vector<std::unique_ptr<box>> made;
    box* cur = nullptr;
    bool linked = false;
    // The count includes the root's two records, which are read after the loop: 5 means three
    // records here. A count of 2 or less, or a negative one, goes straight to the root.
    for (int i = 0; i < n - 2 && !refused(); ++i) {
        std::uint16_t k = rd_word(s_);
        // The low byte is the record's kind and the high byte its parameter: 0346h is an "F"
        // record with three variables.
        int kind = k & 0xFF;
        if (kind == 0x46) {
            std::unique_ptr<box> b = new_box(ws_);
            if (!b) return 1;  // converted with what has been read
            b->frame_style = 0;
            cur = b.get();
            linked = false;
            made.push_back(std::move(b));
            // The parameter is signed, so 80h and above is negative and reads no variables.
            read_vars_v1(static_cast<std::int8_t>(k >> 8));
        } else if (kind >= 1 && kind <= 3) {
            // The kind looks at the low byte alone, so 0102h gets in here and is then refused for
            // its high byte.
            if (!cur) refuse("a frame record comes before any box");
            else if (k > 3) refuse("a frame style outside 1 to 3");
            if (refused() || !read_rows_v1(*cur, cur->frame_layer, ws_.design_rows)) return 1;
            cur->frame_style = k;
        } else if (kind == 0) {
            if (!cur) refuse("a text record comes before any box");
            if (refused() || !read_rows_v1(*cur, cur->text_layer, ws_.design_rows)) return 1;
            // 4F00h brings a record, 5000h sets the flag, and 9F00h does both. Any other parameter
            // leaves the box with neither, even if an earlier text record gave it one.
            if (k == 0x4F00 || k == 0x9F00)
                read_boxrec_v1(*cur);
            else
                cur->rec.reset();
            cur->box_flag = (k == 0x5000 || k == 0x9F00) ? 1 : 0;
            // A second text record for the same box must not insert it again; its entry in `made`
            // is null once moved.
            if (!linked) {
                // Each box goes right after the root: the list ends up in
                // the reverse of the file's order.
                for (auto& m : made)
                    if (m.get() == cur) insert_box_after(ws_, std::move(m), &ws_.root);
                linked = true;
            }
            // The "F" record gave the variables before their box was in the list; its text record
            // settles who owns them.
            claim_vars(*cur);
            std::memcpy(cur->frame_chars.data(), v1_frames[cur->frame_style != 0 ? (cur->frame_style & 3) : 0], 8);
            cur->frame_chars[8] = cur->frame_chars[9] = 0;
        }
    }
    if (refused()) return 1;
    std::uint16_t k = rd_word(s_);
    if ((k & 0xFF) != 0x46) {
        say("\nThis .SD file looks trashed -- abandoning load");
        empty_workspace(ws_);
        return 0;
    }
    read_vars_v1(static_cast<std::int8_t>(k >> 8));  // P as in every "F" record
    if (refused()) return 1;
    k = rd_word(s_);
    if ((k & 0xFF) != 0) {
        say("\nThis .SD file looks trashed -- abandoning load");
        empty_workspace(ws_);
        return 0;
    }
    if (!read_rows_v1(ws_.root, ws_.root.text_layer, max_root_rows)) return 1;
    // The screen comes last in this layout: only now can a box higher than
    // it be told, which the current layout cannot hold either.
    for (const auto& b : ws_.boxes)
        if (!fits(*b, false, ws_.root.height)) return 1;
    claim_vars(ws_.root);
    std::uint16_t w = rd_word(s_);
    // The word is read whether or not a box has a record, as the variables' attribute follows it.
    // Unlike in `read_trailer`, the low byte is kept.
    if (any_boxrec(ws_) && !s_.eof()) {
        ws_.rec_attr = w;
        set_rec_attr(ws_);
    }
    w = rd_word(s_);
    if (!s_.eof()) {
        ws_.var_attr = w;
        set_var_attr(ws_);
    }
    return 1;
}

// Every layer carries the box's position and size, so those of the layer read last stand. Cells
// are single bytes, joined with the layer's attribute word: 41h under 0700h gives 0741h.
bool Loader::read_rows_v1(box& b, layer& l, std::uint16_t slots) {
    b.top = rd_word(s_);
    b.left = rd_word(s_);
    b.height = rd_word(s_);
    b.width = rd_word(s_);
    b.compact = 1;
    if (!fits(b, &b == &ws_.root, slots)) return false;
    l.attr = rd_word(s_);
    l.fill = static_cast<std::uint16_t>(rd_byte(s_) & 0xFF);
    for (std::size_t i = 0; i < b.height; ++i) {
        int first = rd_byte(s_);
        // FFh marks an absent row, and the end of the file counts as one too.
        if (first == 0xFF || first < 0) continue;  // an absent row
        Row& r = l.new_row(i, b.width);
        if (b.width == 0) continue;
        // For example, attribute FF01h with character FEh gives FFFFh.
        r[0] = static_cast<cell>(first | l.attr);
        // An attribute word with a low byte can make the first cell FFFFh,
        // which the current layout reads as a row left out.
        if (r[0] == 0xFFFF) return refuse("a row begins with the cell FFFFh, which the current layout cannot hold");
        for (std::size_t c = 1; c < b.width; ++c) {
            int ch = rd_byte(s_);
            if (ch < 0) ch = 0xFF;
            // A zero byte after the first column becomes an empty cell without the attribute; in
            // the first column it still gets the attribute.
            r[c] = ch ? static_cast<cell>(ch | l.attr) : cell(0);
        }
    }
    return !refused();
}

void Loader::read_vars_v1(int count) {
    // Must precede the sum below, where a negative count would turn into a huge unsigned one.
    if (count <= 0) return;
    if (ws_.vars.size() + std::size_t(count) > max_vars) {
        refuse("it holds more than 512 variables");
        return;
    }
    for (int i = 0; i < count && !refused(); ++i) read_var_v1();
}

void Loader::read_var_v1() {
    auto v = std::make_unique<var>();
    char name[21];
    rd_bytes(name, sizeof name, s_);
    // The name field is a fixed 21 bytes and may fill them without a NUL, hence the bounded
    // length.
    v->name.assign(name, strnlen(name, sizeof name));
    v->type = static_cast<char>(rd_byte(s_));
    v->width = rd_word(s_);
    std::string dad = rd_cstr(s_, max_v1_dad);
    if (!dad.empty()) v->dad = base_name(dad, false);
    v->dec = rd_word(s_);
    v->s[5] = rd_cstr(s_);
    v->w[3] = rd_word(s_);
    v->s[2] = rd_cstr(s_);
    v->s[3] = rd_cstr(s_);
    // This string has no place in a variable, but it must be passed over to reach the words behind
    // it.
    rd_cstr(s_);
    v->w[0] = rd_word(s_);
    v->w[1] = rd_word(s_);
    v->w[2] = rd_word(s_);
    v->attr = ws_.var_attr;
    // The owner is not known yet; `claim_vars` sets it when the text layer is complete.
    v->pending = true;
    if (!v->dad.empty()) link_var_v1(*v);
    add_var(ws_, std::move(v));  // room was checked for the whole record
}

void Loader::link_var_v1(var& v) {
    ltab* lt = find_ltab(ws_, v.dad);
    // This layout has no table definitions, so local table, dictionary and dictionary table come
    // into being when a variable first names them. A design whose variables name no table gets no
    // dictionary here.
    if (!lt) lt = &new_ltab(ws_, v.dad);
    ++lt->use;
    if (!ws_.dict) ws_.dict = create_dict(path_.c_str());
    DICTAB* dt = find_dictab(*ws_.dict, v.dad);
    if (!dt) {
        dt = add_dictab(*ws_.dict);
        if (!dt) {
            refuse("its variables name more than 128 tables");
            return;
        }
        dt->name = v.dad;
    }
    if (!find_field(*dt, v.name) && !add_field(*dt, v)) refuse("more than 512 fields in table " + v.dad);
}

void Loader::read_boxrec_v1(box& b) {
    b.rec = std::make_unique<boxrec>();
    int c = rd_byte(s_);
    // The name is a single character here; a zero byte or the end of the file leaves it empty.
    if (c > 0) b.rec->name.assign(1, static_cast<char>(c));
    for (std::size_t i = 0; i < 3; ++i) b.rec->str[i] = rd_cstr(s_);
    b.rec->w1 = 0;
    b.rec->attr = ws_.rec_attr;
}

// Takes whatever is still pending, so it has to run before the next box's variables are read. It
// keeps the address of `b`, which must live as long as the variables.
void Loader::claim_vars(const box& b) {
    for (auto& v : ws_.vars)
        if (v->pending) {
            v->owner = &b;
            v->pending = false;
        }
}

}  // namespace

// The marks do not run in order of type, and four of them mean type 0. Anything else gives -1 and
// is read as a record count, so a first-generation file with 7777h (30583) records would be taken
// for type 0.
int ftype_of(std::uint16_t w) {
    switch (w) {
    case 0x7777: case 0x777D: case 0x777E: case 0x777F: return 0;
    case 0x7778: return 1;
    case 0x7779: return 2;
    case 0x7780: return 3;
    case 0x777A: return 4;
    case 0x777B: return 5;
    case 0x777C: return 6;
    default: return -1;
    }
}

// `refusal` may be null. It is cleared first, so text in it afterwards belongs to this load.
int load_design(Workspace& ws, Stream& in, const char* design_path, std::string* refusal) {
    if (refusal) refusal->clear();
    Loader l(ws, in, design_path);
    return l.run(refusal);
}

}  // namespace design

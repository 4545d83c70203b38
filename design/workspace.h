// The design workspace: one QV design held in memory.  A design is a
// full-screen root box and a list of further boxes (windows), each with a
// text layer, an optional frame layer and a variable layer held in memory
// only; the variables (screen fields) of the design, some of which belong
// to local tables (the database tables the design uses); and the data
// dictionary built from those tables.
//
// The loaders (legacy_formats.h) fill a Workspace, `save_design` walks it
// and the converter empties it after every file.  A workspace can be walked
// by anyone: `root`, then `boxes` in list order; every variable in `vars`
// names its owner box.
//
// Strings are std::string; an empty string is an absent one (the files
// cannot tell them apart either).  Boxes and rows are allocated through the
// screen library's allocator, which charges them to the PC's free memory,
// so a design file cannot make the program use more memory than the
// machine has (new boxes stop at 32 KiB free; running out ends the program
// with the allocation message, as every allocation does).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "design/dictionary.h"

namespace design {

using cell = std::uint16_t;

// Fixed limits of the layout.
constexpr std::uint16_t max_root_rows = 100;  // row slots of the root's layers
constexpr std::size_t max_vars = 512;         // variables in one design
constexpr std::size_t max_active = 32;        // active indexes / relations of a local table
constexpr std::uint32_t box_memory_floor = 32u * 1024u;  // new_box needs this much free memory

// Whether the PC's largest free block holds box_memory_floor, which a new
// box needs; and a row of cells, as the allocator charges it (its
// paragraphs and one more of header).
bool memory_for_box();
bool memory_for_row(std::size_t cells);

// Frees a block of the screen library's allocator.
struct xfree_deleter {
    void operator()(void* p) const;
};

// One row of a layer: exactly `size()` cells, allocated (zero-filled)
// through the screen library's allocator, or none.
class Row {
public:
    Row() = default;
    Row(std::size_t n, cell blank);
    std::size_t size() const { return n_; }
    cell* data() { return p_.get(); }
    const cell* data() const { return p_.get(); }
    cell& operator[](std::size_t i) { return p_.get()[i]; }
    cell operator[](std::size_t i) const { return p_.get()[i]; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    std::unique_ptr<cell, xfree_deleter> p_;
    std::size_t n_ = 0;
};

// One of a box's three layers.  `rows` has one slot per row of the design
// (100 for the root); an empty slot is a row that is entirely blank.
struct layer {
    std::uint16_t attr = 0;  // attribute word (attribute << 8)
    std::uint16_t fill = 0;  // fill character in the low byte
    std::vector<Row> rows;

    cell blank() const { return static_cast<cell>((fill & 0xFF) | attr); }
    // True when every cell is the layer's blank (its fill character in its
    // attribute): the layout stores such a text row as left out.  A blank
    // in another colour is no blank row.
    bool blank_cells(const cell* cells, std::size_t n) const;
    // The same for row r of a box `width` cells wide; no row, or cells past
    // a short row, count as blank.
    bool blank_row(const Row* r, std::size_t width) const;
    // Row i becomes a fresh row of n blank cells.
    Row& new_row(std::size_t i, std::size_t n) { return rows[i] = Row(n, blank()); }
    // Frees every row; the slots stay.
    void clear_rows();
};

// The record attached to a box.
struct boxrec {
    std::string name;                // up to 8 characters
    std::array<std::string, 6> str;  // str1 .. str6
    std::uint16_t w1 = 0;
    std::uint16_t attr = 0;
};

struct box {
    std::uint16_t top = 0, left = 0, height = 0, width = 0;
    layer text_layer;
    layer frame_layer;  // meaningful only when frame_style is not 0; the root has none
    layer var_layer;    // held in memory only, never stored
    std::uint16_t frame_style = 0;
    std::uint16_t compact = 0;
    std::uint16_t box_flag = 0;
    std::unique_ptr<boxrec> rec;      // the attached record, or none
    std::array<char, 10> frame_chars{};  // TL T TR R BR B BL L, then a blank, zero-terminated
    std::array<std::string, 5> str;   // str1 .. str5 (str5 only in the current layout)

    // The record's own block (its layers' row slots), charged to the PC's
    // memory like every allocation of the converter.
    std::unique_ptr<void, xfree_deleter> block;
};

// The shape every layout and the JSON form require of a box: the
// full-screen box at most a screen of 100 rows and without a frame, any
// other box no higher than the design's screen and not at row FFFFh (the
// current layout's word for the end of its boxes: such a box would end
// the file when it is read again).  Each reader words its refusal of a
// misfit its own way.
enum class BoxMisfit { none, screen_too_high, screen_framed, box_too_high, top_is_end_mark };
BoxMisfit box_misfit(const box& b, bool is_root, std::size_t screen_rows);

// One variable (screen field).
struct var {
    std::string name;
    char type = 0;
    std::uint16_t width = 0, dec = 0;
    std::array<std::string, 10> s;      // s0 .. s9
    std::array<std::uint16_t, 4> w{};   // w1 .. w4
    std::uint16_t attr = 0;
    const box* owner = nullptr;         // the box holding it
    bool pending = false;               // owner not met yet (first-generation loader)
    std::string dad;                    // base name of its local table, or none
};

// One local table: a database table as this design uses it.
struct ltab {
    std::string name, str1, str2;
    std::uint16_t w1 = 0, w2 = 0;
    std::string str3, str4, str5;
    std::uint16_t use = 0;             // variables whose dad names it; never stored
    std::vector<std::string> idx;      // active index names, at most 32
    std::vector<std::string> rel;      // active relation names, at most 32
};

struct Workspace {
    box root;                                  // always first; 100 row slots
    std::vector<std::unique_ptr<box>> boxes;   // the boxes after the root, in list order
    std::uint16_t design_rows = 25, design_cols = 80;
    std::vector<std::unique_ptr<var>> vars;    // in load order, at most 512
    std::vector<ltab> lta;                     // the local tables
    std::unique_ptr<design::dict> dict;        // the dictionary, or none
    std::uint16_t rec_attr = 0;
    std::uint16_t var_attr = 0;
    int ftype = -1;                            // layout number of the last versioned file

    Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    const box* last_box() const { return boxes.empty() ? &root : boxes.back().get(); }
};

// Empties the root so that the next design can be loaded into it.
void reset_root(Workspace& ws);
// Everything back to start-up: no design, defaults 25 x 80, attributes 0.
void reset_workspace(Workspace& ws);
// Empties the workspace after a file: dictionary, variables and local
// tables, boxes, root, in that order.  design_rows/cols and the two
// attribute words carry over to the next file.
void empty_workspace(Workspace& ws);

// A new box of design_rows row slots, not yet linked; none (after the
// message "Not enough system memory to create any more boxes") when the
// largest free block is below 32 KiB.
std::unique_ptr<box> new_box(Workspace& ws);
box* append_box(Workspace& ws, std::unique_ptr<box> b);
// Links b right after `after` (the root or a box of the list).
box* insert_box_after(Workspace& ws, std::unique_ptr<box> b, const box* after);
// Takes b out of the list; none when it is not in the list.
std::unique_ptr<box> unlink_box(Workspace& ws, const box* b);
void free_boxes(Workspace& ws);
bool any_boxrec(const Workspace& ws);
void set_rec_attr(Workspace& ws);
void set_var_attr(Workspace& ws);

// Adds a variable; false (nothing added) when the table is full.
bool add_var(Workspace& ws, std::unique_ptr<var> v);
void free_vars(Workspace& ws);

ltab* find_ltab(Workspace& ws, const std::string& name);
ltab& add_ltab(Workspace& ws);
ltab& new_ltab(Workspace& ws, const std::string& name);
// 1 when removed; 0 with an internal-error message when t is not in lta.
int remove_ltab(Workspace& ws, const ltab* t);

}  // namespace design

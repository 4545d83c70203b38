/*
 * Creates, links and frees the parts of one design held in a Workspace. The root box is a member
 * and is reset in place, while the other boxes and the variables are owned through pointers in
 * lists; the ltab entries lie by value in lta. A box goes from new_box(), which sizes its layers
 * by design_rows, to append_box() or insert_box_after(), so design_rows must be set before boxes
 * are made. unlink_box() hands a box back to the caller.
 */
#include "design/workspace.h"

#include <algorithm>
#include <cstdint>

#include "design/base/helpers.h"
#include "design/report.h"
#include "pc/dos.h"

namespace design {

void xfree_deleter::operator()(void* p) const { xfree(p); }

// Zero cells still ask for one byte. The cells are filled afterwards because blank need not be
// zero.
Row::Row(std::size_t n, cell blank)
    : p_(static_cast<cell*>(xcalloc(n ? n * sizeof(cell) : 1))), n_(n) {
    std::fill_n(p_.get(), n, blank);
}

void layer::clear_rows() {
    // The number of rows stays the same, so row indexes remain valid.
    for (Row& r : rows) r = Row();
}

bool layer::blank_cells(const cell* cells, std::size_t n) const {
    return std::all_of(cells, cells + n, [b = blank()](cell c) { return c == b; });
}

bool layer::blank_row(const Row* r, std::size_t width) const {
    // A missing row counts as blank, and cells past the row's end are not read: width 80 on a
    // 60-cell row tests 60.
    return !r || !*r || blank_cells(r->data(), std::min(width, r->size()));
}

BoxMisfit box_misfit(const box& b, bool is_root, std::size_t screen_rows) {
    if (is_root) {
        if (b.height > max_root_rows) return BoxMisfit::screen_too_high;
        if (b.frame_style != 0) return BoxMisfit::screen_framed;
    } else if (b.height > screen_rows) {
        return BoxMisfit::box_too_high;
    } else if (b.top == 0xFFFF) {
        // FFFFh is the end marker of the layouts, so a box with this top would read back as the
        // end word.
        return BoxMisfit::top_is_end_mark;
    }
    return BoxMisfit::none;
}

Workspace::Workspace() { reset_root(*this); }

void reset_root(Workspace& ws) {
    box& r = ws.root;
    r.top = r.left = 0;
    r.frame_style = r.box_flag = 0;
    r.compact = 1;
    // Copied from the workspace, so design_rows and design_cols must be set before the call.
    r.height = ws.design_rows;
    r.width = ws.design_cols;
    r.rec.reset();
    r.frame_chars.fill(0);
    for (auto& s : r.str) s.clear();
    // clear() comes first because resize() alone would keep the old rows. The new count is
    // max_root_rows, whatever the design's height.
    r.text_layer.rows.clear();
    r.text_layer.rows.resize(max_root_rows);
    r.var_layer.rows.clear();
    r.var_layer.rows.resize(max_root_rows);
    r.frame_layer.rows.clear();  // the root has no frame layer
    r.frame_layer.attr = r.frame_layer.fill = 0;
    r.text_layer.attr = 0x0F00;
    r.text_layer.fill = 0x20;
    // Zero stands for no attribute set; a value already there survives a reset of the root.
    if (ws.var_attr == 0) ws.var_attr = 0x7000;
    r.var_layer.attr = ws.var_attr;
    r.var_layer.fill = 0;
}

void reset_workspace(Workspace& ws) {
    ws.dict.reset();
    ws.vars.clear();
    ws.lta.clear();
    ws.boxes.clear();
    ws.design_rows = 25;
    ws.design_cols = 80;
    ws.rec_attr = ws.var_attr = 0;
    ws.ftype = -1;
    // Comes last because it copies the sizes set above and turns the zero var_attr into 7000h.
    reset_root(ws);
}

// Unlike reset_workspace(), this keeps the design size, rec_attr and ftype.
void empty_workspace(Workspace& ws) {
    ws.dict.reset();  // free_dict
    free_vars(ws);
    free_boxes(ws);
    reset_root(ws);
}

bool memory_for_box() { return std::uint32_t(pc::dos_largest_block()) * 16u >= box_memory_floor; }

bool memory_for_row(std::size_t cells) {
    // Rounds up to whole paragraphs and adds one more: 160 bytes of cells give 10 + 1 = 11
    // paragraphs, or 176 bytes.
    const std::uint32_t need = std::uint32_t((cells * sizeof(cell) + 15) / 16 + 1) * 16u;
    return std::uint32_t(pc::dos_largest_block()) * 16u >= need;
}

// The caller owns the box until it is linked, and must handle null when memory is short. For a
// 25-row design the block takes 96 + 3 * (8 + 100) = 420 bytes.
std::unique_ptr<box> new_box(Workspace& ws) {
    // 2048 paragraphs of 16 bytes.
    if (!memory_for_box()) {
        alert({"Not enough system memory to create any more boxes"});
        return nullptr;
    }
    auto b = std::make_unique<box>();
    // The record and its three layers of design_rows row pointers.
    b->block.reset(xcalloc(96 + 3 * (8 + 4 * std::size_t(ws.design_rows))));
    b->text_layer.rows.resize(ws.design_rows);
    b->frame_layer.rows.resize(ws.design_rows);
    b->var_layer.rows.resize(ws.design_rows);
    return b;
}

// The returned pointer outlives growth of the list, which moves the owning pointers and not the
// boxes.
box* append_box(Workspace& ws, std::unique_ptr<box> b) {
    ws.boxes.push_back(std::move(b));
    return ws.boxes.back().get();
}

box* insert_box_after(Workspace& ws, std::unique_ptr<box> b, const box* after) {
    std::size_t pos = 0;  // after the root
    if (after != &ws.root) {
        auto it = std::find_if(ws.boxes.begin(), ws.boxes.end(),
                               [after](const auto& p) { return p.get() == after; });
        // An `after` that is not in the list puts the box at the end; the second box in the list
        // gives 1 + 1 = 2.
        pos = it == ws.boxes.end() ? ws.boxes.size() : std::size_t(it - ws.boxes.begin()) + 1;
    }
    box* raw = b.get();
    ws.boxes.insert(ws.boxes.begin() + static_cast<std::ptrdiff_t>(pos), std::move(b));
    return raw;
}

std::unique_ptr<box> unlink_box(Workspace& ws, const box* b) {
    auto it = std::find_if(ws.boxes.begin(), ws.boxes.end(),
                           [b](const auto& p) { return p.get() == b; });
    if (it == ws.boxes.end()) return nullptr;
    // Moved out before the erase, which would otherwise destroy the box.
    std::unique_ptr<box> out = std::move(*it);
    ws.boxes.erase(it);
    return out;
}

void free_boxes(Workspace& ws) {
    ws.boxes.clear();
    // The root cannot be dropped from the workspace, so its contents are released instead.
    ws.root.text_layer.clear_rows();
    ws.root.var_layer.clear_rows();
    ws.root.rec.reset();
    for (auto& s : ws.root.str) s.clear();
}

bool any_boxrec(const Workspace& ws) {
    return std::any_of(ws.boxes.begin(), ws.boxes.end(), [](const auto& b) { return b->rec != nullptr; });
}

void set_rec_attr(Workspace& ws) {
    for (auto& b : ws.boxes)
        if (b->rec) b->rec->attr = ws.rec_attr;
}

void set_var_attr(Workspace& ws) {
    for (auto& v : ws.vars) v->attr = ws.var_attr;
}

bool add_var(Workspace& ws, std::unique_ptr<var> v) {
    // On refusal v is destroyed with the parameter, so the caller must not use the variable
    // afterwards.
    if (ws.vars.size() >= max_vars) return false;
    ws.vars.push_back(std::move(v));
    return true;
}

void free_vars(Workspace& ws) {
    ws.vars.clear();
    // Each success shortens the list, so the loop ends; the clear() after it covers a refusal.
    while (!ws.lta.empty() && remove_ltab(ws, &ws.lta.front())) {
    }
    ws.lta.clear();
}

ltab* find_ltab(Workspace& ws, const std::string& name) {
    for (ltab& t : ws.lta)
        if (t.name == name) return &t;
    return nullptr;
}

// The tables lie in one block that may move, so the reference must not be kept across another
// addition.
ltab& add_ltab(Workspace& ws) {
    ws.lta.emplace_back();
    return ws.lta.back();
}

ltab& new_ltab(Workspace& ws, const std::string& name) {
    ltab& t = add_ltab(ws);
    t.name = name;
    return t;
}

int remove_ltab(Workspace& ws, const ltab* t) {
    // Addresses are compared as integers so that a pointer from outside the array can be tested
    // too.
    auto addr = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
    if (ws.lta.size() == 1) {
        if (t != ws.lta.data()) {
            alert({"Very Internal embarrassment [2]: ltn==1, lta != lt"});
            return 0;
        }
        ws.lta.clear();
        return 1;
    }
    std::uintptr_t base = addr(ws.lta.data());
    std::uintptr_t end = addr(ws.lta.data() + ws.lta.size());
    // The remainder test refuses a pointer into the middle of a table.
    if (ws.lta.empty() || addr(t) < base || addr(t) >= end || (addr(t) - base) % sizeof(ltab) != 0) {
        alert({"Very Internal embarrassment [3]: ltx >= ltn"});
        return 0;
    }
    // Later tables move down one place, so pointers to them, and t itself, no longer name the same
    // table.
    ws.lta.erase(ws.lta.begin() + static_cast<std::ptrdiff_t>((addr(t) - base) / sizeof(ltab)));
    return 1;
}

}  // namespace design

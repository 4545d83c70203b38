// The scrolling pick list.
#include "converter/screen/picklist.h"

#include <cstring>
#include <string>

#include "converter/screen/picklist_names.h"

#include "converter/screen/helpers.h"
#include "converter/screen/input.h"
#include "converter/screen/video.h"
#include "pc/console.h"
#include "pc/dos_names.h"
#include "pc/host_name_text.h"

namespace {

constexpr int prefix_max = 25;

// The list on the screen and its working state (one list at a time).
plist* cur_list = nullptr;
int per_row = 1, rows = 0, page = 0, top = 0, cells = 0;
bool fits = true;
char prefix[prefix_max + 1] = {};
int prefix_len = 0;
std::uint8_t* slots = nullptr;  // per slot: screen row, text column

// The full names of the entries (plist_full_names), and the label the
// bottom border shows now.
std::function<std::string(int)> full_names;
std::string foot_shown;

// The bottom border with `label` centred between two blanks, as the window
// draws its foot; a label longer than the border's room is cut, its last
// character shown as "»".
void draw_foot(const plist& l, const std::string& label) {
    const int inside = l.width - 2;
    std::string text = label;
    if (static_cast<int>(text.size()) > inside - 2) text = text.substr(0, static_cast<std::size_t>(inside > 3 ? inside - 3 : 0)) + '\xAF';
    gotorc(l.row + l.height - 1, l.col + 1);
    vid_attr = att_frame;
    const int n = text.empty() ? 0 : static_cast<int>(text.size()) + 2;
    const int left = (inside - n) / 2;
    for (int i = 0; i < left; ++i) vputcell(0xC4);
    if (n) {
        vputcell(' ');
        for (char c : text) vputcell(static_cast<unsigned char>(c));
        vputcell(' ');
    }
    for (int i = left + n; i < inside; ++i) vputcell(0xC4);
    vid_attr = att_normal;
}

// The full name of entry cur in the bottom border, or the list's own foot
// when it has none; drawn only when the label changes.
void show_full_name(int cur) {
    if (!full_names || !cur_list) return;
    const plist& l = *cur_list;
    const std::string full = cur >= 0 && cur < l.count ? full_names(cur) : std::string();
    const std::string label = full.empty() ? std::string(l.foot ? l.foot : "") : pc::host_name_cp437(full);
    if (label == foot_shown) return;
    draw_foot(l, label);
    foot_shown = label;
}

int slot_row(int s) { return slots[2 * s]; }
int slot_col(int s) { return slots[2 * s + 1]; }

// The cursor is hidden while the list is shown: a terminal smaller than
// the screen keeps the entry under the bar in view instead.
void point_at_bar(int cur) {
    const int s = cur - top;
    if (s >= 0 && s < page) pc::set_focus_point(slot_row(s) - 1, slot_col(s) - 1);
}

// The list area: the interior without the scroll bar's column, in the
// BIOS's 0-based coordinates.
void scroll_area(int n) {
    const plist& l = *cur_list;
    vid_attr = att_normal;
    scroll_rect(l.row, l.col, l.row + l.height - 3, l.col + l.width - 4, n);
}

// Brings in the row above (the page moves down one line).
void scroll_in_above() {
    scroll_area(-1);
    top -= per_row;
    for (int e = top; e < top + per_row && e < cur_list->count; ++e) plist_draw(e, att_normal);
}

// Brings in the row below t's row (the page moves up one line).
void scroll_in_below(int t) {
    scroll_area(1);
    top += per_row;
    for (int e = t - t % per_row; e < top + page && e < cur_list->count; ++e) plist_draw(e, att_normal);
}

// Moves the highlight from cur to t, scrolling one line when t left the page.
int step_to(int cur, int t) {
    if (t != cur) {
        plist_draw(cur, att_normal);
        if (t < top)
            scroll_in_above();
        else if (t >= top + page)
            scroll_in_below(t);
        plist_draw(t, att_high);
    }
    return t;
}

// The top of the last page.  A list that fits its page (cells <= page)
// has only the first page, so End there moves the highlight alone.
int last_top() { return cells - page > 0 ? cells - page : 0; }

// Bar cell k (0-based bar row) in an attribute byte.
void bar_cell(int k, std::uint8_t ch, std::uint8_t attr) {
    const plist& l = *cur_list;
    if (k < 0 || k >= rows) return;
    gotorc(l.row + 1 + k, l.col + l.width - 2);
    vid_attr = static_cast<std::uint16_t>(attr << 8);
    vputcell(ch);
}

}  // namespace

void plist_init(plist& list, const char* title, const char* const* items, int n, int cell, int width,
                int row, int col, int upward) {
    if (cell < 1) cell = 1;
    int pr = (width - 2) / cell;
    if (pr < 1) pr = 1;
    const int needed = (n + pr - 1) / pr;
    const int room = upward ? row - 1 : 22 - row;
    const int r = needed < room ? needed : room;
    list.height = static_cast<std::uint8_t>(r + 2);
    list.width = static_cast<std::uint8_t>(width);
    if (upward) {
        list.row = static_cast<std::uint8_t>(row + 2 - list.height);
        list.col = static_cast<std::uint8_t>(col + 2 - list.width);
    } else {
        list.row = static_cast<std::uint8_t>(row + 1);
        list.col = static_cast<std::uint8_t>(col + 1);
    }
    list.count = n;
    list.current = 0;
    list.cell = cell;
    list.items = items;
    list.title = title;
    list.foot = nullptr;
}

void plist_draw(int i, std::uint16_t attribute) {
    const plist& l = *cur_list;
    const int s = i - top;
    if (i < 0 || i >= l.count || s < 0 || s >= page) return;
    vid_attr = attribute;
    gotorc(slot_row(s), slot_col(s) - 1);
    vputc(' ');
    const char* text = l.items[i] ? l.items[i] : "";
    vputs(text);
    for (int n = static_cast<int>(std::strlen(text)); n < l.cell - 1; ++n) vputc(' ');
}

void plist_page(int i) {
    clear_window(*cur_list);
    for (int e = top; e < top + page && e < cur_list->count; ++e) plist_draw(e, att_normal);
    plist_draw(i, att_high);
}

void plist_bar(int cur) {
    const plist& l = *cur_list;
    if (l.count <= page) return;
    const long long H = 2LL * rows, count = l.count, rel = cur - top;
    const long long start = H * top / count;
    const long long len = H * (page - 1) / count;
    long long end, mark;
    if (((H * (cells - page) / count + len) & 1) != 0) {
        end = start + len;
        mark = start + H * rel / count;
    } else {
        end = start + len + 1;
        // A page of one entry has nowhere to go inside it: its part is 0.
        const long long inner = page > 1 ? count * rel / (page - 1) : 0;
        mark = start + (inner + H * rel) / count;
    }
    const std::uint8_t track = static_cast<std::uint8_t>((att_normal >> 8) & 0x0F);
    const std::uint8_t thumb = static_cast<std::uint8_t>((att_high >> 8) & 0xF0);
    const std::uint8_t both = static_cast<std::uint8_t>(thumb | track);
    constexpr std::uint8_t full = 0xDB, upper = 0xDF, lower = 0xDC, blank = 0x20;
    bool marked = false;
    int k = 0;
    for (; k < start / 2; ++k) bar_cell(k, full, track);
    if (start & 1) {
        if (mark == start) {
            bar_cell(k, upper, track);
            marked = true;
        } else {
            bar_cell(k, upper, both);
        }
        ++k;
    }
    for (; k < end / 2; ++k) bar_cell(k, blank, thumb);
    k = static_cast<int>(end / 2);
    if (end & 1) {
        if (mark == end) {
            bar_cell(k, lower, thumb);
            marked = true;
        } else {
            bar_cell(k, blank, thumb);
        }
    } else {
        if (mark == end) {
            bar_cell(k, lower, track);
            marked = true;
        } else {
            bar_cell(k, lower, both);
        }
    }
    for (++k; k < rows; ++k) bar_cell(k, full, track);
    if (!marked) bar_cell(static_cast<int>(mark / 2), (mark & 1) ? lower : upper, thumb);
    vid_attr = att_normal;
}

int plist_move(int k, int cur) {
    plist& l = *cur_list;
    const int count = l.count;
    int t = cur;
    bool movement = true;
    switch (k) {
    case key::up: case key::left:
        if (k == key::up && cur >= per_row)
            t = cur - per_row;
        else if (cur > 0)
            t = cur - 1;
        else
            t = fits ? count - 1 : cur;
        t = step_to(cur, t);
        break;
    case key::down: case key::right:
        if (k == key::down && cur + per_row < count)
            t = cur + per_row;
        else if (cur + 1 < count)
            t = cur + 1;
        else
            t = fits ? 0 : cur;
        t = step_to(cur, t);
        break;
    case key::home:
        t = 0;
        if (top != 0) {
            top = 0;
            plist_page(0);
        } else {
            step_to(cur, t);
        }
        break;
    case key::end:
        t = count - 1;
        if (top == last_top()) {
            step_to(cur, t);
        } else {
            top = last_top();
            plist_page(t);
        }
        break;
    case key::pgup:
        if (top == 0) break;
        if (top < page) {
            t = cur - top;
            top = 0;
        } else {
            t = cur - page;
            top -= page;
        }
        plist_page(t);
        break;
    case key::pgdn:
        if (top + page >= cells) break;
        if (top + 2 * page < cells) {
            t = cur + page;
            top += page;
        } else {
            t = cur + (cells - page - top);
            if (t > count - 1) t = count - 1;
            top = cells - page;
        }
        plist_page(t);
        break;
    default:
        movement = false;
        break;
    }
    if (movement) {
        plist_bar(t);
        prefix_len = 0;
        prefix[0] = '\0';
        l.current = t;
        return t;
    }

    // Type-ahead: the prefix grows by the key (a to z upper-cased) and the
    // first entry that begins with it becomes current.
    bool added = false;
    if (k == key::backspace) {
        if (prefix_len > 0) prefix[--prefix_len] = '\0';
    } else if (prefix_len < prefix_max) {
        int c = pc::ascii_upper(k);
        prefix[prefix_len++] = static_cast<char>(c);
        prefix[prefix_len] = '\0';
        added = true;
    }
    int m = -1;
    for (int i = 0; i < count; ++i) {
        if (std::strncmp(l.items[i] ? l.items[i] : "", prefix, static_cast<std::size_t>(prefix_len)) == 0) {
            m = i;
            break;
        }
    }
    if (m < 0) {
        if (added) prefix[--prefix_len] = '\0';
        beep();
        return cur;
    }
    if (m < top) {
        top = m - m % per_row;
        plist_page(m);
    } else if (m >= top + page) {
        top = m - m % per_row + per_row - page;
        plist_page(m);
    } else {
        plist_draw(cur, att_normal);
        plist_draw(m, att_high);
    }
    plist_bar(m);
    l.current = m;
    return m;
}

int pick_list(plist& list) {
    cur_list = &list;
    push_image(list);
    const std::uint16_t pos = cursor_off();
    draw_window(list);
    vid_attr = att_normal;

    per_row = (list.width - 2) / (list.cell > 0 ? list.cell : 1);
    if (per_row < 1) per_row = 1;
    rows = list.height - 2;
    if (rows < 0) rows = 0;
    page = per_row * rows;
    cells = (list.count + per_row - 1) / per_row * per_row;
    fits = list.count <= page;
    cursor_hide();

    top = 0;
    prefix_len = 0;
    prefix[0] = '\0';
    slots = static_cast<std::uint8_t*>(xalloc(static_cast<std::size_t>(page) * 2 + 1));
    for (int s = 0; s < page; ++s) {
        slots[2 * s] = static_cast<std::uint8_t>(list.row + 1 + s / per_row);
        slots[2 * s + 1] = static_cast<std::uint8_t>(list.col + 2 + (s % per_row) * list.cell);
    }
    list.current = 0;
    plist_page(0);
    plist_bar(0);
    foot_shown = list.foot ? list.foot : "";
    show_full_name(0);

    int result = -1;
    for (;;) {
        point_at_bar(list.current);
        const int k = wait_key();
        // A list without entries has nothing to choose: Enter gives up like
        // Esc, and the keys that would move or search beep.
        if (k == key::enter) {
            result = list.count > 0 ? list.current : -1;
            break;
        }
        if (k == key::esc) break;
        if (k == key::f1 || k == key::ctrl_pgdn) continue;
        if (list.count == 0) {
            beep();
            continue;
        }
        list.current = plist_move(k, list.current);
        show_full_name(list.current);
    }
    pc::set_focus_point(-1, -1);
    xfree(slots);
    slots = nullptr;
    pop_image(list);
    cursor_on(pos);
    return result;
}

plist_state plist_status() {
    plist_state s{};
    s.per_row = per_row;
    s.rows = rows;
    s.page = page;
    s.top = top;
    s.cells = cells;
    s.fits = fits;
    s.prefix_len = prefix_len;
    std::memcpy(s.prefix, prefix, sizeof s.prefix);
    return s;
}

void plist_full_names(std::function<std::string(int)> full_name) { full_names = std::move(full_name); }

void reset_picklist() {
    full_names = nullptr;
    foot_shown.clear();
    cur_list = nullptr;
    per_row = 1;
    rows = page = top = cells = 0;
    fits = true;
    prefix_len = 0;
    prefix[0] = '\0';
    if (slots) xfree(slots);
    slots = nullptr;
}

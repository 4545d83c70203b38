#include "viewer/browse.h"

#include <algorithm>
#include <cstdio>

#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "viewer/describe.h"
#include "viewer/image.h"

namespace viewer {

namespace {

// Key codes: the character, or 80h + the scan code of an extended key.
namespace key = pc::key;

constexpr std::uint16_t status_attr = 0x7000;  // black on light grey
constexpr std::uint16_t win_attr = 0x1F00;     // bright white on blue
constexpr std::uint16_t title_attr = 0x1E00;   // yellow on blue

int read_key() {
    int c = pc::dos_wait_input();
    if (c == 0) return key::extended(static_cast<std::uint8_t>(pc::dos_wait_input()));
    return c;
}

// The active page of the PC screen.
struct Screen {
    std::uint16_t* cells;
    int rows, cols;
    Screen()
        : cells(pc::video_ram(pc::video_segment()) + pc::peekw(pc::bda::seg, pc::bda::page_start) / 2),
          rows(pc::screen_rows()),
          cols(pc::screen_cols()) {}
    void put(int r, int c, std::uint16_t v) {
        if (r >= 0 && r < rows && c >= 0 && c < cols) cells[r * cols + c] = v;
    }
    // Text (code page 437) from (r, c), cut at width w.
    void text(int r, int c, const std::string& s, std::uint16_t attr, int w) {
        for (int i = 0; i < w && i < int(s.size()); ++i) put(r, c + i, static_cast<std::uint8_t>(s[std::size_t(i)]) | attr);
    }
    std::vector<std::uint16_t> save() const { return {cells, cells + rows * cols}; }
    void restore(const std::vector<std::uint16_t>& v) { std::copy(v.begin(), v.end(), cells); }
};

void set_cursor_shape(std::uint16_t cx) {
    pc::Regs r;
    r.ax = 0x0100;
    r.cx = cx;
    pc::int10(r);
}

std::string pad(const std::string& s, std::size_t w) { return s.size() >= w ? s + " " : s + std::string(w - s.size(), ' '); }

// Whether the status line stands over the screen's bottom row when the
// design leaves no row below it (key S).  The choice holds for the
// designs shown after it, until S is pressed again.
bool status_over_design = false;

class Browser {
public:
    Browser(const design::Workspace& ws, const std::string& name, const design::dict* dic)
        : ws_(ws), name_(name), dic_(dic), boxes_(box_list(ws)) {}
    // False when the user left the viewer (Ctrl-C) rather than the design.
    bool run();

private:
    void draw();
    // The status line's words after the file name.
    std::string status_words() const;
    // Top row and left column of the design at the screen's top-left
    // corner, for an image of img_rows x img_cols in view_rows x view_cols.
    void view_origin(int img_rows, int img_cols, int view_rows, int view_cols, int& off_r, int& off_c);
    int window(const std::string& title, const std::vector<std::string>& lines);
    bool step(int key);

    const design::Workspace& ws_;
    std::string name_;
    const design::dict* dic_;
    std::vector<const design::box*> boxes_;
    int shown_ = -1;  // list index of the box shown alone, -1 for the whole design
    bool quit_ = false;  // Ctrl-C: no further design is shown
    // Rows and columns the user moved the view by (Ctrl and an arrow key),
    // for a design larger than the screen; back to 0 on every step.
    int scroll_r_ = 0, scroll_c_ = 0;
};

void Browser::view_origin(int img_rows, int img_cols, int view_rows, int view_cols, int& off_r, int& off_c) {
    off_r = 0, off_c = 0;
    if (shown_ >= 0) {
        // Move the view so that the box shown lies in it, as far as it fits.
        const design::box& b = *boxes_[std::size_t(shown_)];
        if (b.top + b.height > view_rows) off_r = std::max(0, std::min<int>(b.top, img_rows - view_rows));
        if (b.left + b.width > view_cols) off_c = std::max(0, std::min<int>(b.left, img_cols - view_cols));
    }
    // The user's own moves, kept to what brings some of the design into view.
    const int max_r = std::max(0, img_rows - view_rows), max_c = std::max(0, img_cols - view_cols);
    scroll_r_ = std::clamp(off_r + scroll_r_, 0, max_r) - off_r;
    scroll_c_ = std::clamp(off_c + scroll_c_, 0, max_c) - off_c;
    off_r += scroll_r_;
    off_c += scroll_c_;
}

void Browser::draw() {
    Screen scr;
    Image img = shown_ < 0 ? compose(ws_) : compose_alone(ws_, *boxes_[std::size_t(shown_)]);
    // Below a design shorter than the screen, the status line has a row of
    // its own.  Over a design that fills the screen it stands only when
    // asked for (S), and takes the bottom row from the view, which then
    // moves as it does for a design taller than the screen.
    const bool own_row = scr.rows > img.rows;
    const bool status = scr.rows >= 2 && (own_row || status_over_design);
    const int view_rows = status ? scr.rows - 1 : scr.rows;
    int off_r, off_c;
    view_origin(img.rows, img.cols, view_rows, scr.cols, off_r, off_c);
    // A terminal marks the edges where the design goes on beyond the view;
    // its mark of the bottom edge would cover a status line there.
    pc::set_cut_edges(off_r > 0, !status && off_r + view_rows < img.rows, off_c > 0, off_c + scr.cols < img.cols);
    // A terminal smaller than the PC screen (a 25-row adapter on 24 rows)
    // keeps the status line in sight while it is shown.
    if (status) pc::set_focus(scr.rows - 1, 0, 1, scr.cols);
    else pc::set_focus(0, 0, 0, 0);
    for (int r = 0; r < view_rows; ++r)
        for (int c = 0; c < scr.cols; ++c) {
            int dr = r + off_r, dc = c + off_c;
            scr.put(r, c, dr < img.rows && dc < img.cols ? img.at(dr, dc) : 0x0720);
        }
    if (status) {
        // Which design and which box, numbered as every view of a design
        // numbers them (the root is box 0): "TYPE4.SD  box 2 of 0-2  CUSTREC".
        std::string line = " " + name_ + "  " + status_words();
        const std::string keys = "F1 keys ";
        for (int c = 0; c < scr.cols; ++c) scr.put(scr.rows - 1, c, 0x20 | status_attr);
        scr.text(scr.rows - 1, 0, line, status_attr, scr.cols);
        if (int(line.size() + keys.size()) + 2 <= scr.cols)
            scr.text(scr.rows - 1, scr.cols - int(keys.size()), keys, status_attr, int(keys.size()));
        // Where the design goes on below the view, the status line's last
        // cell carries the down triangle the terminal's mark would show.
        if (off_r + view_rows < img.rows) scr.put(scr.rows - 1, scr.cols - 1, 0x1F | status_attr);
    }
}

std::string Browser::status_words() const {
    const std::size_t n = boxes_.size();
    const std::string range = n == 1 ? "0" : "0-" + std::to_string(n - 1);
    if (shown_ < 0) return "whole design: " + std::string(n == 1 ? "box " : "boxes ") + range;
    std::string s = box_name(std::size_t(shown_)) + (n == 1 ? ", the only box" : " of " + range);
    const design::box& b = *boxes_[std::size_t(shown_)];
    if (b.rec && !b.rec->name.empty()) s += "  " + b.rec->name;
    return s;
}

// A framed list in the middle of the screen; the screen is put back when
// it closes.  Returns the key that closed it.
int Browser::window(const std::string& title, const std::vector<std::string>& lines) {
    Screen scr;
    const std::vector<std::uint16_t> under = scr.save();
    std::size_t longest = title.size() + 4;
    for (const std::string& l : lines) longest = std::max(longest, l.size());
    const int w = std::min<int>(scr.cols, int(longest) + 4);
    const int h = std::min<int>(scr.rows, std::max<int>(3, int(lines.size()) + 2));
    const int r0 = (scr.rows - h) / 2, c0 = (scr.cols - w) / 2;
    const int body = h - 2;
    int top = 0;
    const int last_top = std::max(0, int(lines.size()) - body);
    for (;;) {
        // Frame: single lines, the title in the top border.
        scr.put(r0, c0, 0xDA | win_attr);
        for (int c = 1; c < w - 1; ++c) scr.put(r0, c0 + c, 0xC4 | win_attr);
        scr.put(r0, c0 + w - 1, 0xBF | win_attr);
        if (int(title.size()) + 2 <= w - 4) scr.text(r0, c0 + 2, " " + title + " ", title_attr, w - 4);
        for (int r = 1; r < h - 1; ++r) {
            scr.put(r0 + r, c0, 0xB3 | win_attr);
            for (int c = 1; c < w - 1; ++c) scr.put(r0 + r, c0 + c, 0x20 | win_attr);
            scr.put(r0 + r, c0 + w - 1, 0xB3 | win_attr);
            std::size_t i = std::size_t(top + r - 1);
            if (i < lines.size()) scr.text(r0 + r, c0 + 2, lines[i], win_attr, w - 4);
        }
        scr.put(r0 + h - 1, c0, 0xC0 | win_attr);
        for (int c = 1; c < w - 1; ++c) scr.put(r0 + h - 1, c0 + c, 0xC4 | win_attr);
        scr.put(r0 + h - 1, c0 + w - 1, 0xD9 | win_attr);
        if (last_top > 0) {
            std::string where = " " + std::to_string(top + 1) + "-" + std::to_string(std::min<int>(top + body, int(lines.size()))) +
                                " of " + std::to_string(lines.size()) + " ";
            if (int(where.size()) <= w - 4) scr.text(r0 + h - 1, c0 + w - 2 - int(where.size()), where, win_attr, w);
        }
        int k = read_key();
        if (k == key::up) top = std::max(0, top - 1);
        else if (k == key::down) top = std::min(last_top, top + 1);
        else if (k == key::pgup) top = std::max(0, top - body);
        else if (k == key::pgdn) top = std::min(last_top, top + body);
        else if (k == key::home) top = 0;
        else if (k == key::end) top = last_top;
        else {
            scr.restore(under);
            return k;
        }
    }
}

// One key on the design; false when it leaves the design.
bool Browser::step(int key) {
    const int n = int(boxes_.size());
    int k = key;
    while (k != 0) {
        int next = 0;
        const int before = shown_;
        switch (k) {
        case key::esc: return false;
        // Ctrl-C typed on a terminal leaves as Esc does, and the designs
        // after this one are not shown.
        case key::ctrl_c:
            if (!pc::keys_from_terminal()) break;
            quit_ = true;
            return false;
        case key::right: case key::down: case key::pgdn: case key::tab: case ' ': case '+':
            shown_ = shown_ + 1 >= n ? -1 : shown_ + 1;
            break;
        case key::left: case key::up: case key::pgup: case key::shift_tab: case '-':
            shown_ = shown_ < 0 ? n - 1 : shown_ - 1;
            break;
        case key::home: shown_ = -1; break;
        case key::end: shown_ = n - 1; break;
        // Ctrl and an arrow: the view of a design that the screen cannot
        // hold moves by a row or a column (Ctrl-Up 8Dh, Ctrl-Down 91h).
        case key::ctrl_up: --scroll_r_; break;
        case key::ctrl_down: ++scroll_r_; break;
        case key::ctrl_left: --scroll_c_; break;
        case key::ctrl_right: ++scroll_c_; break;
        case 's': case 'S': status_over_design = !status_over_design; break;
        case 'v': case 'V': case key::enter: case key::f2:
            next = window(shown_ < 0 ? "Variables of the design" : "Variables of " + box_name(std::size_t(shown_)),
                          variable_lines(ws_, shown_, dic_));
            break;
        case 't': case 'T': case key::f3:
            next = window("Local tables", table_lines(ws_));
            break;
        case 'd': case 'D':
            next = window(dic_ && ws_.dict ? "Dictionary " + ws_.dict->name : "Dictionary",
                          dic_ ? dictionary_lines(*dic_) : std::vector<std::string>{"No dictionary."});
            break;
        case 'i': case 'I':
            next = window(shown_ < 0 ? name_ : box_name(std::size_t(shown_)), box_lines(ws_, shown_));
            break;
        case key::f1: case '?':
            next = window("Keys", {
                "Right Down PgDn Tab Space +   next box",
                "Left Up PgUp Shift-Tab -      previous box",
                "Home                          the whole design",
                "End                           the last box",
                "Ctrl-arrows                   move the view of a design",
                "                              larger than the screen",
                "V Enter F2                    variables",
                "T F3                          local tables",
                "D                             dictionary",
                "I                             facts about the box",
                "S                             status line over the",
                "                              design's bottom row",
                "F1 ?                          these keys",
                "Esc                           close a window / leave",
            });
            break;
        default: break;
        }
        if (shown_ != before) scroll_r_ = scroll_c_ = 0;
        draw();
        // A window closed by a key that means something on the design
        // hands that key on (V, T, I and the stepping keys).
        k = (next == key::esc || next == key::enter || next == ' ') ? 0 : next;
    }
    return true;
}

bool Browser::run() {
    set_cursor_shape(0x2000);  // no cursor while the design is shown
    draw();
    while (step(read_key())) {
    }
    pc::set_cut_edges(false, false, false, false);
    pc::set_focus(0, 0, 0, 0);
    set_cursor_shape(0x0607);
    return !quit_;
}

}  // namespace

std::vector<std::string> variable_lines(const design::Workspace& ws, int shown, const design::dict* dic) {
    std::vector<std::string> out;
    auto boxes = box_list(ws);
    std::vector<const design::var*> vars;
    if (shown >= 0 && std::size_t(shown) < boxes.size()) {
        vars = vars_of(ws, *boxes[std::size_t(shown)]);
    } else {
        for (const design::box* b : boxes)
            for (const design::var* v : vars_of(ws, *b)) vars.push_back(v);
    }
    if (vars.empty()) return {"No variables."};
    const bool with_box = shown < 0;
    out.push_back(pad("Variable", 12) + pad("Type", 5) + pad("Width", 6) + pad("Dec", 4) + pad("Table", 9) +
                  (with_box ? "Box" : ""));
    for (const design::var* v : vars) {
        VarRow r = var_row(*v, dic);
        std::string line = pad(r.name, 12) + pad(r.type, 5) + pad(r.width, 6) + pad(r.dec, 4) + pad(r.table_field(), 9);
        if (with_box)
            for (std::size_t i = 0; i < boxes.size(); ++i)
                if (boxes[i] == v->owner) line += std::to_string(i);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> table_lines(const design::Workspace& ws) {
    if (ws.lta.empty()) return {"No local tables."};
    std::vector<std::string> out;
    if (ws.dict) out.push_back("Dictionary " + ws.dict->name);
    for (const design::ltab& t : ws.lta) {
        std::size_t n = 0;
        for (const auto& v : ws.vars)
            if (v->dad == t.name) ++n;
        if (!out.empty()) out.push_back("");
        out.push_back(t.name + ": " + std::to_string(n) + (n == 1 ? " variable" : " variables"));
        out.push_back("  active indexes:   " + name_list(t.idx));
        out.push_back("  active relations: " + name_list(t.rel));
    }
    return out;
}

std::vector<std::string> box_lines(const design::Workspace& ws, int shown) {
    auto boxes = box_list(ws);
    std::vector<std::string> out;
    if (shown < 0 || std::size_t(shown) >= boxes.size()) {
        out.push_back("Screen " + std::to_string(ws.design_rows) + " x " + std::to_string(ws.design_cols));
        out.push_back(std::to_string(boxes.size()) + " boxes, " + std::to_string(ws.vars.size()) + " variables, " +
                      std::to_string(ws.lta.size()) + " local tables");
        if (ws.dict) out.push_back("Dictionary " + ws.dict->name);
        return out;
    }
    const design::box& b = *boxes[std::size_t(shown)];
    auto hex4 = [](unsigned v) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04Xh", v & 0xFFFF);
        return std::string(buf);
    };
    out.push_back(box_summary(b));
    out.push_back("text layer: attribute " + hex4(b.text_layer.attr) + ", fill " + hex4(b.text_layer.fill & 0xFF));
    if (b.frame_style != 0)
        out.push_back("frame layer: attribute " + hex4(b.frame_layer.attr) + ", style " + std::to_string(b.frame_style));
    out.push_back("flag " + std::to_string(b.box_flag));
    if (b.rec)
        out.push_back("record " + b.rec->name + ": w1 " + hex4(b.rec->w1) + ", attribute " + hex4(b.rec->attr));
    for (std::size_t i = 0; i < b.str.size(); ++i)
        if (!b.str[i].empty()) out.push_back("str" + std::to_string(i + 1) + ": " + b.str[i]);
    out.push_back(std::to_string(vars_of(ws, b).size()) + " variables");
    return out;
}

bool browse(const design::Workspace& ws, const std::string& name, const design::dict* dic) {
    Browser b(ws, name, dic);
    return b.run();
}

}  // namespace viewer

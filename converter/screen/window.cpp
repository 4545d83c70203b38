// Windows, frames, shadows and the stack of saved screen images.
#include "converter/screen/window.h"

#include <array>
#include <cstring>

#include "converter/screen/helpers.h"
#include "converter/screen/video.h"
#include "pc/console.h"
#include "pc/dos.h"

std::uint16_t att_frame = 0x0F00;
std::uint16_t att_normal = 0x0F00;
std::uint16_t att_high = 0x7000;

namespace {

constexpr std::uint16_t blank = 0x20;
constexpr std::uint16_t top_left = 0xDA, horiz = 0xC4, top_right = 0xBF, vert = 0xB3,
                        bottom_left = 0xC0, bottom_right = 0xD9;

// The image stack: room for 20 entries, of which at most 10 are ever used.
constexpr int stack_slots = 20;
constexpr int stack_limit = 10;
std::array<std::uint16_t*, stack_slots> images{};
int depth = 0;
// The window of each image, whose top one a small terminal keeps in view.
std::array<win, stack_slots> shown{};

void focus_top() {
    if (depth == 0) {
        pc::set_focus(0, 0, 0, 0);
        return;
    }
    const win& w = shown[static_cast<std::size_t>(depth - 1)];
    pc::set_focus(w.row - 1, w.col - 1, w.height, w.width);
}

unsigned offset_of(int row, int col) { return static_cast<unsigned>((row - 1) * 160 + (col - 1) * 2); }

// The cell at 1-based (row, col) in the given attribute, through vputcell.
void cell_at(std::uint16_t attr, std::uint16_t ch) {
    vid_attr = attr;
    vputcell(ch);
}

// The inside of a border row of a window wd wide: dashes, with the label
// (when there is one and it fits) centred between two blanks and the odd
// dash on the right.
void border_inside(const char* label, int wd) {
    const int n = label ? static_cast<int>(std::strlen(label)) : 0;
    const int d = wd - n - 4;
    if (label && d >= 0) {
        const int left = d / 2, right = d - left;
        for (int i = 0; i < left; ++i) vputcell(horiz);
        vputcell(blank);
        for (int i = 0; i < n; ++i) vputcell(static_cast<unsigned char>(label[i]));
        vputcell(blank);
        for (int i = 0; i < right; ++i) vputcell(horiz);
    } else {
        for (int i = 0; i < wd - 2; ++i) vputcell(horiz);
    }
}

}  // namespace

std::uint16_t shadow_attr() { return (att_normal & 0x7000) ? 0x0000 : 0x7000; }

void draw_window(const win& w) {
    const int r = w.row, c = w.col, h = w.height, wd = w.width;
    const int last = r + h - 1;
    const bool right_shadow = c + wd - 1 < 80;
    const bool bottom_shadow = last < 25;
    const std::uint16_t shadow = shadow_attr();

    // Top border, with the title centred and the odd dash on the right.
    gotorc(r, c);
    cell_at(att_frame, top_left);
    border_inside(w.title, wd);
    vputcell(top_right);

    // Interior rows from one template; the shadow cell from the second row on.
    std::uint16_t tmpl[82];
    int k = 0;
    tmpl[k++] = vert | att_frame;
    for (int i = 0; i < wd - 2 && k < 80; ++i) tmpl[k++] = blank | att_normal;
    tmpl[k++] = vert | att_frame;
    tmpl[k] = blank | shadow;
    for (int row = r + 1; row <= last - 1; ++row) {
        const bool with_shadow = right_shadow && row > r + 1;
        vram_put(tmpl, offset_of(row, c), static_cast<unsigned>(k + (with_shadow ? 1 : 0)));
    }

    // Bottom border and the shadow beside it.
    gotorc(last, c);
    cell_at(att_frame, bottom_left);
    border_inside(w.foot, wd);
    vputcell(bottom_right);
    if (right_shadow) cell_at(shadow, blank);

    // Shadow under the window, from its third column on.
    if (bottom_shadow) {
        gotorc(last + 1, c + 2);
        vid_attr = shadow;
        const int cells = right_shadow ? wd - 1 : wd - 2;
        for (int i = 0; i < cells; ++i) vputcell(blank);
    }
    vid_attr = att_normal;
}

void clear_window(const win& w) {
    std::uint16_t row_cells[80];
    const int n = w.width - 2;
    if (n <= 0) return;
    fill_cells(row_cells, static_cast<std::uint16_t>(blank | att_normal), static_cast<std::size_t>(n));
    for (int row = w.row + 1; row <= w.row + w.height - 2; ++row)
        vram_put(row_cells, offset_of(row, w.col + 1), static_cast<unsigned>(n));
}

// The rectangle is counted in video memory, 160 bytes a row, from the
// window's top-left cell: for a window that reaches column 80 the extra
// column is the first cell of the next row, and for one whose frame reaches
// row 25 the extra row lies in the video memory past the visible screen
// (the segment holds 16384 cells), which nothing else uses.  Saving and
// restoring thus always move the same cells, and restoring gives back
// exactly what was there.
void save_rect(const win& w, std::uint16_t* buf) {
    const int cols = w.width + 1;
    for (int i = 0; i <= w.height; ++i)
        vram_get(buf + i * cols, offset_of(w.row + i, w.col), static_cast<unsigned>(cols));
}

void restore_rect(const win& w, const std::uint16_t* buf) {
    const int cols = w.width + 1;
    for (int i = 0; i <= w.height; ++i)
        vram_put(buf + i * cols, offset_of(w.row + i, w.col), static_cast<unsigned>(cols));
}

void push_image(const win& w) {
    if (depth >= stack_limit) {
        vprint("\nmoreN 10 images stacked!");
        pc::dos_exit(0);
    }
    const std::size_t cells = static_cast<std::size_t>(w.height + 1) * static_cast<std::size_t>(w.width + 1);
    auto* buf = static_cast<std::uint16_t*>(xalloc(cells * 2));
    shown[static_cast<std::size_t>(depth)] = w;
    images[static_cast<std::size_t>(depth++)] = buf;
    save_rect(w, buf);
    focus_top();
}

// Popping an empty stack does nothing: every caller pops what it pushed.
void pop_image(const win& w) {
    if (depth == 0) return;
    std::uint16_t*& buf = images[static_cast<std::size_t>(--depth)];
    restore_rect(w, buf);
    xfree(buf);
    buf = nullptr;
    focus_top();
}

int image_depth() { return depth; }

void scroll_rect(int top, int left, int bottom, int right, int n) {
    const std::uint16_t ax = n >= 0 ? static_cast<std::uint16_t>(0x0600 | (n & 0xFF))
                                    : static_cast<std::uint16_t>(0x0700 | ((-n) & 0xFF));
    video_int(ax, static_cast<std::uint16_t>((top << 8) | (left & 0xFF)),
              static_cast<std::uint16_t>((bottom << 8) | (right & 0xFF)),
              static_cast<std::uint16_t>(vid_attr & 0xFF00));
}

void reset_windows() {
    while (depth > 0) {
        xfree(images[static_cast<std::size_t>(--depth)]);
        images[static_cast<std::size_t>(depth)] = nullptr;
    }
    focus_top();
    att_frame = 0x0F00;
    att_normal = 0x0F00;
    att_high = 0x7000;
}

// The emulated PC: address space, BIOS data area, video BIOS, ports and
// speaker.  One machine state, put back to power-on by `reset`.
#include "pc/machine.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "pc/console.h"
#include "pc/dos.h"
#include "pc/keyboard.h"

namespace pc {
namespace {

// 1 MiB plus the 64 KiB above it, as 16-bit words so that text video memory
// is naturally an array of cells.
constexpr std::uint32_t mem_bytes = 0x100000u + 0x10000u;
constexpr int video_cells = 16384;

struct FreeMem {
    void operator()(std::uint16_t* p) const { std::free(p); }
};

// The address space, all zeros.  calloc hands a block this large over as
// fresh zero pages of the system, so a run touches (and pays for) only the
// pages it uses instead of writing all of it at the start.
std::unique_ptr<std::uint16_t[], FreeMem> zeroed_memory() {
    auto* p = static_cast<std::uint16_t*>(std::calloc(mem_bytes / 2, sizeof(std::uint16_t)));
    if (!p) throw std::bad_alloc();
    return std::unique_ptr<std::uint16_t[], FreeMem>(p);
}

// Text video memory and what lies above it: video_ram hands out pointers
// into it (a page start of up to 64 KiB past B800h included), so it is
// written without the machine seeing where.  Words of the address space.
constexpr std::uint32_t window_from = 0xB0000u / 2;
constexpr std::uint32_t window_to = 0xD0000u / 2;

struct Machine {
    Config cfg;
    std::unique_ptr<std::uint16_t[], FreeMem> mem = zeroed_memory();
    bool powered_on = false;  // reset has run: the memory may hold more than zeros
    // The words pokeb has written since the last reset, outside which (and
    // outside the video window) the memory is still all zeros.
    std::uint32_t poked_from = mem_bytes / 2, poked_to = 0;
    std::uint8_t port61 = 0;
    std::uint8_t port42[2] = {0, 0};
    int port42_next = 0;
    std::uint8_t port43 = 0;
    std::uint8_t crt_status = 0;
    int beeps = 0;
    std::uint32_t free_mem = 0;
};

Machine& m() {
    static Machine machine;
    return machine;
}

std::uint32_t linear(std::uint16_t seg, std::uint16_t off) {
    return ((static_cast<std::uint32_t>(seg) << 4) + off) % mem_bytes;
}

std::uint16_t crtc_base() { return peekw(bda::seg, bda::crtc_port); }

int page_size_cells() {
    int cells = peekw(bda::seg, bda::page_size) / 2;
    return std::clamp(cells, 1, video_cells);
}

// First cell of display page `page` in the installed adapter's memory.
std::uint16_t* page_cells(int page) {
    std::uint16_t* base = video_ram(video_segment());
    // Page 0, the one nearly always shown, starts the memory (no divisions).
    if (page == 0) return base;
    int size = page_size_cells();
    int pages = std::max(1, video_cells / size);
    return base + (page % pages) * size;
}

int active_page() { return peekb(bda::seg, bda::active_page) & 7; }

void read_cursor(int page, int& row, int& col) {
    col = peekb(bda::seg, static_cast<std::uint16_t>(bda::cursor_pos + 2 * (page & 7)));
    row = peekb(bda::seg, static_cast<std::uint16_t>(bda::cursor_pos + 2 * (page & 7) + 1));
}

void write_cursor(int page, int row, int col) {
    pokeb(bda::seg, static_cast<std::uint16_t>(bda::cursor_pos + 2 * (page & 7)),
          static_cast<std::uint8_t>(col));
    pokeb(bda::seg, static_cast<std::uint16_t>(bda::cursor_pos + 2 * (page & 7) + 1),
          static_cast<std::uint8_t>(row));
}

bool row_blank(const std::uint16_t* cells, int cols, int row) {
    for (int c = 0; c < cols; ++c) {
        std::uint8_t ch = static_cast<std::uint8_t>(cells[row * cols + c]);
        if (ch != 0x20 && ch != 0) return false;
    }
    return true;
}

// Scrolls the window rows top..bottom, columns left..right of `page` by
// `count` lines (up when `up`), the freed lines blank in `fill`.  count 0
// or at least the window's height blanks the window.  Rows that scroll off
// the top of the whole screen are announced to the console first, so that
// headless output shows them.
void scroll(int page, bool up, int count, std::uint8_t fill, int top, int left, int bottom,
            int right) {
    const int rows = screen_rows(), cols = screen_cols();
    bottom = std::min(bottom, rows - 1);
    right = std::min(right, cols - 1);
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    if (count <= 0 || count > height) count = height;
    std::uint16_t* cells = page_cells(page);
    const bool full_width = left == 0 && right == cols - 1;
    const bool whole_screen = top == 0 && full_width && bottom == rows - 1 && count == height;
    if (page == active_page() && (whole_screen || (up && top == 0 && full_width))) {
        if (whole_screen) {
            // The whole screen is blanked: what it showed leaves it.
            int last = rows - 1;
            while (last >= 0 && row_blank(cells, cols, last)) --last;
            for (int r = 0; r <= last; ++r) row_leaving(r);
        } else {
            for (int r = 0; r < count; ++r) row_leaving(r);
        }
    }
    const std::uint16_t blank = static_cast<std::uint16_t>(0x20 | (fill << 8));
    const int width = right - left + 1;
    if (up && full_width) {
        // The window's rows lie end to end: moved up in one piece.
        std::uint16_t* first = cells + top * cols;
        const int kept = (height - count) * cols;
        std::copy_n(first + count * cols, kept, first);
        std::fill_n(first + kept, count * cols, blank);
    } else if (up) {
        for (int r = top; r <= bottom; ++r) {
            std::uint16_t* dst = cells + r * cols + left;
            if (r + count <= bottom)
                std::copy_n(cells + (r + count) * cols + left, width, dst);
            else
                std::fill_n(dst, width, blank);
        }
    } else {
        for (int r = bottom; r >= top; --r) {
            std::uint16_t* dst = cells + r * cols + left;
            if (r - count >= top)
                std::copy_n(cells + (r - count) * cols + left, width, dst);
            else
                std::fill_n(dst, width, blank);
        }
    }
}

// BIOS teletype on `page`: CR, LF, BS and BEL act, everything else is
// written in the attribute already in the cell; the screen scrolls up at the
// bottom, the new line taking the attribute of the cell the cursor was in.
void teletype_page(int page, std::uint8_t ch) {
    const int rows = screen_rows(), cols = screen_cols();
    int row, col;
    read_cursor(page, row, col);
    row = std::min(row, rows - 1);
    col = std::min(col, cols - 1);
    std::uint16_t* cells = page_cells(page);
    auto line_feed = [&] {
        if (row + 1 < rows) {
            ++row;
        } else {
            std::uint8_t fill = static_cast<std::uint8_t>(cells[row * cols + col] >> 8);
            scroll(page, true, 1, fill, 0, 0, rows - 1, cols - 1);
        }
    };
    switch (ch) {
    case '\r': col = 0; break;
    case '\n': line_feed(); break;
    case '\b': if (col > 0) --col; break;
    case 0x07: ring_bell(); break;
    default: {
        std::uint16_t& cell = cells[row * cols + col];
        cell = static_cast<std::uint16_t>((cell & 0xFF00) | ch);
        if (++col >= cols) {
            col = 0;
            line_feed();
        }
    }
    }
    write_cursor(page, row, col);
}

}  // namespace

void reset(const Config& cfg) {
    Machine& s = m();
    s.cfg = cfg;
    s.cfg.rows = std::clamp(cfg.rows, 1, 128);
    s.cfg.cols = std::clamp(cfg.cols, 1, 255);
    if (s.cfg.rows * s.cfg.cols > video_cells) s.cfg.rows = video_cells / s.cfg.cols;
    if (s.powered_on) {
        // Back to zeros where anything can have been written: the words
        // poked and the video window (its video memory refilled below).
        if (s.poked_from < s.poked_to) std::fill(s.mem.get() + s.poked_from, s.mem.get() + s.poked_to, std::uint16_t{0});
        std::fill(s.mem.get() + 0xC0000u / 2, s.mem.get() + window_to, std::uint16_t{0});
    }
    s.poked_from = mem_bytes / 2;
    s.poked_to = 0;
    s.powered_on = true;
    for (std::uint16_t seg : {std::uint16_t{0xB000}, std::uint16_t{0xB800}})
        std::fill_n(video_ram(seg), video_cells, std::uint16_t{0x0720});
    const bool mono = s.cfg.adapter == Adapter::mono;
    pokeb(bda::seg, bda::video_mode, mono ? 7 : 3);
    pokew(bda::seg, bda::columns, static_cast<std::uint16_t>(s.cfg.cols));
    pokew(bda::seg, bda::page_size, static_cast<std::uint16_t>(s.cfg.rows * s.cfg.cols * 2));
    pokew(bda::seg, bda::page_start, 0);
    pokew(bda::seg, bda::cursor_shape, mono ? 0x0B0C : 0x0607);
    pokeb(bda::seg, bda::active_page, 0);
    pokew(bda::seg, bda::crtc_port, mono ? 0x3B4 : 0x3D4);
    if (s.cfg.adapter == Adapter::ega)
        pokeb(bda::seg, bda::rows_minus_1, static_cast<std::uint8_t>(s.cfg.rows - 1));
    s.port61 = 0;
    s.port42[0] = s.port42[1] = 0;
    s.port42_next = 0;
    s.port43 = 0;
    s.crt_status = 0;
    s.beeps = 0;
    s.free_mem = s.cfg.free_memory;
}

const Config& config() { return m().cfg; }

std::uint8_t peekb(std::uint16_t seg, std::uint16_t off) {
    std::uint32_t a = linear(seg, off);
    std::uint16_t w = m().mem[a / 2];
    return static_cast<std::uint8_t>((a & 1) ? w >> 8 : w);
}

std::uint16_t peekw(std::uint16_t seg, std::uint16_t off) {
    return static_cast<std::uint16_t>(peekb(seg, off) |
                                      peekb(seg, static_cast<std::uint16_t>(off + 1)) << 8);
}

void pokeb(std::uint16_t seg, std::uint16_t off, std::uint8_t v) {
    std::uint32_t a = linear(seg, off);
    Machine& s = m();
    const std::uint32_t word = a / 2;
    if (word < window_from || word >= window_to) {
        s.poked_from = std::min(s.poked_from, word);
        s.poked_to = std::max(s.poked_to, word + 1);
    }
    std::uint16_t& w = s.mem[word];
    w = (a & 1) ? static_cast<std::uint16_t>((w & 0x00FF) | (v << 8))
                : static_cast<std::uint16_t>((w & 0xFF00) | v);
}

void pokew(std::uint16_t seg, std::uint16_t off, std::uint16_t v) {
    pokeb(seg, off, static_cast<std::uint8_t>(v));
    pokeb(seg, static_cast<std::uint16_t>(off + 1), static_cast<std::uint8_t>(v >> 8));
}

std::uint16_t* video_ram(std::uint16_t seg) {
    if (seg != 0xB000 && seg != 0xB800) return nullptr;
    return m().mem.get() + (static_cast<std::uint32_t>(seg) << 4) / 2;
}

std::uint16_t video_segment() { return m().cfg.adapter == Adapter::mono ? 0xB000 : 0xB800; }

BiosScreen bios_screen() {
    BiosScreen b;
    b.mono = peekw(bda::seg, bda::crtc_port) == 0x3B4;
    if (b.mono) {
        b.segment = 0xB000;
        b.rows = 25;
        b.cols = 80;
        return b;
    }
    b.cols = peekw(bda::seg, bda::columns);
    if (b.cols > 0) b.rows = peekw(bda::seg, bda::page_size) / (2 * b.cols);
    return b;
}

int screen_rows() {
    int cols = screen_cols();
    // The page's rows, at most the video memory's: one division, as the
    // smaller of the two sizes over the width is the smaller quotient.
    return std::max(1, std::min(peekw(bda::seg, bda::page_size) / 2, video_cells) / cols);
}

int screen_cols() { return std::clamp(static_cast<int>(peekw(bda::seg, bda::columns)), 1, 255); }

std::uint16_t screen_cell(int row, int col) {
    const int rows = screen_rows(), cols = screen_cols();
    if (row < 0 || row >= rows || col < 0 || col >= cols) return 0x0720;
    return page_cells(active_page())[row * cols + col];
}

const std::uint16_t* screen_row(int row) {
    if (row < 0 || row >= screen_rows()) return nullptr;
    return page_cells(active_page()) + row * screen_cols();
}

// ---- ports -------------------------------------------------------------------

std::uint8_t inp(std::uint16_t port) {
    Machine& s = m();
    if (port == crtc_base() + 6) {
        // Display enable and vertical retrace flip on every read, so that
        // any wait for either edge ends at once.
        s.crt_status = s.crt_status ? 0 : 0x09;
        return s.crt_status;
    }
    switch (port) {
    case 0x61: return s.port61;
    case 0x42: {
        std::uint8_t v = s.port42[s.port42_next];
        s.port42_next ^= 1;
        return v;
    }
    default: return 0xFF;
    }
}

void outp(std::uint16_t port, std::uint8_t value) {
    Machine& s = m();
    switch (port) {
    case 0x42:
        s.port42[s.port42_next] = value;
        s.port42_next ^= 1;
        break;
    case 0x43:
        s.port43 = value;
        s.port42_next = 0;
        break;
    case 0x61: {
        const bool was_on = (s.port61 & 3) == 3;
        s.port61 = value;
        if (!was_on && (value & 3) == 3) {
            ++s.beeps;
            ring_bell();
        }
        break;
    }
    default: break;
    }
}

// ---- video BIOS -----------------------------------------------------------------

namespace {
unsigned long activity_count = 0;
}

void note_activity() { ++activity_count; }
unsigned long activity() { return activity_count; }

void int10(Regs& r) {
    note_activity();
    switch (r.ah()) {
    case 0x01:
        pokew(bda::seg, bda::cursor_shape, r.cx);
        break;
    case 0x02:
        write_cursor(r.bh(), std::min<int>(r.dh(), 255), std::min<int>(r.dl(), 255));
        break;
    case 0x03: {
        int row, col;
        read_cursor(r.bh(), row, col);
        r.dx = static_cast<std::uint16_t>(row << 8 | col);
        r.cx = peekw(bda::seg, bda::cursor_shape);
        break;
    }
    case 0x06:
    case 0x07:
        scroll(active_page(), r.ah() == 0x06, r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl());
        break;
    case 0x08: {
        const int rows = screen_rows(), cols = screen_cols();
        int row, col;
        read_cursor(r.bh(), row, col);
        std::uint16_t cell = 0x0720;
        if (row < rows && col < cols) cell = page_cells(r.bh())[row * cols + col];
        r.ax = cell;
        break;
    }
    case 0x09: {
        const int rows = screen_rows(), cols = screen_cols();
        int row, col;
        read_cursor(r.bh(), row, col);
        if (row >= rows || col >= cols) break;
        std::uint16_t* cells = page_cells(r.bh());
        int at = row * cols + col;
        int n = std::min<int>(r.cx, rows * cols - at);
        std::fill_n(cells + at, n, static_cast<std::uint16_t>(r.al() | r.bl() << 8));
        break;
    }
    case 0x0E:
        teletype_page(active_page(), r.al());
        break;
    case 0x0F:
        r.ax = static_cast<std::uint16_t>(screen_cols() << 8 | peekb(bda::seg, bda::video_mode));
        r.bx = static_cast<std::uint16_t>((r.bx & 0x00FF) | active_page() << 8);
        break;
    case 0x12:
        if (r.bl() == 0x10 && m().cfg.adapter == Adapter::ega) {
            r.bx = 0x0003;  // colour mode, 256 KiB
            r.cx = 0x0009;  // no feature bits, switches: enhanced colour display
        }
        break;
    default: break;
    }
}

void set_cursor(int row, int col) {
    Regs r;
    r.ax = 0x0200;
    r.dx = static_cast<std::uint16_t>((row & 0xFF) << 8 | (col & 0xFF));
    int10(r);
}

void get_cursor(int& row, int& col) { read_cursor(active_page(), row, col); }

bool cursor_visible() { return (peekw(bda::seg, bda::cursor_shape) & 0x2000) == 0; }

void teletype(std::uint8_t ch) { teletype_page(active_page(), ch); }

void scroll_up(int rows, int cols, std::uint8_t fill_attr) {
    Regs r;
    r.ax = 0x0601;
    r.bx = static_cast<std::uint16_t>(fill_attr << 8);
    r.cx = 0;
    r.dx = static_cast<std::uint16_t>(((rows - 1) << 8) | (cols - 1));
    int10(r);
}

int beeps() { return m().beeps; }

// ---- memory budget ---------------------------------------------------------------

std::uint32_t free_memory() { return m().free_mem; }

bool reserve(std::size_t bytes) {
    if (bytes > m().free_mem) return false;
    m().free_mem -= static_cast<std::uint32_t>(bytes);
    return true;
}

void release(std::size_t bytes) {
    std::uint64_t v = static_cast<std::uint64_t>(m().free_mem) + bytes;
    m().free_mem = static_cast<std::uint32_t>(std::min<std::uint64_t>(v, 0xFFFFFFFFu));
}

void set_free_memory(std::uint32_t bytes) { m().free_mem = bytes; }

void reset_all(const Config& cfg) {
    reset(cfg);
    reset_keyboard();
    reset_dos();
}

}  // namespace pc

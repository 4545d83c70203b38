// Direct video output, cursor and speaker.
#include "converter/screen/video.h"

#include "design/base/helpers.h"
#include "pc/dos_names.h"
#include "pc/machine.h"

// Writes text as character-and-attribute cells straight into video memory, while interrupt 10h
// handles scrolling and the hardware cursor. Formatted output runs from vprint_list through vputc
// to store_cell, and all of it shares one output position and one attribute word held in globals.
// Writing moves only that software position; the hardware cursor follows when sync_cursor runs.
// video_init has to come first on a real screen, since it finds the segment, the controller port
// and whether accesses must wait for retrace.
std::uint16_t vid_seg = 0xB800;
std::uint16_t vid_attr = 0x0F00;
std::uint16_t vid_off = 0;
std::uint16_t vid_row = 1;
std::uint16_t vid_col = 1;
std::uint16_t vid_crtc = 0;
std::uint16_t vid_snow = 0;
std::uint16_t cur_big = 0;

namespace {

// Cells of video memory addressable through one segment.
constexpr unsigned vram_cells = 16384;

// The CRT status register's retrace bit: wait while a retrace is under way,
// then until the next one starts.  The waits are bounded so that a status
// register that never toggles cannot hang the program.
void wait_retrace() {
    // The status register lies six ports above the base: 3D4h gives 3DAh, 3B4h gives 3BAh.
    const std::uint16_t status = static_cast<std::uint16_t>(vid_crtc + 6);
    for (int i = 0; i < 65536 && (pc::inp(status) & 1); ++i) {}
    for (int i = 0; i < 65536 && !(pc::inp(status) & 1); ++i) {}
}

// One cell of video memory at a byte offset, snow-safe when required.
// Offsets beyond the segment's video memory are ignored (read as 0).
void store_cell(unsigned off, std::uint16_t cell) {
    std::uint16_t* ram = pc::video_ram(vid_seg);
    if (!ram || off / 2 >= vram_cells) return;
    if (vid_snow & 1) wait_retrace();
    ram[off / 2] = cell;
}

std::uint16_t load_cell(unsigned off) {
    std::uint16_t* ram = pc::video_ram(vid_seg);
    if (!ram || off / 2 >= vram_cells) return 0;
    if (vid_snow & 1) wait_retrace();
    return ram[off / 2];
}

void set_shape(std::uint16_t cx) { video_int(0x0100, cx, 0, 0); }

}  // namespace

// Touches no hardware, and its values must stay equal to the initialisers above. With vid_crtc at
// 0 the status port is unknown, so vid_snow has to be 0 too.
void reset_video() {
    vid_seg = 0xB800;
    vid_attr = 0x0F00;
    vid_off = 0;
    vid_row = 1;
    vid_col = 1;
    vid_crtc = 0;
    vid_snow = 0;
    cur_big = 0;
}

namespace {
// The allocator's message when a block cannot be had, at the screen's
// output position.
void report_overbooked(std::size_t size) {
    vprint("\nmalloc: we're sorry, but memory has been overbooked. [%u]\n"
           "Please contact your Quorvane representative for a complimentary\n"
           "round-trip ticket to any other memory in the continental U.S.",
           static_cast<unsigned long long>(size));
}
}  // namespace

void video_init() {
    on_overbooked(report_overbooked);
    vid_crtc = pc::peekw(0x0040, 0x63);
    const std::uint8_t page = pc::peekb(0x0040, 0x62);
    // The BIOS keeps two bytes per page, column before row: page 1 has its column at 52h and its
    // row at 53h.
    const std::uint8_t col = pc::peekb(0x0040, static_cast<std::uint16_t>(0x50 + 2 * page));
    const std::uint8_t row = pc::peekb(0x0040, static_cast<std::uint16_t>(0x51 + 2 * page));
    gotorc(row + 1, col + 1);
    vid_seg = pc::bios_screen().segment;
    vid_attr = 0x0F00;
    // Depends on vid_seg having just been set; a monochrome segment never turns the waits on.
    vid_snow = (vid_seg == 0xB800 && !ega_present()) ? 1 : 0;
}

int ega_present() {
    pc::Regs r;
    r.ax = 0x1200;
    r.bx = 0x0010;
    // CX is the marker: a BIOS that knows the call overwrites it, so FFFFh coming back means
    // nobody answered.
    r.cx = 0xFFFF;
    pc::int10(r);
    return r.cx != 0xFFFF ? 1 : 0;
}

std::uint16_t video_int(std::uint16_t ax, std::uint16_t cx, std::uint16_t dx, std::uint16_t bx) {
    pc::Regs r;
    r.ax = ax;
    r.cx = cx;
    r.dx = dx;
    r.bx = bx;
    pc::int10(r);
    return r.ax;
}

void cursor_big() {
    cur_big = 1;
    set_shape((vid_snow & 1) ? 0x0206 : 0x040A);
}

void cursor_small() {
    cur_big = 0;
    set_shape((vid_snow & 1) ? 0x0506 : 0x070A);
}

// Bit 5 of the start line switches the cursor off; as cur_big is kept, cursor_show can bring the
// same shape back.
void cursor_hide() { set_shape(0x3000); }

void cursor_show() {
    if (cur_big == 1)
        cursor_big();
    else
        cursor_small();
}

std::uint16_t get_pos() { return static_cast<std::uint16_t>((vid_row << 8) | (vid_col & 0xFF)); }

void set_pos(std::uint16_t pos) {
    gotorc(pos >> 8, pos & 0xFF);
    sync_cursor();
}

std::uint16_t cursor_off() {
    cursor_hide();
    return get_pos();
}

void cursor_on(std::uint16_t pos) {
    set_pos(pos);
    cursor_show();
}

void gotorc(int row, int col) {
    vid_row = static_cast<std::uint16_t>(row);
    vid_col = static_cast<std::uint16_t>(col);
    // Row 2, column 3 gives 160 + 4 = 164. Column 81 gives the same offset as column 1 of the next
    // row.
    vid_off = static_cast<std::uint16_t>((row - 1) * 160 + (col - 1) * 2);
}

void newline() {
    int row = vid_row + 1;
    if (row > 25) {
        // The text moves up instead of the position, so output carries on in row 25.
        scroll_up1();
        row = 25;
    }
    gotorc(row, 1);
}

void scroll_up1() {
    // AL is the line count, CX and DX the 0-based corners (184Fh is row 24, column 79), and the
    // attribute for the blank line goes in BH.
    video_int(0x0601, 0x0000, 0x184F, static_cast<std::uint16_t>(vid_attr & 0xFF00));
}

void clear_screen() {
    // A line count of 0 blanks the whole rectangle.
    video_int(0x0600, 0x0000, 0x184F, static_cast<std::uint16_t>(vid_attr & 0xFF00));
    vid_off = 0;
    vid_row = 1;
    vid_col = 1;
}

void vputc(int ch) {
    if (ch == '\n') {
        newline();
        return;
    }
    // Wrapping waits for the next character, so filling column 80 of row 25 does not scroll by
    // itself, and a line feed right after column 80 moves down one row, not two.
    if (vid_col > 80) newline();
    store_cell(vid_off, static_cast<std::uint16_t>((ch & 0xFF) | vid_attr));
    vid_off = static_cast<std::uint16_t>(vid_off + 2);
    ++vid_col;
}

void vputs(const char* s) {
    if (!s) return;
    for (; *s; ++s) vputc(static_cast<unsigned char>(*s));
}

void vputcell(std::uint16_t cell) {
    store_cell(vid_off, static_cast<std::uint16_t>(cell | vid_attr));
    // vid_row and vid_col now lag behind vid_off, so call gotorc before using vputc or get_pos
    // again.
    vid_off = static_cast<std::uint16_t>(vid_off + 2);
}

void sync_cursor() {
    // 4000 is 25 rows of 160 bytes, the offset reached after writing the last cell; the scroll
    // brings it back to 3840.
    if (vid_off >= 4000) newline();
    // Taken from vid_off, not vid_row and vid_col, so it is right after vputcell too, and already
    // 0-based for the BIOS: 164 gives row 1, column 2.
    const std::uint16_t row = vid_off / 160;
    const std::uint16_t col = (vid_off % 160) / 2;
    video_int(0x0200, 0, static_cast<std::uint16_t>((row << 8) | col), 0x0000);
}

void puts_at(int row, int col, const char* s) {
    gotorc(row, col);
    vputs(s);
}

namespace {
// Decimal digits of any magnitude (vprint writes sizes beyond 16 bits whole).
void put_decimal(unsigned long long u) {
    char buf[24];
    // Digits come out lowest first and are written backwards: 405 is stored as "504". The loop
    // tests at the end so that 0 still yields a digit, and 24 places hold the 20 digits of the
    // largest 64-bit value.
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    while (n) vputc(buf[--n]);
}
}  // namespace

void put_uint(std::uint16_t u) { put_decimal(u); }

void put_hex4(std::uint16_t u) {
    static const char digits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) vputc(digits[(u >> shift) & 0xF]);
}

void vprint_list(const char* fmt, std::initializer_list<fmt_arg> args) {
    auto next = args.begin();
    // Once the arguments run out this returns null without advancing. An argument of the wrong
    // kind is still consumed, printing nothing for S and counting as 0 elsewhere.
    auto take = [&]() -> const fmt_arg* { return next == args.end() ? nullptr : &*next++; };
    auto number = [](const fmt_arg* a) -> long long { return a && a->kind == fmt_arg::num ? a->n : 0; };
    for (const char* p = fmt; p && *p; ++p) {
        if (*p != '%') {
            vputc(static_cast<unsigned char>(*p));
            continue;
        }
        if (!p[1]) break;
        ++p;
        char c = *p;
        // Only the copy is folded; the default case writes *p, so "%q" prints a lower-case q.
        c = pc::ascii_upper(c);
        switch (c) {
        case 'S': {
            const fmt_arg* a = take();
            if (a && a->kind == fmt_arg::str) vputs(a->s);
            break;
        }
        case 'I': {
            long long v = number(take());
            if (v < 0) {
                vputc('-');
                v = -v;
            }
            put_decimal(static_cast<unsigned long long>(v));
            break;
        }
        case 'U': {
            long long v = number(take());
            // A negative value shows as its low 16 bits: -1 prints 65535.
            put_decimal(static_cast<unsigned long long>(v < 0 ? v & 0xFFFF : v));
            break;
        }
        case 'X': put_hex4(static_cast<std::uint16_t>(number(take()))); break;
        case 'C': vputc(static_cast<int>(number(take()) & 0xFF)); break;
        default: vputc(static_cast<unsigned char>(*p)); break;
        }
    }
    sync_cursor();
}

void vram_put(const std::uint16_t* src, unsigned dst_off, unsigned count) {
    // Offsets count bytes but src counts cells, hence the factor 2. Attributes come from src, and
    // the output position stays put.
    for (unsigned i = 0; i < count; ++i) store_cell(dst_off + 2 * i, src[i]);
}

void vram_get(std::uint16_t* dst, unsigned src_off, unsigned count) {
    for (unsigned i = 0; i < count; ++i) dst[i] = load_cell(src_off + 2 * i);
}

// The busy-wait of a tone counts duration x 110 iterations of a loop the
// compiler may not remove; nothing else times it, so on a fast host a
// tone is short (the layer rings the terminal bell for it anyway).
void tone(unsigned frequency, unsigned duration) {
    if (frequency < 21) frequency = 21;  // the divisor must fit in 16 bits
    // At the floor of 21 this is 63380, while 20 would give 66550 and overflow; 2000 gives 665.
    const unsigned divisor = 1331000u / frequency;
    // Selects channel 2 as a square wave loaded low byte first, so the next two writes must keep
    // their order.
    pc::outp(0x43, 0xB6);
    pc::outp(0x42, static_cast<std::uint8_t>(divisor & 0xFF));
    pc::outp(0x42, static_cast<std::uint8_t>(divisor >> 8));
    const std::uint8_t kept = pc::inp(0x61);
    // Bits 0 and 1 gate the timer and the speaker; the other bits of the port are kept, and the
    // saved value ends the tone.
    pc::outp(0x61, static_cast<std::uint8_t>(kept | 0x03));
    volatile std::uint32_t n = static_cast<std::uint32_t>(duration) * 110u;
    while (n != 0) n = n - 1u;
    pc::outp(0x61, kept);
}

void beep() { tone(2000, 50); }

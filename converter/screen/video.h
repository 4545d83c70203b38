// Direct video output of the converter's screen library: the adapter and
// its video memory, the output position and current attribute, the
// hardware cursor and its shapes, small formatted output, block moves of
// screen cells, and the speaker.
//
// The screen is 80 columns by 25 rows on page 0; every cell is a 16-bit
// word, character (code page 437) in the low byte, attribute in the high
// byte.  Rows and columns count from 1 in every interface of this library;
// the BIOS's 0-based coordinates appear only where interrupt 10h is called.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// ---- Video state ----------------------------------------------------------
// All 16 bits wide, set to their start values statically, by reset_video
// and again by video_init.
extern std::uint16_t vid_seg;   // B000h monochrome, B800h colour
extern std::uint16_t vid_attr;  // current attribute word (attribute << 8); start 0F00h
extern std::uint16_t vid_off;   // byte offset of the output position: (row-1)*160 + (col-1)*2
extern std::uint16_t vid_row;   // output row, 1..25
extern std::uint16_t vid_col;   // output column, 1..80; 81 after a write in column 80
extern std::uint16_t vid_crtc;  // CRT controller base port (3B4h mono, 3D4h colour)
extern std::uint16_t vid_snow;  // bit 0: wait for a horizontal retrace on every cell access
extern std::uint16_t cur_big;   // cursor shape last chosen: 1 big (insert), 0 small

// Puts the video state back to its start values (tests).
void reset_video();

// ---- Adapter and cursor ---------------------------------------------------
// Reads the BIOS data area: CRT port, output position = DOS's cursor on the
// active page, video segment, attribute 0F00h, snow avoidance on a colour
// adapter without EGA BIOS.
void video_init();
// 1 when an EGA or VGA BIOS answers interrupt 10h function 12h (BL = 10h).
int ega_present();
// Loads AX, CX, DX, BX, calls interrupt 10h and returns AX.
std::uint16_t video_int(std::uint16_t ax, std::uint16_t cx, std::uint16_t dx, std::uint16_t bx);

void cursor_big();    // insert shape: 0206h with snow avoidance, else 040Ah; cur_big = 1
void cursor_small();  // normal shape: 0506h with snow avoidance, else 070Ah; cur_big = 0
void cursor_hide();   // shape 3000h (no cursor); cur_big unchanged
void cursor_show();   // the shape cur_big names
// Output position as one word: (vid_row << 8) | (vid_col & 0FFh).
std::uint16_t get_pos();
// gotorc to the position word, then sync_cursor.
void set_pos(std::uint16_t pos);
// cursor_hide and return get_pos (windows call it on entry).
std::uint16_t cursor_off();
// set_pos(pos) and cursor_show (windows call it on exit).
void cursor_on(std::uint16_t pos);

// ---- Output at the output position -------------------------------------------
// Sets the output position; no range check, the hardware cursor stays.
void gotorc(int row, int col);
// Column 1 of the next row; below row 25 the screen scrolls up one line.
void newline();
// Whole screen up one line, the bottom line blank in vid_attr.
void scroll_up1();
// Whole screen blank in vid_attr; output position to row 1, column 1.
void clear_screen();
// One character: a line feed is newline; past column 80 newline first.
void vputc(int ch);
// A NUL-terminated string; line feeds start a new line, every other byte
// (carriage return and tab included) is written as its glyph.
void vputs(const char* s);
// Stores cell | vid_attr at vid_off and advances vid_off by 2 only (no
// column count, no wrap): border drawing.
void vputcell(std::uint16_t cell);
// Moves the hardware cursor to the output position (scrolling first when
// the position has run past the last cell).
void sync_cursor();
// gotorc then vputs.
void puts_at(int row, int col, const char* s);
// Decimal without leading zeros (0 for zero).
void put_uint(std::uint16_t u);
// Exactly four upper-case hexadecimal digits.
void put_hex4(std::uint16_t u);

// One argument of vprint / sformat: a string, a number or a character.
struct fmt_arg {
    enum Kind { str, num } kind;
    const char* s = nullptr;
    long long n = 0;
    fmt_arg(const char* v) : kind(str), s(v) {}
    fmt_arg(const std::string& v) : kind(str), s(v.c_str()) {}
    fmt_arg(char v) : kind(num), n(static_cast<unsigned char>(v)) {}
    fmt_arg(int v) : kind(num), n(v) {}
    fmt_arg(unsigned v) : kind(num), n(v) {}
    fmt_arg(long v) : kind(num), n(v) {}
    fmt_arg(unsigned long v) : kind(num), n(static_cast<long long>(v)) {}
    fmt_arg(long long v) : kind(num), n(v) {}
    fmt_arg(unsigned long long v) : kind(num), n(static_cast<long long>(v)) {}
    fmt_arg(short v) : kind(num), n(v) {}
    fmt_arg(unsigned short v) : kind(num), n(v) {}
    fmt_arg(unsigned char v) : kind(num), n(v) {}
};

// Small formatted output to the screen, then sync_cursor.  After '%' the
// next letter, in either case: S string, I signed decimal, U unsigned
// decimal, X four hex digits (low 16 bits), C character; any other
// character is written itself ("%%" writes one '%'), consuming no
// argument; a '%' at the very end stops.  Missing arguments count as 0 or
// the empty string.  Numbers are written at their full width (a size of
// more than 65535 bytes shows as it is).
void vprint_list(const char* fmt, std::initializer_list<fmt_arg> args);
template <class... A>
void vprint(const char* fmt, const A&... args) { vprint_list(fmt, {fmt_arg(args)...}); }

// ---- Direct block access --------------------------------------------------------
// count (>= 1) cells between a buffer and video memory at a byte offset in vid_seg.
void vram_put(const std::uint16_t* src, unsigned dst_off, unsigned count);
void vram_get(std::uint16_t* dst, unsigned src_off, unsigned count);

// ---- Speaker ---------------------------------------------------------------------
// Timer channel 2 at `frequency` Hz (at least 21) for duration units.
void tone(unsigned frequency, unsigned duration);
// tone(2000, 50): a refused key.
void beep();

// The emulated PC: its real-mode address space (BIOS data area and text
// video memory), the I/O ports the programs touch, the video BIOS
// (interrupt 10h) and the speaker.
//
// Everything here is one explicit, resettable machine state: `reset`
// puts the machine back to power-on with a given configuration, so that
// tests can run a program's parts several times in one process.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

// Which display adapter the machine has.
//   ega  - colour adapter with an EGA/VGA BIOS (the default)
//   cga  - colour adapter without EGA BIOS: programs turn snow avoidance on
//   mono - monochrome adapter: video memory at B000h, CRT port 3B4h
enum class Adapter { ega, cga, mono };

struct Config {
    Adapter adapter = Adapter::ega;
    int rows = 25;  // text rows the BIOS reports (page size / 2 / columns)
    int cols = 80;  // text columns the BIOS reports (0040:004A)
    // Largest free block DOS reports, in bytes (a 640 KiB machine after
    // DOS and the program are loaded).
    std::uint32_t free_memory = 560u * 1024u;
};

// Power-on: clears video memory to blanks in attribute 07h, fills the BIOS
// data area for the configured adapter and size, cursor at row 0 column 0,
// forgets beeps, port state and the memory budget.  Keyboard and DOS state
// are reset by their own `reset` functions; `pc::reset_all` does all three.
void reset(const Config& cfg = Config{});
const Config& config();

// ---- Real-mode address space (1 MiB plus the HMA) -----------------------
// Only the BIOS data area (segment 0040h) and text video memory (B000h and
// B800h, 32 KiB each) mean anything; the rest is plain zeroed memory.
std::uint8_t peekb(std::uint16_t seg, std::uint16_t off);
std::uint16_t peekw(std::uint16_t seg, std::uint16_t off);
void pokeb(std::uint16_t seg, std::uint16_t off, std::uint8_t v);
void pokew(std::uint16_t seg, std::uint16_t off, std::uint16_t v);

// Pointer to the 16-bit cells of text video memory at `seg` (B000h or
// B800h; any other segment gives nullptr).  16384 cells are addressable.
// Cell = character (code page 437) in the low byte, attribute in the high.
std::uint16_t* video_ram(std::uint16_t seg);
// The segment of the installed adapter: B000h for mono, else B800h.
std::uint16_t video_segment();
// The text screen a program finds in the BIOS data area when it starts:
// monochrome when the CRT controller is at 3B4h, with the video segment
// that goes with it.  A monochrome screen is 80 x 25; a colour one has the
// columns word and the rows of its page size, 0 where the data area gives
// none.  Each program keeps its own limits on top of these.
struct BiosScreen {
    bool mono = false;
    std::uint16_t segment = 0xB800;
    int rows = 0;
    int cols = 0;
};
BiosScreen bios_screen();
// Cell (0-based row/col) of the active page of the installed adapter.
std::uint16_t screen_cell(int row, int col);
// The screen_cols() cells of one row of the active page, or nullptr for a
// row outside the screen.
const std::uint16_t* screen_row(int row);
int screen_rows();
int screen_cols();

// BIOS data area offsets in segment 0040h that the programs read.
namespace bda {
constexpr std::uint16_t seg = 0x0040;
constexpr std::uint16_t video_mode = 0x49;    // byte: 3 colour text, 7 mono
constexpr std::uint16_t columns = 0x4A;       // word
constexpr std::uint16_t page_size = 0x4C;     // word, bytes of one page
constexpr std::uint16_t page_start = 0x4E;    // word
constexpr std::uint16_t cursor_pos = 0x50;    // 8 x (column byte, row byte)
constexpr std::uint16_t cursor_shape = 0x60;  // word: end line, start line
constexpr std::uint16_t active_page = 0x62;   // byte
constexpr std::uint16_t crtc_port = 0x63;     // word: 3D4h colour, 3B4h mono
constexpr std::uint16_t rows_minus_1 = 0x84;  // byte (EGA and later)
}  // namespace bda

// ---- I/O ports ------------------------------------------------------------
// 42h/43h timer channel 2, 61h speaker gate, 3BAh/3DAh CRT status (bit 0
// toggles on every read, so retrace waits finish at once).
std::uint8_t inp(std::uint16_t port);
void outp(std::uint16_t port, std::uint8_t value);

// ---- Video BIOS, interrupt 10h ------------------------------------------
struct Regs {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
    std::uint8_t al() const { return static_cast<std::uint8_t>(ax); }
    std::uint8_t bh() const { return static_cast<std::uint8_t>(bx >> 8); }
    std::uint8_t bl() const { return static_cast<std::uint8_t>(bx); }
    std::uint8_t ch() const { return static_cast<std::uint8_t>(cx >> 8); }
    std::uint8_t cl() const { return static_cast<std::uint8_t>(cx); }
    std::uint8_t dh() const { return static_cast<std::uint8_t>(dx >> 8); }
    std::uint8_t dl() const { return static_cast<std::uint8_t>(dx); }
};
// Services: 01h set cursor shape (CH bit 5 hides it), 02h set cursor
// position (BH page, DH row, DL column), 03h read cursor position and
// shape, 06h/07h scroll window up/down (AL lines, 0 blanks the window; BH
// fill attribute; CH,CL top left; DH,DL bottom right), 08h read character
// and attribute under the cursor (AH attribute, AL character), 09h write
// character and attribute CX times, 0Eh teletype output, 0Fh get video
// mode, 12h with BL=10h EGA information (on a CGA or mono adapter nothing
// answers and BX/CX stay as they were).  Unknown services change nothing.
void int10(Regs& r);

// The text attributes the programs write in: grey on black, and reverse.
constexpr std::uint8_t attr_normal = 0x07;
constexpr std::uint8_t attr_reverse = 0x70;

// Convenience wrappers on int10.
// Scrolls the window of `rows` x `cols` at the top left up one line (06h),
// the new bottom line blank in `fill_attr`.
void scroll_up(int rows, int cols, std::uint8_t fill_attr);
void set_cursor(int row, int col);         // 0-based, page 0
void get_cursor(int& row, int& col);       // 0-based, active page
bool cursor_visible();
void teletype(std::uint8_t ch);            // BIOS 0Eh in the current cell's attribute

// ---- Speaker ----------------------------------------------------------------
// A tone is counted (and rung as the terminal bell) each time port 61h is
// written with bits 0 and 1 set after having had them clear.  The teletype's
// BEL (07h) rings the terminal bell but is not counted.
int beeps();

// ---- Memory budget ---------------------------------------------------------
// The emulated machine's free memory.  `reserve` takes bytes from the budget
// and fails (returns false, budget unchanged) when too few are free;
// `release` gives them back.  DOS function 48h with BX=FFFFh reports
// `free_memory()` / 16 paragraphs.
std::uint32_t free_memory();
bool reserve(std::size_t bytes);
void release(std::size_t bytes);
void set_free_memory(std::uint32_t bytes);

// Work a program does besides reading keys: every video BIOS call and every
// DOS read or write counts.  The keyboard uses it to tell a program that
// polls for keys between pieces of work from one that only polls.
void note_activity();
unsigned long activity();

// Resets machine, keyboard and DOS state together.
void reset_all(const Config& cfg = Config{});

}  // namespace pc

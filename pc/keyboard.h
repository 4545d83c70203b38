// The keyboard as DOS delivers it: direct console input with and without
// waiting.  An ordinary key arrives as its character code; an extended key
// as a 0 byte and then its scan code (two reads).
//
// Keys come from one of three sources, chosen by the console (console.h):
//   - the terminal, decoded from the terminal's key sequences into PC keys
//     (Ctrl-Z suspends the program and is no key);
//   - standard input in headless mode: every byte is one DOS byte (so an
//     extended key is written as "\0" followed by the scan code); a
//     terminal there is read raw, and its Ctrl-Z suspends as well;
//   - a scripted queue filled by tests (`push_keys`).
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

// Scan codes of the extended keys the programs use.
namespace scan {
constexpr std::uint8_t f1 = 0x3B, f2 = 0x3C, f3 = 0x3D, f4 = 0x3E, f5 = 0x3F,
                       f6 = 0x40, f7 = 0x41, f8 = 0x42, f9 = 0x43, f10 = 0x44;
constexpr std::uint8_t home = 0x47, up = 0x48, pgup = 0x49, left = 0x4B,
                       right = 0x4D, end = 0x4F, down = 0x50, pgdn = 0x51,
                       ins = 0x52, del = 0x53;
constexpr std::uint8_t ctrl_left = 0x73, ctrl_right = 0x74, ctrl_end = 0x75,
                       ctrl_pgdn = 0x76, ctrl_home = 0x77, ctrl_pgup = 0x84,
                       ctrl_up = 0x8D, ctrl_down = 0x91;
constexpr std::uint8_t shift_tab = 0x0F;
}  // namespace scan

// Key codes as the programs read them (dos_read_key): an ordinary key as
// its character code, control characters included, and an extended key as
// 80h plus its scan code.
namespace key {
constexpr int extended(std::uint8_t scan_code) { return 0x80 + scan_code; }
constexpr int ctrl_a = 0x01, ctrl_c = 0x03, ctrl_d = 0x04, ctrl_e = 0x05, ctrl_f = 0x06,
              ctrl_g = 0x07, backspace = 0x08, tab = 0x09, ctrl_j = 0x0A, enter = 0x0D,
              ctrl_s = 0x13, ctrl_v = 0x16, ctrl_w = 0x17, ctrl_x = 0x18, ctrl_y = 0x19,
              esc = 0x1B;
constexpr int f1 = extended(scan::f1), f2 = extended(scan::f2), f3 = extended(scan::f3);
constexpr int home = extended(scan::home), up = extended(scan::up), pgup = extended(scan::pgup),
              left = extended(scan::left), right = extended(scan::right), end = extended(scan::end),
              down = extended(scan::down), pgdn = extended(scan::pgdn), ins = extended(scan::ins),
              del = extended(scan::del);
constexpr int ctrl_left = extended(scan::ctrl_left), ctrl_right = extended(scan::ctrl_right),
              ctrl_end = extended(scan::ctrl_end), ctrl_pgdn = extended(scan::ctrl_pgdn),
              ctrl_home = extended(scan::ctrl_home), ctrl_up = extended(scan::ctrl_up),
              ctrl_down = extended(scan::ctrl_down), shift_tab = extended(scan::shift_tab);
}  // namespace key

// DOS function 06h with DL = FFh: returns the next byte if one is ready,
// else -1 (the zero flag).  Never waits.  When the key source is exhausted
// it keeps returning -1; a program that goes on polling an exhausted source
// (a million empty polls in a row with no video BIOS call or DOS read or
// write between them) is ended as a waiting read would end it, so that it
// cannot spin for good.
int dos_direct_input();

// DOS function 07h: waits for the next byte and returns it.  When the key
// source is exhausted (end of standard input, or the end of a test's
// script), calls the input-exhausted handler, which ends the program; the
// call never returns in that case.
int dos_wait_input();

// A waiting read of one key through DOS 07h: an extended key, which DOS
// gives as a 0 and then its scan code, comes back as 128 plus the scan code.
int dos_read_key();

// The program's own exit path for exhausted input (for example its common
// exit).  It must not return; if it does, or none is set, the layer ends
// the program with `dos_exit(0)`, as it does when the handler itself waits
// for a key that cannot come.
using ExhaustedHandler = void (*)();
void on_input_exhausted(ExhaustedHandler h);

// Tests: queue keys.  `push_keys` queues the bytes as they are ("\r",
// "\x1b", ...); `push_ext` queues 0 and a scan code.  Queued keys are read
// before any other source.
void push_keys(std::string_view bytes);
void push_ext(std::uint8_t scan_code);
// Number of queued bytes not yet read.
std::size_t keys_pending();

// True when the keys are typed on a terminal (the live terminal, or a
// terminal on standard input in headless mode), where Ctrl-C is the user's
// way to leave: a program that has no Ctrl-C of its own takes it as Esc.
bool keys_from_terminal();

// Forgets queued keys and the exhausted handler; the key source goes back
// to the one the console chose.
void reset_keyboard();

}  // namespace pc

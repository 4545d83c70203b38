// How the emulated PC meets the host: on a terminal or headless.
//
// On a terminal (standard input is a terminal) the screen is shown live
// through ncurses on the terminal device: code page 437 as its Unicode
// glyphs, the attributes as colours, bright, blink and reverse; keys are
// decoded into PC keys.  The terminal is restored on every way out (normal
// end, fatal message, Ctrl-C, SIGTERM, SIGHUP, a crash), and the final
// screen's text is written to standard output after the program ends, so
// it stays in the scrollback.  With standard output redirected, standard
// output gets what it gets headless (below) while the terminal shows the
// screen, and the final screen goes there on every way out.  An unknown or
// missing TERM is driven as an xterm; TERM=dumb ends the program with a
// message.
//
// Headless (anything else): keys come from standard input byte for byte
// (a terminal there is read raw and restored at the end); what the screen
// showed goes to standard output as UTF-8 text with trailing blanks
// trimmed: each row as it scrolls off the top (or is blanked with the
// whole screen), and at the end the final screen's rows down to the last
// one that is not blank.  DOS standard output to a file or pipe is held
// (below).
//
// Held output
//   Headless with standard output no terminal, DOS standard output is held
//   back and written in blocks: a program that reports every step of its
//   work (a line per file) costs a write per block instead of one per line.
//   All that is held goes out before anything else is written to the host
//   streams, before a wait for a key, a child and the end, before the layer
//   changes or removes an existing file or directory (the host disk's
//   changes, disk.h), so that what a program said before such a step is
//   out if it dies there, and when a signal or a crash ends the program.
//   So standard output shows, on every way out but SIGKILL, the bytes it
//   showed when each line was written at once.
//
// Environment of the layer: PC_ADAPTER=ega|cga|mono picks the adapter,
// PC_MEMORY=<KiB> the free memory, PC_DRIVES maps drives (dos.h),
// PC_HEADLESS=1 forces headless mode even on a terminal.
#pragma once

#include <cstddef>
#include <string>

namespace pc {

enum class Mode { headless, terminal, harness };

// What a program asks of boot().
struct BootOptions {
    // Let the BIOS data area carry the terminal's size (for programs that
    // read it) instead of 80 x 25; only the EGA adapter takes it.
    bool rows_from_terminal = false;
    // Run headless even on a terminal, as PC_HEADLESS=1 does (for output
    // that must go out as written); the environment is left as it is, so
    // a program started through COMSPEC still gets the user's.
    bool headless = false;
    // Run the DOS file services on a disk in memory instead of the host's
    // files (disk.h: use_disk), every drive's root its root.
    bool memory_disk = false;
};

// Starts the layer for a program: reads the layer's environment, resets the
// machine, picks the mode and, on a terminal, takes the terminal over.
// Inside the test harness boot() changes nothing, so a program's main can
// run there on the machine the test set up.
// PC_MEMORY is at most max_memory_kib (KiB); a bad value is reported on
// standard error and the default kept, as is an unknown PC_ADAPTER.
void boot(const BootOptions& options = {});
inline constexpr unsigned long max_memory_kib = 65536;
Mode mode();

// Shows the screen as it is now (on a terminal).  Key reads, beeps,
// console output and the exit do this by themselves.
void present();

// Ends the layer: restores the terminal and shows the final screen, or
// writes the final screen in headless mode.  dos_exit calls it; calling it
// twice does nothing the second time.
void shutdown();

// A terminal smaller than the PC screen shows the part that holds the
// cursor (also a hidden one) and as much as fits of the window in use,
// moving as they move, with a mark on each edge where it cuts the screen.
// set_focus names that window (0-based, frame included; rows 0: none).
void set_focus(int row, int col, int rows, int cols);
// While the cursor is hidden, the spot the user works at instead (the
// entry under a list's bar); row -1: none.
void set_focus_point(int row, int col);
// A program whose screen is itself a view of something larger (sdview's
// view of a tall design) names the edges where that is cut off; the
// terminal marks them as it marks its own cuts.  Neither call changes the
// PC screen or anything written headless.
void set_cut_edges(bool top, bool bottom, bool left, bool right);

// Steps the terminal aside for a child process and back (dos_exec_comspec).
void suspend();
void resume();

// ---- used inside the layer -------------------------------------------------
// Headless: a row is leaving the screen (scrolled off or blanked).
void row_leaving(int row);
// Writes the rows that have left the screen and the held output (above),
// which still wait to be written (before a wait for a key or a child
// process).
void flush_rows_left();
// Writes the held output (above), for the host disk's changes.
void flush_held_output();
// The errno of the first write to the host's standard output that failed
// (a full disk, /dev/full), or 0.
int stdout_write_errno();
// For the test builds of the programs only (tests/crash_trigger.cpp arms
// it from PC_TEST_CRASH and PC_TEST_CRASH_SIGNAL): the program crashes
// with SIGSEGV when the terminal shows `text`, and, headless with its
// output held, raises `signal` when it writes `text` to standard output;
// so the tests see the terminal restored and no held line lost.
void arm_test_crash(std::string text, int signal);
// Raw output of the console (headless: host stdout/stderr).
void host_write(int fd, const char* data, std::size_t n);
void ring_bell();

// Headless and harness: text of one screen row as UTF-8 with trailing
// blanks trimmed.
std::string row_text(int row);
void append_row_text(std::string& out, int row);
// DOS console output (handles 1 and 2): on a terminal through the BIOS
// teletype (a lone LF as CR LF, tabs to the next multiple of 8), else the
// bytes as written.
void console_write(int fd, const char* data, std::size_t n);
// present() for keyboard polling: at most one update every 15 ms.
void present_polled();
// Harness mode: no terminal, no standard input, output captured.  It stays
// on after a Harness ends (so a test process never reads its own standard
// input) until leave_harness(), after which boot() starts as a program does.
void enter_harness();
void leave_harness();
const std::string& captured_output();
void clear_captured_output();
// Lets shutdown() run again (the harness runs several programs).
void rearm_shutdown();

}  // namespace pc

// The state of the live terminal, shared by its output and key input
// (terminal.cpp) and its signal and restore paths (terminal_signals.cpp).
// Inside the layer only.
#pragma once

#include <curses.h>
#include <signal.h>
#include <termios.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "pc/attr.h"
#include "pc/terminal.h"
#include "pc/view.h"

namespace pc::term::detail {

// How long read_key waits to tell Esc from the start of a sequence.
constexpr int escape_wait_ms = 25;
// The suspend key (Ctrl-Z) as the terminal sends it.
constexpr std::uint8_t ctrl_z = 0x1A;
// Largest PC screen kept: every cell of text video memory.
constexpr int max_cells = 16384;

// The signals that end the program (restore, then die of the signal) and
// the ones handled to keep the terminal in order.
constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE,
                                  SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int all_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGSEGV, SIGBUS,
                               SIGILL, SIGFPE, SIGABRT, SIGTSTP, SIGCONT, SIGWINCH};
constexpr int n_signals = sizeof(all_signals) / sizeof(all_signals[0]);

struct Term {
    SCREEN* screen = nullptr;
    FILE* out = nullptr;
    FILE* in = nullptr;
    int out_fd = -1;  // the terminal device: screen output, modes, size
    int in_fd = -1;   // the same device (or standard input): keys
    int final_fd = -1;  // where the signal path writes the last screen's text
    bool raw_only = false;  // raw_keys(): no screen, only the key modes
    termios shell_modes{};  // the modes before start, for the shell
    termios prog_modes{};   // ours: raw, no echo
    attr::Palette palette = attr::Palette::none;

    // What the terminal shows: the cells last passed to show() (the whole
    // PC screen, also the part a small terminal cannot show).
    std::array<std::uint16_t, max_cells> shown{};
    int shown_rows = 0, shown_cols = 0;
    bool shown_mono = false;
    bool redraw_all = true;
    int cursor_mode = -1;  // curs_set state sent last, -1 unknown
    int cursor_row = 0, cursor_col = 0;  // the cursor last asked for
    bool cursor_visible = false;
    Hint hint;  // the one last passed to show()
    // The view drawn last: origins and the terminal rows and columns that
    // show marks (-1: none).
    struct Marks {
        int top = -1, bottom = -1, left = -1, right = -1;
        bool operator==(const Marks&) const = default;
    };
    view::Span span_r, span_c;
    Marks marks;

    // Glyph of every code page 437 byte for ncurses, and as UTF-8 for the
    // signal path's final screen text.
    std::array<wchar_t, 256> glyph{};
    std::array<std::array<char, 4>, 256> utf8{};
    std::array<std::uint8_t, 256> utf8_len{};

    // Byte strings the signal path writes: leave attributes, show the
    // cursor, leave the alternate screen; enter it again after a stop.
    std::array<char, 256> leave_seq{};
    std::size_t leave_len = 0;
    std::array<char, 128> enter_seq{};
    std::size_t enter_len = 0;

    std::string input;    // bytes read from the terminal, not yet decoded
    bool input_gone = false;  // the terminal has hung up: no key can come
    int queued = -1;      // scan code of an extended key, for the next call

    struct sigaction old_actions[n_signals];
    bool saved[n_signals] = {};
    bool handled[n_signals] = {};
    std::terminate_handler old_terminate = nullptr;
};

Term& T();

// Flags shared with the signal handlers.
extern volatile std::sig_atomic_t g_active;     // the terminal is ours
extern volatile std::sig_atomic_t g_restored;   // the signal path has given it back
extern volatile std::sig_atomic_t g_resized;
extern volatile std::sig_atomic_t g_continued;
extern volatile std::sig_atomic_t g_suspended;  // a child has the terminal (suspend)

// What the terminal description of a type allows (terminal_type.cpp).
enum class TypeFit { unknown, no_screen, screen };
TypeFit type_fit(const char* name, int fd);

// Writes all of p, going on after interrupted writes; async-signal-safe.
void write_all(int fd, const char* p, std::size_t n);

// The handlers there before ncurses starts (which puts its own in place of
// default ones): they are the ones a signal goes on to and stop() restores.
void save_handlers(Term& t);
// True when our handler for `sig` is in place.
bool handles(const Term& t, int sig);
// Our handlers for the ending signals, stop, continue and resize, and for
// std::terminate.
void install_handlers(Term& t);
void remove_handlers(Term& t);

}  // namespace pc::term::detail

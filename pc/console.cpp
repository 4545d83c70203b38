// The console: where the emulated screen, keyboard and DOS console output
// meet the host (a live terminal, plain standard streams, or a test's
// captured string).
#include "pc/console.h"

#include <unistd.h>

#include <cerrno>  // program_invocation_short_name
#include <csignal>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "pc/cp437.h"
#include "pc/disk.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/terminal.h"

namespace pc {
namespace {

struct Console {
    Mode mode = Mode::headless;
    bool shut = false;
    bool atexit_set = false;
    bool last_was_cr = false;  // terminal console output: the byte before was CR
    // On a terminal with standard output redirected: standard output gets
    // what it gets headless (DOS standard output as written, the rows
    // leaving the screen, the final screen) while the terminal shows it live.
    bool transcript = false;
    term::Hint hint;  // what a small terminal keeps in view, the program's cut edges
    std::string captured;
    // Rows that have left the screen, not yet written to standard output:
    // headless, they leave in blocks, and before anything else the program
    // writes, any wait for a key, a child and the end (a run killed by a
    // signal while working leaves the rows of its last block unwritten, as
    // a buffered standard output does).
    std::string rows_out;
    // Headless with standard output no terminal: DOS standard output is
    // held (Held below; console.h says when it goes out).
    bool hold = false;
    std::chrono::steady_clock::time_point last_present{};
    // Armed by the test builds of the programs only (arm_test_crash).
    std::string crash_on;
    int crash_signal = SIGSEGV;
};

Console& con() {
    static Console c;
    return c;
}

// The errno of the first write to standard output that failed, or 0.
volatile std::sig_atomic_t stdout_errno = 0;

void note_stdout_failure(int fd, int e) {
    if (fd == 1 && stdout_errno == 0) stdout_errno = e ? e : EIO;
}

// The last byte written to standard output, or -1 before the first: a
// headless run ends its output with a line feed (shutdown).
volatile std::sig_atomic_t stdout_last = -1;

void write_all(int fd, const char* data, std::size_t n) {
    if (fd == 1 && n > 0) stdout_last = static_cast<unsigned char>(data[n - 1]);
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w <= 0) {
            if (w < 0 && errno == EINTR) continue;
            note_stdout_failure(fd, w < 0 ? errno : 0);
            return;  // the host stream is gone; nothing better to do with the text
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
}

// The held output (console.h: "Held output" says what is held and when it
// goes out).  A fixed buffer, so that a signal handler may write it: `len`
// bytes held, of them `out` already written by a flush under way.
struct Held {
    static constexpr std::size_t cap = 1 << 14;
    char bytes[cap];
    volatile std::sig_atomic_t len = 0;
    volatile std::sig_atomic_t out = 0;
};

Held held;

// Writes what is held from `out` on, counting it in `out` as it goes (a
// signal handler that comes in between writes only the rest), and empties
// the buffer.  Only async-signal-safe calls: the handler uses it too.
void flush_held() {
    if (held.len == 0) return;
    stdout_last = static_cast<unsigned char>(held.bytes[held.len - 1]);
    while (held.out < held.len) {
        ssize_t w = ::write(1, held.bytes + held.out, static_cast<std::size_t>(held.len - held.out));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            note_stdout_failure(1, w < 0 ? errno : 0);
            break;  // the host stream is gone
        }
        held.out = held.out + static_cast<std::sig_atomic_t>(w);
    }
    held.len = 0;
    held.out = 0;
}

void hold_bytes(const char* data, std::size_t n) {
    if (n > Held::cap - static_cast<std::size_t>(held.len)) flush_held();
    if (n >= Held::cap) {
        write_all(1, data, n);
        return;
    }
    std::memcpy(held.bytes + held.len, data, n);
    std::atomic_signal_fence(std::memory_order_seq_cst);  // the bytes are there before they count
    held.len = held.len + static_cast<std::sig_atomic_t>(n);
}

// The signals whose handler writes what is held: those that end a program
// by default, and the crashes.
constexpr int held_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int held_signal_count = sizeof held_signals / sizeof held_signals[0];
struct sigaction held_old[held_signal_count];

// Writes what is held (only async-signal-safe calls), then lets the handler
// that was there before have the signal: raised again, or for a fault met
// again when the faulting instruction runs once more.
void on_held_signal(int sig, siginfo_t* info, void*) {
    const int saved_errno = errno;
    flush_held();
    for (int i = 0; i < held_signal_count; ++i)
        if (held_signals[i] == sig) ::sigaction(sig, &held_old[i], nullptr);
    const bool fault = (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) && info && info->si_code > 0;
    if (!fault) ::raise(sig);  // sent (kill, raise, abort), not a fault
    errno = saved_errno;
}

// Once for the process; a signal the caller chose to ignore stays ignored.
void install_held_handlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int i = 0; i < held_signal_count; ++i) {
        if (::sigaction(held_signals[i], nullptr, &held_old[i]) != 0) continue;
        if ((held_old[i].sa_flags & SA_SIGINFO) == 0 && held_old[i].sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sigemptyset(&sa.sa_mask);
        sa.sa_sigaction = on_held_signal;
        sa.sa_flags = SA_RESTART | SA_SIGINFO;
        ::sigaction(held_signals[i], &sa, nullptr);
    }
}

int last_nonblank_row() {
    int last = screen_rows() - 1;
    while (last >= 0 && row_text(last).empty()) --last;
    return last;
}

// The final screen as text, down to its last row that is not blank.
std::string final_screen() {
    std::string out;
    int last = last_nonblank_row();
    for (int r = 0; r <= last; ++r) {
        out += row_text(r);
        out += '\n';
    }
    return out;
}

// Rows that left the screen are written in blocks of about this size.
constexpr std::size_t rows_block = 1 << 16;

void at_exit_handler() { shutdown(); }

bool env_flag(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::string_view(v) != "0";
}

void show_screen() {
    int row, col;
    get_cursor(row, col);
    const std::uint16_t* cells = video_ram(video_segment()) +
                                 peekb(bda::seg, bda::active_page) % 8 *
                                     (peekw(bda::seg, bda::page_size) / 2);
    term::show(cells, screen_rows(), screen_cols(), config().adapter == Adapter::mono, row, col,
               cursor_visible(), con().hint);
}

}  // namespace

void boot(const BootOptions& options) {
    Console& c = con();
    // Inside the test harness the test has set the machine up already.
    if (c.mode == Mode::harness) return;
    Config cfg;
    if (const char* a = std::getenv("PC_ADAPTER"); a && *a) {
        std::string_view v(a);
        if (v == "mono") cfg.adapter = Adapter::mono;
        else if (v == "cga") cfg.adapter = Adapter::cga;
        else if (v == "ega") cfg.adapter = Adapter::ega;
        else std::fprintf(stderr, "PC_ADAPTER=%s not known (ega, cga or mono); using ega\n", a);
    }
    if (const char* mem = std::getenv("PC_MEMORY"); mem && *mem) {
        char* end = nullptr;
        errno = 0;
        unsigned long kib = std::strtoul(mem, &end, 10);
        // Up to 1024 KiB is what a real-mode PC can have.  More (up to
        // max_memory_kib) is a budget no DOS machine had: DOS still reports
        // at most FFFFh paragraphs as its largest block, but a program can
        // hold more at once, e.g. the names of a folder of 100,000 designs.
        if (errno == 0 && end && *end == '\0' && kib <= max_memory_kib)
            cfg.free_memory = static_cast<std::uint32_t>(kib * 1024u);
        else
            std::fprintf(stderr, "PC_MEMORY=%s is not a size in KiB; using %u KiB\n", mem,
                         static_cast<unsigned>(cfg.free_memory / 1024));
    }
    setup_drives(std::getenv("PC_DRIVES"));
    use_disk(options.memory_disk ? DiskSide::memory : DiskSide::host);

    c.mode = Mode::headless;
    c.hint = term::Hint{};
    c.shut = false;
    c.last_was_cr = false;
    c.captured.clear();
    c.transcript = false;
    // Keys typed on a terminal take the terminal over, also with standard
    // output redirected: the screen is then on the terminal device and the
    // transcript goes to standard output.
    term::Start how = term::Start::none;
    if (!options.headless && !env_flag("PC_HEADLESS") && ::isatty(0)) how = term::start(1);
    if (how == term::Start::unfit) {
        const char* type = std::getenv("TERM");
        std::fprintf(stderr,
                     "%s: the terminal (TERM=%s) cannot show the PC screen; to run without it, "
                     "set PC_HEADLESS=1 and give the keys on standard input\n",
                     program_invocation_short_name, type ? type : "");
        std::exit(1);
    }
    if (how == term::Start::terminal || how == term::Start::builtin) {
        c.mode = Mode::terminal;
        c.transcript = !::isatty(1);
        // Only an EGA or VGA has text modes of other sizes than 80 x 25.
        if (options.rows_from_terminal && cfg.adapter == Adapter::ega) {
            cfg.rows = term::rows();
            cfg.cols = term::cols();
        }
    }
    reset_all(cfg);
    if (!c.atexit_set) {
        std::atexit(at_exit_handler);
        c.atexit_set = true;
    }
    c.hold = c.mode == Mode::headless && !::isatty(1);
    if (c.hold) install_held_handlers();
    if (c.mode == Mode::terminal) present();
}

Mode mode() { return con().mode; }

void set_focus(int row, int col, int rows, int cols) {
    term::Hint& h = con().hint;
    h.focus_row = row;
    h.focus_col = col;
    h.focus_rows = rows > 0 && cols > 0 ? rows : 0;
    h.focus_cols = rows > 0 && cols > 0 ? cols : 0;
}

void set_focus_point(int row, int col) {
    term::Hint& h = con().hint;
    h.point_row = row;
    h.point_col = col;
}

void set_cut_edges(bool top, bool bottom, bool left, bool right) {
    term::Hint& h = con().hint;
    h.cut_top = top;
    h.cut_bottom = bottom;
    h.cut_left = left;
    h.cut_right = right;
}

void present() {
    Console& c = con();
    if (c.mode != Mode::terminal || c.shut) return;
    c.last_present = std::chrono::steady_clock::now();
    show_screen();
    if (!c.crash_on.empty())
        for (int r = 0; r < screen_rows(); ++r)
            if (row_text(r).find(c.crash_on) != std::string::npos) std::raise(SIGSEGV);
}

void present_polled() {
    Console& c = con();
    if (c.mode != Mode::terminal) return;
    if (std::chrono::steady_clock::now() - c.last_present < std::chrono::milliseconds(15)) return;
    present();
}

void shutdown() {
    Console& c = con();
    if (c.shut) return;
    c.shut = true;
    switch (c.mode) {
    case Mode::terminal: {
        show_screen();
        term::stop();
        std::fflush(stdout);
        flush_rows_left();
        std::string text = final_screen();
        write_all(1, text.data(), text.size());
        break;
    }
    case Mode::headless: {
        term::stop();  // keys read raw from a terminal
        std::fflush(stdout);
        flush_rows_left();
        std::string text = final_screen();
        write_all(1, text.data(), text.size());
        // Output that ends inside a line (console output that had no line
        // end after its last words, and an empty final screen) is ended,
        // as text on a host stream is.
        if (stdout_last >= 0 && stdout_last != '\n') write_all(1, "\n", 1);
        break;
    }
    case Mode::harness: c.captured += final_screen(); break;
    }
}

void suspend() {
    if (con().mode != Mode::terminal) return;
    present();
    term::suspend();
}

void resume() {
    if (con().mode != Mode::terminal) return;
    term::resume();
    present();
}

void row_leaving(int row) {
    Console& c = con();
    if (c.mode == Mode::terminal && !c.transcript) return;
    flush_held();  // what the program wrote before the row left
    std::string& out = c.mode == Mode::harness ? c.captured : c.rows_out;
    append_row_text(out, row);
    out += '\n';
    // The transcript of a terminal run leaves a row at a time: a signal
    // that ends the run writes the final screen after it, and every row
    // before that screen must already be there.
    if (c.mode == Mode::terminal || c.rows_out.size() >= rows_block) flush_rows_left();
}

// At most one of the two waits at a time: a row leaving writes what is
// held, and held output writes the rows first.
void flush_rows_left() {
    Console& c = con();
    flush_held();
    if (c.rows_out.empty()) return;
    std::fflush(stdout);
    write_all(1, c.rows_out.data(), c.rows_out.size());
    c.rows_out.clear();
}

void flush_held_output() { flush_held(); }

int stdout_write_errno() { return stdout_errno; }

void host_write(int fd, const char* data, std::size_t n) {
    Console& c = con();
    if (c.mode == Mode::harness) {
        c.captured.append(data, n);
        return;
    }
    // After the end (shutdown) nothing is held: no flush would follow.
    if (fd == 1 && c.hold && !c.shut) {
        if (!c.rows_out.empty()) flush_rows_left();
        hold_bytes(data, n);
        // Headless, the text is looked for in what the program writes.
        if (!c.crash_on.empty() && std::string_view(data, n).find(c.crash_on) != std::string_view::npos)
            std::raise(c.crash_signal);
        return;
    }
    flush_rows_left();
    std::fflush(fd == 2 ? stderr : stdout);
    write_all(fd, data, n);
}

void console_write(int fd, const char* data, std::size_t n) {
    Console& c = con();
    if (c.mode != Mode::terminal || (c.transcript && fd == 1)) {
        host_write(fd, data, n);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t ch = static_cast<std::uint8_t>(data[i]);
        if (ch == '\n' && !c.last_was_cr) teletype('\r');
        if (ch == '\t') {
            int row, col;
            get_cursor(row, col);
            do {
                teletype(' ');
                ++col;
            } while (col % 8 != 0 && col < screen_cols());
        } else {
            teletype(ch);
        }
        c.last_was_cr = ch == '\r';
    }
    // A program that prints progress while it works shows it as it goes.
    present_polled();
}

void ring_bell() {
    if (con().mode != Mode::terminal) return;
    present();
    term::bell();
}

void append_row_text(std::string& out, int row) {
    const std::uint16_t* cells = screen_row(row);
    if (!cells) return;
    int end = screen_cols();
    while (end > 0) {
        std::uint8_t ch = static_cast<std::uint8_t>(cells[end - 1]);
        if (ch != 0x20 && ch != 0) break;
        --end;
    }
    // At most 255 cells of at most 3 bytes each.
    char text[255 * 3];
    // A row of printable ASCII alone (most rows) is its bytes as they are:
    // copied as they are looked at.
    unsigned other = 0;  // not 0 when some cell holds another byte
    for (int col = 0; col < end; ++col) {
        const auto ch = static_cast<unsigned>(cells[col] & 0xFF);
        other |= (ch - 0x20u) > 0x5Eu;
        text[col] = static_cast<char>(ch);
    }
    if (other == 0) {
        out.append(text, static_cast<std::size_t>(end));
        return;
    }
    std::size_t n = 0;
    for (int col = 0; col < end; ++col) {
        auto ch = static_cast<std::uint8_t>(cells[col]);
        // Printable ASCII is the same in UTF-8.
        if (ch >= 0x20 && ch < 0x7F) {
            text[n++] = static_cast<char>(ch);
        } else {
            std::string_view u = cp437_utf8(ch);
            u.copy(text + n, u.size());
            n += u.size();
        }
    }
    out.append(text, n);
}

std::string row_text(int row) {
    std::string out;
    append_row_text(out, row);
    return out;
}

void enter_harness() {
    Console& c = con();
    c.mode = Mode::harness;
    c.shut = false;
    c.last_was_cr = false;
    c.captured.clear();
}

void leave_harness() {
    Console& c = con();
    c.mode = Mode::headless;
    c.captured.clear();
}

const std::string& captured_output() { return con().captured; }
void clear_captured_output() { con().captured.clear(); }
void rearm_shutdown() { con().shut = false; }

void arm_test_crash(std::string text, int signal) {
    Console& c = con();
    c.crash_on = std::move(text);
    c.crash_signal = signal > 0 ? signal : SIGSEGV;
}

}  // namespace pc

// DOS console input (functions 06h and 07h) from the test queue, the
// terminal or standard input.
#include "pc/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

#include "pc/console.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/terminal.h"

namespace pc {
namespace {

// A program that only ever polls would spin for good once its keys are
// gone; after this many empty polls of an exhausted source in a row, with
// no other work (video BIOS, DOS reads and writes) done between them, the
// layer takes the exhausted path as a waiting read would.  A program that
// polls between lines of a long listing is never cut short.
constexpr long exhausted_polls_limit = 1'000'000;

struct Keyboard {
    std::deque<std::uint8_t> queue;
    ExhaustedHandler handler = nullptr;
    bool stdin_eof = false;
    long empty_polls = 0;
    unsigned long activity_seen = 0;  // activity() at the last empty poll
    bool in_handler = false;  // the exhausted-input handler is running
    bool raw_checked = false;  // standard input was looked at for a terminal
};

Keyboard& kb() {
    static Keyboard k;
    return k;
}

int pop_queue() {
    Keyboard& k = kb();
    if (k.queue.empty()) return -1;
    int v = k.queue.front();
    k.queue.pop_front();
    return v;
}

[[noreturn]] void exhausted() {
    Keyboard& k = kb();
    // A handler that itself waits for a key (a last "press a key") comes
    // back here: the program ends at once instead of recursing for good.
    if (k.handler && !k.in_handler) {
        struct Running {
            Running() { kb().in_handler = true; }
            ~Running() { kb().in_handler = false; }
        } running;
        k.handler();
    }
    dos_exit(0);
}

int read_stdin_byte(bool wait);

// One byte of standard input, waiting or not; -1 when none (or at its end).
// A terminal there is read raw; its Ctrl-Z suspends instead of being a key.
int read_stdin(bool wait) {
    Keyboard& k = kb();
    if (k.stdin_eof) return -1;
    if (!k.raw_checked) {
        k.raw_checked = true;
        term::raw_keys(0);
    }
    for (;;) {
        int c = read_stdin_byte(wait);
        if (c != 0x1A || !term::raw_keys_on()) return c;
        term::stop_self();
    }
}

int read_stdin_byte(bool wait) {
    Keyboard& k = kb();
    // Whoever gives the keys sees all the program has shown before it waits.
    if (wait) flush_rows_left();
    if (!wait) {
        pollfd p{0, POLLIN, 0};
        int n = ::poll(&p, 1, 0);
        if (n <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return -1;
    }
    for (;;) {
        unsigned char c;
        ssize_t n = ::read(0, &c, 1);
        if (n == 1) return c;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Standard input left non-blocking by whoever started us: a
            // waiting read waits for the byte rather than taking "not yet"
            // for the end of the input.
            if (!wait) return -1;
            pollfd p{0, POLLIN, 0};
            ::poll(&p, 1, -1);
            continue;
        }
        k.stdin_eof = true;
        return -1;
    }
}

}  // namespace

int dos_direct_input() {
    Keyboard& k = kb();
    int v = pop_queue();
    if (v >= 0) {
        k.empty_polls = 0;
        return v;
    }
    bool source_gone = false;
    switch (mode()) {
    case Mode::harness: source_gone = true; break;
    case Mode::headless:
        v = read_stdin(false);
        source_gone = v < 0 && k.stdin_eof;
        break;
    case Mode::terminal:
        present_polled();
        v = term::read_key(false);
        source_gone = v < 0 && term::input_gone();  // hung up under nohup
        break;
    }
    if (v >= 0) {
        k.empty_polls = 0;
        return v;
    }
    if (activity() != k.activity_seen) {
        k.activity_seen = activity();
        k.empty_polls = 0;
    }
    if (source_gone && ++k.empty_polls >= exhausted_polls_limit) {
        k.empty_polls = 0;  // a program that goes on in a test starts afresh
        exhausted();
    }
    return -1;
}

int dos_wait_input() {
    int v = pop_queue();
    if (v >= 0) return v;
    switch (mode()) {
    case Mode::harness: break;
    case Mode::headless: v = read_stdin(true); break;
    case Mode::terminal:
        present();
        v = term::read_key(true);
        break;
    }
    if (v >= 0) return v;
    exhausted();
}

int dos_read_key() {
    int c = dos_wait_input();
    return c == 0 ? 128 + dos_wait_input() : c;
}

void on_input_exhausted(ExhaustedHandler h) { kb().handler = h; }

void push_keys(std::string_view bytes) {
    for (char c : bytes) kb().queue.push_back(static_cast<std::uint8_t>(c));
}

void push_ext(std::uint8_t scan_code) {
    kb().queue.push_back(0);
    kb().queue.push_back(scan_code);
}

std::size_t keys_pending() { return kb().queue.size(); }

bool keys_from_terminal() { return mode() == Mode::terminal || term::raw_keys_on(); }

void reset_keyboard() {
    Keyboard& k = kb();
    k.queue.clear();
    k.handler = nullptr;
    k.empty_polls = 0;
    k.in_handler = false;
}

}  // namespace pc

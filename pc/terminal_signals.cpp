// The signal and restore paths of the live terminal.
//
// Signal handlers do only what is async-signal-safe: restoring the saved
// terminal modes (tcsetattr), writing prepared byte strings and setting
// flags.  Everything ncurses does happens in show() and read_key().  A
// signal that ends the program writes the last screen shown as text after
// the restore, as the console does on a normal end, then goes on to the
// handler that was there before (normally the default: the exit status
// tells the signal).  Signals ignored at start (nohup) stay ignored; while
// a child runs (suspend), Ctrl-C and Ctrl-\ are left to the child.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "pc/terminal_state.h"

namespace pc::term::detail {

Term& T() {
    static Term t;
    return t;
}

volatile std::sig_atomic_t g_active = 0;
volatile std::sig_atomic_t g_restored = 0;
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_continued = 0;
volatile std::sig_atomic_t g_suspended = 0;

void write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

namespace {

// The final screen as text, rows with trailing blanks trimmed, down to the
// last row that is not blank; only async-signal-safe calls.
void write_final_screen(const Term& t) {
    int last = -1;
    for (int r = 0; r < t.shown_rows; ++r)
        for (int c = 0; c < t.shown_cols; ++c) {
            auto ch = static_cast<std::uint8_t>(t.shown[static_cast<std::size_t>(r * t.shown_cols + c)]);
            if (ch != ' ' && ch != 0) last = r;
        }
    char line[4 * 256 + 2];
    for (int r = 0; r <= last; ++r) {
        std::size_t n = 0, keep = 0;
        for (int c = 0; c < t.shown_cols && c < 256; ++c) {
            auto ch = static_cast<std::uint8_t>(t.shown[static_cast<std::size_t>(r * t.shown_cols + c)]);
            std::memcpy(line + n, t.utf8[ch].data(), t.utf8_len[ch]);
            n += t.utf8_len[ch];
            if (ch != ' ' && ch != 0) keep = n;
        }
        line[keep] = '\n';
        write_all(t.final_fd, line, keep + 1);
    }
}

// Gives the terminal back from a signal handler or std::terminate: the
// modes saved at start, the cursor, the normal screen, no pending input,
// and the final screen's text (the console does that on a normal end).
void restore_from_signal() {
    if (!g_active || g_restored) return;
    g_restored = 1;
    Term& t = T();
    if (g_suspended) return;  // a child has the terminal in its normal modes
    write_all(t.out_fd, t.leave_seq.data(), t.leave_len);
    ::tcsetattr(t.out_fd, TCSANOW, &t.shell_modes);  // never wait inside a handler
    ::tcflush(t.in_fd, TCIFLUSH);
    write_final_screen(t);
}

int signal_index(int sig) {
    for (int i = 0; i < n_signals; ++i)
        if (all_signals[i] == sig) return i;
    return -1;
}

void on_ending_signal(int sig) {
    int saved_errno = errno;
    // While a child runs, Ctrl-C and Ctrl-\ are the child's business: it
    // gets them too (the handler is not inherited across exec) and we go on
    // when it ends, as a shell does while it waits.
    if (g_suspended && g_active && (sig == SIGINT || sig == SIGQUIT)) return;
    restore_from_signal();
    // Die of the signal as if we had not been here: the handler that was
    // there before (normally the default action) gets it.
    int i = signal_index(sig);
    if (i >= 0) ::sigaction(sig, &T().old_actions[i], nullptr);
    else ::signal(sig, SIG_DFL);
    ::raise(sig);
    errno = saved_errno;
}

void on_stop_signal(int) {
    int saved_errno = errno;
    Term& t = T();
    if (g_active && !g_restored && !g_suspended) {
        write_all(t.out_fd, t.leave_seq.data(), t.leave_len);
        ::tcsetattr(t.out_fd, TCSANOW, &t.shell_modes);
    }
    // Stop for real, with the handler back in place once we continue
    // (on_continue_signal takes the terminal again).
    struct sigaction dfl {}, mine {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(SIGTSTP, &dfl, &mine);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGTSTP);
    ::raise(SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::sigaction(SIGTSTP, &mine, nullptr);
    errno = saved_errno;
}

// After any stop (ours above, or SIGSTOP, where the shell may have changed
// the modes and the screen): our modes and screen again, redrawn by the
// next show() or read_key().
void on_continue_signal(int) {
    int saved_errno = errno;
    Term& t = T();
    if (g_active && !g_restored && !g_suspended) {
        ::tcsetattr(t.out_fd, TCSANOW, &t.prog_modes);
        write_all(t.out_fd, t.enter_seq.data(), t.enter_len);
        g_continued = 1;
    }
    errno = saved_errno;
}

void on_resize_signal(int) { g_resized = 1; }

void on_terminate() {
    restore_from_signal();
    std::terminate_handler old = T().old_terminate;
    if (old && old != on_terminate) old();
    std::abort();
}

}  // namespace

bool handles(const Term& t, int sig) {
    int i = signal_index(sig);
    return i >= 0 && t.handled[i];
}

void save_handlers(Term& t) {
    for (int i = 0; i < n_signals; ++i) {
        t.handled[i] = false;
        t.saved[i] = ::sigaction(all_signals[i], nullptr, &t.old_actions[i]) == 0;
    }
}

void install_handlers(Term& t) {
    for (int i = 0; i < n_signals; ++i) {
        int sig = all_signals[i];
        t.handled[i] = false;
        if (!t.saved[i]) continue;
        bool ending = std::find(std::begin(ending_signals), std::end(ending_signals), sig) !=
                      std::end(ending_signals);
        // A signal the caller chose to ignore (nohup, a shell without job
        // control) stays ignored.
        if (ending && (t.old_actions[i].sa_flags & SA_SIGINFO) == 0 &&
            t.old_actions[i].sa_handler == SIG_IGN)
            continue;
        if (sig == SIGTSTP && (t.old_actions[i].sa_flags & SA_SIGINFO) == 0 &&
            t.old_actions[i].sa_handler == SIG_IGN)
            continue;
        struct sigaction sa {};
        sigemptyset(&sa.sa_mask);
        sa.sa_handler = sig == SIGWINCH ? on_resize_signal
                        : sig == SIGTSTP ? on_stop_signal
                        : sig == SIGCONT ? on_continue_signal
                                         : on_ending_signal;
        sa.sa_flags = 0;  // no SA_RESTART: a blocked read_key wakes up
        if (::sigaction(sig, &sa, nullptr) == 0) t.handled[i] = true;
    }
    t.old_terminate = std::set_terminate(on_terminate);
}

void remove_handlers(Term& t) {
    for (int i = 0; i < n_signals; ++i)
        if (t.handled[i]) {
            ::sigaction(all_signals[i], &t.old_actions[i], nullptr);
            t.handled[i] = false;
        }
    std::set_terminate(t.old_terminate);
    t.old_terminate = nullptr;
}


}  // namespace pc::term::detail

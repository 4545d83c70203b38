#include "installer/log.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include "pc/cp437.h"
#include "pc/host_files.h"
#include "pc/printable.h"
#include "pc/utf8.h"

namespace install {

namespace {

int log_fd = -1;
std::string log_path;
// Lines kept while the log is held, and the first failed write's message.
bool holding = false;
std::string held;
std::string failed;

bool control(unsigned char c) { return c < 0x20 || c == 0x7F; }

// ---- The end line of a run that a signal ends ---------------------------------
// SIGINT, SIGTERM and SIGHUP end the run without its own ending; their
// handler writes the log's end line itself, with write(2) and nothing else
// that is not async-signal-safe, then lets the signal go on as it would
// have.  What the line needs is kept where the handler may read it.
volatile std::sig_atomic_t signal_fd = -1;      // the log while its lines go straight out, else -1
volatile std::sig_atomic_t signal_line = 0;     // the script line being carried out, 0 before the script
volatile std::sig_atomic_t signal_cut = 0;      // a write left a line unfinished
volatile std::sig_atomic_t signal_gmtoff = 0;   // local time's offset from UTC, in seconds
bool ending = false;                             // the run's own end line is under way

constexpr int end_signals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr const char* end_signal_names[] = {"SIGINT", "SIGTERM", "SIGHUP"};
constexpr int end_signal_count = sizeof end_signals / sizeof end_signals[0];
struct sigaction end_old[end_signal_count];

void arm() { signal_fd = holding || ending ? -1 : log_fd; }
void disarm() { signal_fd = -1; }

void note_gmtoff(const std::tm& tm) { signal_gmtoff = static_cast<std::sig_atomic_t>(tm.tm_gmtoff); }

// Appends text or a number to a fixed buffer (the handler may not allocate).
struct Line {
    char bytes[192];
    std::size_t len = 0;
    void text(const char* t) {
        while (*t && len < sizeof bytes) bytes[len++] = *t++;
    }
    void number(long v, int digits = 0) {
        char d[24];
        int n = 0;
        do {
            d[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v > 0 && n < 20);
        while (n < digits) d[n++] = '0';
        while (n > 0 && len < sizeof bytes) bytes[len++] = d[--n];
    }
};

// The time stamp of a log line ("2027-01-03T06:31:33+0100 ") from the
// time and the offset alone: localtime_r may not be called in a handler.
void stamp(Line& l, std::time_t now, long gmtoff) {
    const long long local = static_cast<long long>(now) + gmtoff;
    long long days = local / 86400, secs = local % 86400;
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    // The civil date of a count of days since 1970-01-01.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2);
    l.number(static_cast<long>(year), 4);
    l.text("-");
    l.number(static_cast<long>(month), 2);
    l.text("-");
    l.number(static_cast<long>(day), 2);
    l.text("T");
    l.number(static_cast<long>(secs / 3600), 2);
    l.text(":");
    l.number(static_cast<long>(secs / 60 % 60), 2);
    l.text(":");
    l.number(static_cast<long>(secs % 60), 2);
    const long off = gmtoff < 0 ? -gmtoff : gmtoff;
    l.text(gmtoff < 0 ? "-" : "+");
    l.number(off / 3600, 2);
    l.number(off / 60 % 60, 2);
    l.text(" ");
}

void on_end_signal(int sig) {
    const int saved_errno = errno;
    const int fd = signal_fd;
    int i = 0;
    while (i < end_signal_count && end_signals[i] != sig) ++i;
    if (fd >= 0 && i < end_signal_count) {
        signal_fd = -1;
        Line l;
        if (signal_cut) l.text("\n");
        stamp(l, std::time(nullptr), signal_gmtoff);
        l.text("end: the installation was ended by ");
        l.text(end_signal_names[i]);
        if (signal_line > 0) {
            l.text(" at line ");
            l.number(signal_line);
        }
        l.text("\n");
        for (std::size_t done = 0; done < l.len;) {
            const ssize_t n = ::write(fd, l.bytes + done, l.len - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }
    // The signal goes on to what was there before (normally the default:
    // the run ends of it).
    if (i < end_signal_count) ::sigaction(sig, &end_old[i], nullptr);
    ::raise(sig);
    errno = saved_errno;
}

// Once for the process, before the PC layer starts: the layer's own
// handlers, set up after, hand the signal on to this one.  A signal the
// caller chose to ignore stays ignored.
void install_end_handlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int i = 0; i < end_signal_count; ++i) {
        if (::sigaction(end_signals[i], nullptr, &end_old[i]) != 0) continue;
        if ((end_old[i].sa_flags & SA_SIGINFO) == 0 && end_old[i].sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sigemptyset(&sa.sa_mask);
        sa.sa_handler = on_end_signal;
        sa.sa_flags = SA_RESTART;
        ::sigaction(end_signals[i], &sa, nullptr);
    }
}

// The line's text as the log shows it: UTF-8 with its control bytes (and
// C1 controls) as \xHH; a text of code page 437 gets its other bytes as
// their glyphs.
std::string shown(std::string_view text) {
    if (pc::utf8_valid(text)) return pc::printable(text);
    std::string out;
    for (char c : text)
        out += control(static_cast<unsigned char>(c)) ? pc::printable(std::string_view(&c, 1))
                                                       : std::string(pc::cp437_utf8(static_cast<unsigned char>(c)));
    return out;
}

void fail(int err) {
    if (failed.empty()) failed = "--log " + pc::printable(log_path) + ": cannot write: " + std::strerror(err);
    disarm();
    pc::close_output(log_fd);
    log_fd = -1;
    held.clear();
}

// One write a line, straight to the file: nothing waits in a buffer.
void write_out(const std::string& bytes) {
    std::size_t done = 0;
    while (log_fd >= 0 && done < bytes.size()) {
        ssize_t n = ::write(log_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(n < 0 ? errno : ENOSPC);
            return;
        }
        done += static_cast<std::size_t>(n);
        signal_cut = done < bytes.size();
    }
}

}  // namespace

namespace {

bool open_for_append(const std::string& path, std::string& error) {
    std::string why;
    log_fd = pc::open_output(path, true, why);
    if (log_fd >= 0) return true;
    // "PATH: REASON" as "--log PATH: cannot open: REASON"; "PATH is ..."
    // as it is.
    const bool reason = why.compare(0, path.size() + 2, path + ": ") == 0;
    error = "--log " + (reason ? path + ": cannot open: " + why.substr(path.size() + 2) : why);
    return false;
}

}  // namespace

// The file is opened once to try it (created if missing; a FIFO, a device
// or an input of the run refused) and closed again: the PC layer, started
// after, lets go of what was opened before it.  reopen_log opens it for
// the run.
bool open_log(const std::string& path, std::string& error) {
    close_log();
    if (!open_for_append(path, error)) return false;
    pc::close_output(log_fd);
    log_fd = -1;
    log_path = path;
    install_end_handlers();
    return true;
}

bool reopen_log(std::string& error) {
    if (log_path.empty() || log_fd >= 0) return true;
    if (!open_for_append(log_path, error)) return false;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    note_gmtoff(tm);
    signal_line = 0;
    signal_cut = 0;
    ending = false;
    arm();
    return true;
}

bool log_open() { return log_fd >= 0; }

void log_event(std::string_view text) {
    if (log_fd < 0) return;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    note_gmtoff(tm);
    char stamp[40];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S%z ", &tm);
    std::string line = stamp;
    line += shown(text);
    line += '\n';
    if (holding)
        held += line;
    else
        write_out(line);
}

void hold_log() {
    holding = log_fd >= 0;
    arm();
}

void release_log() {
    holding = false;
    arm();
    std::string lines;
    lines.swap(held);
    // The lines held go out one by one, as they would have.
    for (std::size_t start = 0; start < lines.size();) {
        const std::size_t end = lines.find('\n', start) + 1;
        write_out(lines.substr(start, end - start));
        start = end;
    }
}

void drop_log() {
    disarm();
    holding = false;
    held.clear();
    if (log_fd >= 0) pc::close_output(log_fd);
    log_fd = -1;
}

bool log_is(const std::string& host) { return pc::same_file(log_fd, host); }

void log_at_line(int line) { signal_line = static_cast<std::sig_atomic_t>(line); }

void log_ending() {
    ending = true;
    disarm();
}

void close_log() {
    release_log();
    disarm();
    if (log_fd >= 0 && pc::close_output(log_fd) != 0 && failed.empty())
        failed = "--log " + pc::printable(log_path) + ": cannot write: " + std::strerror(errno);
    log_fd = -1;
    log_path.clear();
}

std::string log_failure() {
    std::string m;
    m.swap(failed);
    return m;
}

std::string log_quote(std::string_view text) {
    std::string q = "\"";
    for (char c : text)
        q += control(static_cast<unsigned char>(c)) || c == '"' ? pc::printable(std::string_view(&c, 1), "\"")
                                                                 : std::string(1, c);
    return q + "\"";
}

}  // namespace install

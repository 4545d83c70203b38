#include "installer/log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "pc/cp437.h"
#include "pc/host_files.h"
#include "pc/printable.h"

namespace install {

namespace {

int log_fd = -1;
std::string log_path;
// Lines kept while the log is held, and the first failed write's message.
bool holding = false;
std::string held;
std::string failed;

bool valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
        if (n == 4 || i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

bool control(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The line's text as the log shows it: UTF-8 with its control bytes (and
// C1 controls) as \xHH; a text of code page 437 gets its other bytes as
// their glyphs.
std::string shown(std::string_view text) {
    if (valid_utf8(text)) return pc::printable(text);
    std::string out;
    for (char c : text)
        out += control(static_cast<unsigned char>(c)) ? pc::printable(std::string_view(&c, 1))
                                                       : std::string(pc::cp437_utf8(static_cast<unsigned char>(c)));
    return out;
}

void fail(int err) {
    if (failed.empty()) failed = "--log " + pc::printable(log_path) + ": cannot write: " + std::strerror(err);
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
    return true;
}

bool reopen_log(std::string& error) {
    if (log_path.empty() || log_fd >= 0) return true;
    return open_for_append(log_path, error);
}

bool log_open() { return log_fd >= 0; }

void log_event(std::string_view text) {
    if (log_fd < 0) return;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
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

void hold_log() { holding = log_fd >= 0; }

void release_log() {
    holding = false;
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
    holding = false;
    held.clear();
    if (log_fd >= 0) pc::close_output(log_fd);
    log_fd = -1;
}

bool log_identity(unsigned long long& dev, unsigned long long& ino) {
    struct stat st {};
    if (log_fd < 0 || ::fstat(log_fd, &st) != 0) return false;
    dev = st.st_dev;
    ino = st.st_ino;
    return true;
}

void close_log() {
    release_log();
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

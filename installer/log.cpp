/*
 * Appends stamped event lines to a file through one descriptor shared by opening, writing and
 * closing. While it is -1 there is no log and log_event returns at once, so callers need not check
 * first. Text that is not well-formed UTF-8 is converted from code page 437 on its way out.
 * log_quote only builds a string, which callers put into the text they pass on.
 */
#include "installer/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "pc/cp437.h"

namespace install {

namespace {

int log_fd = -1;

bool valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // n counts the continuation bytes to follow; 4 marks a byte that cannot start a character.
        // A lone 0x82 gives 4, so the text is converted, while 0xC3 0xA9 gives 1 and passes.
        std::size_t n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
        if (n == 4 || i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

}  // namespace

bool open_log(const std::string& path, std::string& error) {
    close_log();
    log_fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (log_fd < 0) {
        error = "--log " + path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    return true;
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
    line += valid_utf8(text) ? std::string(text) : pc::cp437_to_utf8(text);
    line += '\n';
    // One write a line, straight to the file: nothing waits in a buffer.
    std::size_t done = 0;
    // A write may take only part of the line, so the loop resumes at done; an interrupted one is
    // retried.
    while (done < line.size()) {
        ssize_t n = ::write(log_fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

void close_log() {
    if (log_fd >= 0) ::close(log_fd);
    log_fd = -1;
}

std::string log_quote(std::string_view text) {
    std::string q = "\"";
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        // Compared unsigned, or bytes from 0x80 up could count as negative and be escaped too.
        if (u < 0x20 || u == 0x7F || c == '"') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            q += hex;
            continue;
        }
        q += c;
    }
    return q + "\"";
}

}  // namespace install

// DOS text files read a line at a time.
#include "pc/dos_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "pc/dos.h"

namespace pc {

namespace {

// The length of the run of bytes from p to lim that holds no line end,
// tab or Ctrl-Z.  Those are all below 20h, which text seldom holds: eight
// bytes at a time are tested for one below 20h, and only such bytes are
// looked at one by one.
std::size_t plain_run(const char* p, const char* lim) {
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    for (const char* q = p; q < lim;) {
        const std::size_t k = std::min<std::size_t>(8, static_cast<std::size_t>(lim - q));
        std::uint64_t x = 0x20 * ones;  // past lim: blanks
        if (k == 8)
            std::memcpy(&x, q, 8);
        else
            std::memcpy(&x, q, k);  // the k bytes over the first k blanks, as eight are read
        // A high bit for each byte below 20h (and perhaps for some after
        // one, which are looked at too; bytes of 80h and above never).
        for (std::uint64_t low = (x - 0x20 * ones) & ~x & highs; low != 0; low &= low - 1) {
            const std::size_t i = static_cast<std::size_t>(std::countr_zero(low)) / 8;
            if (i >= k) break;
            const char c = q[i];
            if (c == '\r' || c == '\n' || c == '\t' || c == '\x1A') return static_cast<std::size_t>(q + i - p);
        }
        q += k;
    }
    return static_cast<std::size_t>(lim - p);
}

}  // namespace

DosLineReader::DosLineReader(int handle, AtEnd at_end, std::size_t buffer)
    : at_end_(at_end), buffer_(buffer) {
    start(handle);
}

void DosLineReader::start(int handle) {
    fd_ = handle;
    pos_ = len_ = 0;
    done_ = false;
}

int DosLineReader::get() {
    if (pos_ >= len_) {
        if (fd_ < 0) return -1;
        // The buffer made at the first read, and kept for the next files.
        if (buf_.size() != buffer_) buf_.resize(buffer_);
        int n = dos_read(fd_, buf_.data(), static_cast<unsigned>(buf_.size()));
        if (n <= 0) {
            fd_ = -1;  // the end (a read error ends the file as well)
            return -1;
        }
        pos_ = 0;
        len_ = static_cast<std::size_t>(n);
    }
    return static_cast<unsigned char>(buf_[pos_++]);
}

int DosLineReader::peek() {
    int c = get();
    if (c >= 0) --pos_;
    return c;
}

bool DosLineReader::whole_line(std::string_view& out, std::size_t max_chars) {
    // Most lines lie in the buffer whole, shorter than the limit and ended
    // by LF or CR LF (or a CR not at the buffer's end): taken at once.
    if (done_ || pos_ >= len_) return false;
    const std::size_t lim = std::min(len_, pos_ + max_chars);
    const std::size_t n = plain_run(buf_.data() + pos_, buf_.data() + lim);
    const std::size_t end = pos_ + n;
    if (n >= max_chars || end + 1 >= len_ || (buf_[end] != '\n' && buf_[end] != '\r')) return false;
    out = std::string_view(buf_.data() + pos_, n);
    pos_ = end + 1 + (buf_[end] == '\r' && buf_[end + 1] == '\n' ? 1 : 0);
    return true;
}

bool DosLineReader::read_line(std::string_view& out, std::size_t max_chars) {
    if (whole_line(out, max_chars)) return true;
    if (!read_rest(line_, max_chars)) return false;
    out = line_;
    return true;
}

bool DosLineReader::read_line(std::string& out, std::size_t max_chars) {
    if (std::string_view line; whole_line(line, max_chars)) {
        out.assign(line);
        return true;
    }
    return read_rest(out, max_chars);
}

bool DosLineReader::read_rest(std::string& out, std::size_t max_chars) {
    if (done_) return false;
    out.clear();
    for (;;) {
        // The bytes up to the next line end, tab or Ctrl-Z go over at once.
        if (pos_ < len_ && out.size() < max_chars) {
            const std::size_t lim = std::min(len_, pos_ + (max_chars - out.size()));
            const std::size_t n = plain_run(buf_.data() + pos_, buf_.data() + lim);
            out.append(buf_.data() + pos_, n);
            pos_ += n;
        }
        if (out.size() >= max_chars) {
            int c = peek();
            if (c == '\n') {
                get();
            } else if (c == '\r') {
                get();
                if (peek() == '\n') get();
            }
            return true;
        }
        int c = get();
        if (c < 0 || c == 0x1A) {
            done_ = true;
            return !out.empty() || at_end_ == AtEnd::empty_line;
        }
        if (c == '\r') {
            if (peek() == '\n') get();
            return true;
        }
        if (c == '\n') return true;
        if (c == '\t') {
            do out += ' ';
            while (out.size() % 8 != 0 && out.size() < max_chars);
        } else {
            out += static_cast<char>(c);
        }
    }
}

}  // namespace pc

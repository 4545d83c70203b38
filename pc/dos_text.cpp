// DOS text files read a line at a time.
#include "pc/dos_text.h"

#include <algorithm>

#include "pc/dos.h"

namespace pc {

namespace {
constexpr std::size_t dos_buffer = 4096;
}

DosLineReader::DosLineReader(int handle, AtEnd at_end) : at_end_(at_end) { start(handle); }

void DosLineReader::start(int handle) {
    fd_ = handle;
    buf_.resize(dos_buffer);
    pos_ = len_ = 0;
    done_ = false;
}

int DosLineReader::get() {
    if (pos_ >= len_) {
        if (fd_ < 0) return -1;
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

bool DosLineReader::read_line(std::string& out, std::size_t max_chars) {
    if (done_) return false;
    out.clear();
    for (;;) {
        // The bytes up to the next line end, tab or Ctrl-Z go over at once.
        if (pos_ < len_ && out.size() < max_chars) {
            std::size_t end = pos_, lim = std::min(len_, pos_ + (max_chars - out.size()));
            while (end < lim) {
                char c = buf_[end];
                if (c == '\r' || c == '\n' || c == '\t' || c == '\x1A') break;
                ++end;
            }
            out.append(buf_.data() + pos_, end - pos_);
            pos_ = end;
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

// A DOS output file written through a buffer of its own, as the programs
// write their listings and configuration files: what is put is kept until
// `block` bytes or more are buffered, then goes out in one DOS write, and
// the rest goes at the close.  A write that comes back short, or a close
// that fails, is the programs' "Disc write error": the calls say so with
// false, and the caller shows the message and ends the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Copies n bytes; pieces under 16 bytes, most of what is put, with a few
// moves of fixed size instead of a call of memcpy.
inline void copy_bytes(char* d, const char* s, std::size_t n) {
    if (n >= 16) {
        std::memcpy(d, s, n);
    } else if (n >= 8) {
        std::memcpy(d, s, 8);
        std::memcpy(d + n - 8, s + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(d, s, 4);
        std::memcpy(d + n - 4, s + n - 4, 4);
    } else if (n > 0) {
        d[0] = s[0];
        d[n / 2] = s[n / 2];
        d[n - 1] = s[n - 1];
    }
}

class DosOutFile {
public:
    explicit DosOutFile(std::size_t block) : block_(block) {}
    DosOutFile(const DosOutFile&) = delete;
    DosOutFile& operator=(const DosOutFile&) = delete;
    ~DosOutFile() { drop(); }

    // Creates (or empties) the file; an open one is dropped first.  False
    // when DOS cannot create it (its error code is set).
    bool create(const char* name);
    bool is_open() const { return fd_ >= 0; }
    // Appends; false when a block written out now came back short (what
    // was buffered is gone; the file stays open for the caller to close).
    // (The common case, a piece that fits the buffer, is a plain copy.)
    bool put(std::string_view bytes) {
        if (bytes.size() >= buf_.size() - used_) return put_long(bytes);
        copy_bytes(buf_.data() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
        return used_ < block_ || flush();
    }
    // Appends the pieces one after the other, as one put of them all.
    bool put(std::initializer_list<std::string_view> pieces) {
        std::size_t n = 0;
        for (std::string_view p : pieces) n += p.size();
        if (n >= buf_.size() - used_) return put_long(pieces);
        for (std::string_view p : pieces) {
            copy_bytes(buf_.data() + used_, p.data(), p.size());
            used_ += p.size();
        }
        return used_ < block_ || flush();
    }
    // Appends the first `head_len` (at most 8) bytes of `head`, in memory
    // order, then the pieces: the same as put of the three, with the head
    // stored at once.
    bool put_head(std::uint64_t head, std::size_t head_len, std::string_view a, std::string_view b) {
        const std::size_t n = head_len + a.size() + b.size();
        if (n + 8 >= buf_.size() - used_) {
            char bytes[8];
            std::memcpy(bytes, &head, sizeof bytes);
            return put({std::string_view(bytes, head_len), a, b});
        }
        char* d = buf_.data() + used_;
        std::memcpy(d, &head, 8);  // room for all eight: the bytes past the head are written over or unused
        d += head_len;
        copy_bytes(d, a.data(), a.size());
        copy_bytes(d + a.size(), b.data(), b.size());
        used_ += n;
        return used_ < block_ || flush();
    }
    // Appends the text with each line feed as CR LF: the same as puts of
    // the runs between its line feeds and of "\r\n" one after the other
    // (blocks go out at the same points), in one call.
    bool put_crlf(std::string_view text) {
        for (;;) {
            const void* hit = text.empty() ? nullptr : std::memchr(text.data(), '\n', text.size());
            const std::size_t run = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data())
                                        : text.size();
            if (!hit) return run == 0 || put(text);
            if (run + 2 < buf_.size() - used_ && used_ + run < block_) {
                // Neither piece fills a block before the line's end.
                char* d = buf_.data() + used_;
                copy_bytes(d, text.data(), run);
                d[run] = '\r';
                d[run + 1] = '\n';
                used_ += run + 2;
                if (used_ >= block_ && !flush()) return false;
            } else {
                if (run > 0 && !put(text.substr(0, run))) return false;
                if (!put(std::string_view("\r\n"))) return false;
            }
            text.remove_prefix(run + 1);
        }
    }
    bool put(char c) {
        if (used_ + 1 >= buf_.size()) return put_long(std::string_view(&c, 1));
        buf_[used_++] = c;
        return used_ < block_ || flush();
    }
    // Writes out what is buffered; false when the write came back short.
    bool flush();
    // Writes out what is buffered and closes the file; false when the write
    // or the close failed.  Closed either way; true when none was open.
    bool close();
    // Closes without writing out what is buffered.
    void drop();
    // Forgets the file without closing it (the machine was reset under it).
    void forget();
    // Bytes that reached the file since it was created.
    std::size_t written() const { return written_; }

private:
    // A piece that does not fit what the buffer holds: the buffer grows.
    bool put_long(std::string_view bytes) { return put_long({bytes}); }
    bool put_long(std::initializer_list<std::string_view> pieces);

    std::size_t block_;
    int fd_ = -1;
    std::vector<char> buf_;  // its first used_ bytes are buffered
    std::size_t used_ = 0;
    std::size_t written_ = 0;
};

}  // namespace pc

// A DOS output file written through a buffer of its own, as the programs
// write their listings and configuration files: what is put is kept until
// `block` bytes or more are buffered, then goes out in one DOS write, and
// the rest goes at the close.  A write that comes back short, or a close
// that fails, is the programs' "Disc write error": the calls say so with
// false, and the caller shows the message and ends the run.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pc {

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
    bool put(std::string_view bytes) {
        buf_.append(bytes);
        return buf_.size() < block_ || flush();
    }
    bool put(char c) {
        buf_ += c;
        return buf_.size() < block_ || flush();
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
    std::size_t block_;
    int fd_ = -1;
    std::string buf_;
    std::size_t written_ = 0;
};

}  // namespace pc

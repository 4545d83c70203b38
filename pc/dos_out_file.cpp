// A DOS output file written through a buffer of its own.
#include "pc/dos_out_file.h"

#include "pc/dos.h"

namespace pc {

// Gathers output in a buffer and passes it to a DOS handle: put_long takes the pieces that do not
// fit, flush sends everything in one write, and close flushes before closing, while drop and
// forget discard what is buffered.
bool DosOutFile::create(const char* name) {
    drop();
    written_ = 0;
    fd_ = dos_create(name);
    if (buf_.size() < block_ + 1) buf_.resize(block_ + 1);
    return fd_ >= 0;
}

bool DosOutFile::put_long(std::initializer_list<std::string_view> pieces) {
    std::size_t n = 0;
    for (std::string_view p : pieces) n += p.size();
    // The spare byte keeps used_ below the buffer's size, which the inline puts rely on when they
    // compute the room left.
    buf_.resize(used_ + n + 1);
    for (std::string_view p : pieces) {
        std::char_traits<char>::copy(buf_.data() + used_, p.data(), p.size());
        used_ += p.size();
    }
    return used_ < block_ || flush();
}

bool DosOutFile::flush() {
    if (fd_ < 0 || used_ == 0) {
        used_ = 0;
        return true;
    }
    const auto n = static_cast<unsigned>(used_);
    const int w = dos_write(fd_, buf_.data(), n);
    if (w > 0) written_ += static_cast<std::size_t>(w);
    // Cleared after a short write too, so a later close does not send the same bytes again.
    used_ = 0;
    return w == static_cast<int>(n);
}

bool DosOutFile::close() {
    if (fd_ < 0) return true;
    bool ok = flush();
    if (dos_close(fd_) != 0) ok = false;
    fd_ = -1;
    return ok;
}

void DosOutFile::drop() {
    if (fd_ >= 0) dos_close(fd_);
    fd_ = -1;
    used_ = 0;
}

void DosOutFile::forget() {
    fd_ = -1;
    used_ = 0;
    written_ = 0;
}

}  // namespace pc

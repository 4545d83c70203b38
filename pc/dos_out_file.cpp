// A DOS output file written through a buffer of its own.
#include "pc/dos_out_file.h"

#include "pc/dos.h"

namespace pc {

bool DosOutFile::create(const char* name) {
    drop();
    written_ = 0;
    fd_ = dos_create(name);
    return fd_ >= 0;
}

bool DosOutFile::flush() {
    if (fd_ < 0 || buf_.empty()) {
        buf_.clear();
        return true;
    }
    const auto n = static_cast<unsigned>(buf_.size());
    const int w = dos_write(fd_, buf_.data(), n);
    if (w > 0) written_ += static_cast<std::size_t>(w);
    buf_.clear();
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
    buf_.clear();
}

void DosOutFile::forget() {
    fd_ = -1;
    buf_.clear();
    written_ = 0;
}

}  // namespace pc

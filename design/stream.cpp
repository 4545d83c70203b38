/*
 * Moves bytes between the item readers and writers further down and a DOS handle or a string. Both
 * directions share buf_: when reading, buf_pos_ runs up to buf_len_ and fill() loads the next
 * block; when writing, buf_len_ counts the bytes still waiting for flush(). The items go through
 * get() and put(), so they work the same on files and memory. A caller checks eof() and flaw()
 * itself, since neither condition stops the reading.
 */
#include "design/stream.h"

#include <algorithm>
#include <cstring>

#include "pc/dos.h"

namespace design {

// Gives back the handle without a flush: bytes still in the buffer reach the file through close(),
// which a writer must call first.
Stream::~Stream() {
    if (handle_ >= 0) pc::dos_close(handle_);
}

bool Stream::open_read(const char* path, pc::HostName* found) {
    close();
    handle_ = found ? pc::dos_open_named(path, *found) : pc::dos_open(path, pc::read_only);
    if (handle_ < 0) return false;
    mode_ = Mode::read_file;
    buf_len_ = buf_pos_ = 0;
    eof_ = failed_ = false;
    flaw_ = nullptr;
    return true;
}

bool Stream::adopt_read(int handle) {
    close();
    if (handle < 0) return false;
    handle_ = handle;
    mode_ = Mode::read_file;
    buf_len_ = buf_pos_ = 0;
    eof_ = failed_ = false;
    flaw_ = nullptr;
    return true;
}

bool Stream::create(const char* path) {
    close();
    handle_ = pc::dos_create(path);
    if (handle_ < 0) return false;
    mode_ = Mode::write_file;
    buf_len_ = buf_pos_ = 0;
    eof_ = failed_ = false;
    flaw_ = nullptr;
    return true;
}

void Stream::from_bytes(Stream& s, std::string bytes) {
    s.close();
    s.mem_ = std::move(bytes);
    s.mem_pos_ = 0;
    s.mode_ = Mode::read_mem;
    s.eof_ = s.failed_ = false;
    s.flaw_ = nullptr;
}

void Stream::to_memory() {
    close();
    mem_.clear();
    mode_ = Mode::write_mem;
    eof_ = failed_ = false;
    flaw_ = nullptr;
}

bool Stream::fill() {
    int n = pc::dos_read(handle_, buf_, buf_size);
    // A DOS error counts as the end of the data, just like a read of zero bytes.
    if (n <= 0) return false;
    buf_len_ = static_cast<std::size_t>(n);
    buf_pos_ = 0;
    return true;
}

int Stream::get_more() {
    switch (mode_) {
    case Mode::read_file:
        // Once eof_ is set DOS is not asked again, so later calls return -1 as well.
        if (buf_pos_ == buf_len_ && (eof_ || !fill())) break;
        return buf_[buf_pos_++];
    case Mode::read_mem:
        if (mem_pos_ < mem_.size()) return static_cast<unsigned char>(mem_[mem_pos_++]);
        break;
    default:
        break;
    }
    eof_ = true;
    return -1;
}

bool Stream::flush() {
    if (mode_ != Mode::write_file || buf_len_ == 0) return true;
    std::size_t done = 0;
    // DOS may take fewer bytes than asked, so the rest is offered again until all is out or a
    // write takes nothing.
    while (done < buf_len_) {
        int n = pc::dos_write(handle_, buf_ + done, static_cast<unsigned>(buf_len_ - done));
        if (n <= 0) {
            failed_ = true;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Emptied even after a failure: put_more() stores a byte right after flushing and would
    // otherwise run past the buffer.
    buf_len_ = 0;
    return !failed_;
}

void Stream::put_more(std::uint8_t b) {
    if (mode_ == Mode::write_mem) {
        mem_.push_back(static_cast<char>(b));
    } else if (mode_ == Mode::write_file) {
        if (buf_len_ == buf_size) flush();
        buf_[buf_len_++] = b;
    }
}

void Stream::write(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i) put(b[i]);
}

int Stream::close() {
    int rc = 0;
    // flush() returns !failed_, so a block lost earlier counts here even if the last one gets
    // written.
    if (mode_ == Mode::write_file && !flush()) rc = -1;
    if (mode_ == Mode::write_file && failed_) rc = -1;
    if (handle_ >= 0) {
        if (pc::dos_close(handle_) != 0 && mode_ == Mode::write_file) rc = -1;
        handle_ = -1;
    }
    mode_ = Mode::closed;
    buf_len_ = buf_pos_ = 0;
    return rc;
}

// ---- items ------------------------------------------------------------------

int rd_byte(Stream& s) { return s.get(); }

void wr_byte(std::uint8_t b, Stream& s) { s.put(b); }

std::uint16_t rd_word(Stream& s) {
    int lo = s.get();
    int hi = s.get();
    // Each half is replaced on its own: a lone last byte 34h reads as FF34h.
    if (lo < 0) lo = 0xFF;
    if (hi < 0) hi = 0xFF;
    return static_cast<std::uint16_t>(lo | hi << 8);
}

std::uint16_t wr_word(std::uint16_t v, Stream& s) {
    s.put(static_cast<std::uint8_t>(v));
    s.put(static_cast<std::uint8_t>(v >> 8));
    return v;
}

// Characters past cap are still consumed, so the next item starts at the right byte.
std::size_t rd_str(std::string& out, Stream& s, std::size_t cap) {
    out.clear();
    bool cut = false;
    for (;;) {
        int c = s.get();
        if (c <= 0) break;  // terminator or end of data
        if (out.size() < cap)
            out.push_back(static_cast<char>(c));
        else
            cut = true;
    }
    if (cut) s.note_flaw("a string is longer than the layout allows");
    return out.size();
}

std::size_t wr_str(const std::string& str, Stream& s) {
    // Written as a C string: the characters up to the first zero byte.
    std::size_t n = std::strlen(str.c_str());
    s.write(str.data(), n);
    s.put(0);
    return n;
}

void rd_bytes(void* buf, std::size_t n, Stream& s) {
    auto* b = static_cast<std::uint8_t*>(buf);
    for (std::size_t i = 0; i < n; ++i) {
        int c = s.get();
        b[i] = c < 0 ? 0xFF : static_cast<std::uint8_t>(c);
    }
}

void wr_bytes(const void* buf, std::size_t n, Stream& s) { s.write(buf, n); }

std::string rd_ostr(Stream& s) {
    std::string str;
    rd_str(str, s, max_str);
    return str;
}

void wr_ostr(const std::string& str, Stream& s) { wr_str(str, s); }

std::string rd_cstr(Stream& s, std::size_t cap) {
    std::size_t n = rd_word(s);
    std::string str;
    bool ended = false;
    for (std::size_t i = 0; i < n; ++i) {
        // Past the end every byte is FFh: the rest at once, not byte by
        // byte (a cut file would otherwise walk 64 KiB per string).
        if (s.eof()) {
            // With n = 5 and two bytes left, the failed third read stores one FFh and this adds
            // the other two, so the length is still 5.
            if (!ended) str.append(n - i, '\xFF');
            break;
        }
        int c = s.get();
        std::uint8_t b = c < 0 ? 0xFF : static_cast<std::uint8_t>(c);
        // Bytes after a zero are read but not kept: 41h 42h 00h 43h with n = 4 gives "AB".
        if (b == 0) ended = true;
        if (!ended) str.push_back(static_cast<char>(b));
    }
    // The count itself is tested, so an early zero byte does not excuse a large one.
    if (n > cap) s.note_flaw("a counted string is longer than the layout allows");
    return str;
}

}  // namespace design

// The record stream of design (.SD) and dictionary (.DIC) files: flat
// sequences of bytes, 16-bit little-endian words, zero-terminated strings,
// optional strings (absent = a lone zero byte), fixed byte runs and, in the
// oldest layout, counted strings (a word n and n bytes).  No framing, no
// padding, no checksum.
//
// A Stream reads or writes one file through the DOS layer with a buffer of
// its own, or works on bytes held in memory (tests, viewers).  Reading past
// the end never stops a read: a missing byte counts as FFh, so a word read
// at the end is FFFFh, which the layouts use as their end marker.
//
// Unlike the routines these items were first written with, a write stream
// remembers every failed write (a full disk) and `close` reports it, so the
// caller can tell a complete file from a short one.
//
// Strings live in std::string; an empty string and an absent one are the
// same thing everywhere in the design model, as they are in the files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {
struct HostName;
}

namespace design {

class Stream {
public:
    Stream() = default;
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Opens an existing file for reading ("rb"); false when it cannot be
    // opened.  found (when given) gets the file's host name and twins.
    bool open_read(const char* path, pc::HostName* found = nullptr);
    // Creates (truncates) a file for writing ("wb"); false when it cannot be created.
    bool create(const char* path);
    // Takes over a DOS handle already open for reading (the file picker's).
    bool adopt_read(int handle);
    // A read stream over bytes in memory / a write stream into memory.
    static void from_bytes(Stream& s, std::string bytes);
    void to_memory();
    const std::string& bytes() const { return mem_; }  // what a memory stream holds

    bool is_open() const { return mode_ != Mode::closed; }
    // The DOS handle of a file stream, or -1.
    int handle() const { return mode_ == Mode::read_file || mode_ == Mode::write_file ? handle_ : -1; }

    // Next byte, or -1 at the end of the data (which sets the end flag).
    // A byte already in the file buffer is taken inline.
    int get() { return mode_ == Mode::read_file && buf_pos_ < buf_len_ ? buf_[buf_pos_++] : get_more(); }
    // True once a read has tried to go past the end.
    bool eof() const { return eof_; }

    void put(std::uint8_t b) {
        if (mode_ == Mode::write_file && buf_len_ < buf_size)
            buf_[buf_len_++] = b;
        else
            put_more(b);
    }
    void write(const void* p, std::size_t n);
    // True when some write of this stream has failed.
    bool failed() const { return failed_; }

    // Flushes and closes.  Returns 0, or -1 when a write failed, the final
    // flush failed or DOS failed to close the file.  Closing a closed
    // stream returns 0.
    int close();

    // A reader found something the layout cannot hold (a string longer
    // than its buffer ...); the first reason is kept.  Reading goes on.
    void note_flaw(const char* why) { if (!flaw_) flaw_ = why; }
    const char* flaw() const { return flaw_; }

private:
    enum class Mode { closed, read_file, write_file, read_mem, write_mem };
    bool fill();
    bool flush();
    int get_more();
    void put_more(std::uint8_t b);

    Mode mode_ = Mode::closed;
    int handle_ = -1;
    std::string mem_;            // memory stream contents
    std::size_t mem_pos_ = 0;
    static constexpr std::size_t buf_size = 4096;
    unsigned char buf_[buf_size];
    std::size_t buf_len_ = 0, buf_pos_ = 0;
    bool eof_ = false;
    bool failed_ = false;
    const char* flaw_ = nullptr;
};

// Longest string the readers take (the 256-byte staging buffer of the
// format); a longer one is noted as a flaw and its tail is skipped.
constexpr std::size_t max_str = 255;

std::uint16_t rd_word(Stream& s);
std::uint16_t wr_word(std::uint16_t v, Stream& s);
int rd_byte(Stream& s);  // the byte, or -1 at the end
void wr_byte(std::uint8_t b, Stream& s);

// Reads up to and including the first zero byte (or the end of the data);
// keeps at most `cap` characters and notes a flaw when there were more.
// Returns the number of characters kept.
std::size_t rd_str(std::string& out, Stream& s, std::size_t cap = max_str);
std::size_t wr_str(const std::string& str, Stream& s);

// Exactly n bytes; bytes beyond the end are FFh.
void rd_bytes(void* buf, std::size_t n, Stream& s);
void wr_bytes(const void* buf, std::size_t n, Stream& s);

// Optional strings: an empty result means absent.
std::string rd_ostr(Stream& s);
void wr_ostr(const std::string& str, Stream& s);

// Counted string of the oldest layout: a word n and n bytes; the bytes up
// to the first zero byte form the string (it is a C string in memory).
// More than `cap` bytes notes a flaw (the bytes are still consumed).
std::string rd_cstr(Stream& s, std::size_t cap = 0xFFFF);

}  // namespace design

// DOS text files read a line at a time through the 4,096-byte buffer a
// DOS program reads them with: CR, LF and CR LF end a line, Ctrl-Z ends
// the file, a tab becomes blanks up to the next multiple of 8 columns, and
// a line keeps at most a given number of characters, what follows being
// read as the next line (a line end right after a full line belongs to
// that line, and a tab that meets the end of a full line is cut there).
// A read error ends the file as its end does.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class DosLineReader {
public:
    // What a read gives when the file ends (its end, or Ctrl-Z) before a
    // character of a new line: nothing (false), or an empty line, for a
    // program that takes the end of the file for the end of one more line
    // (right after a line end, or in an empty file).  Either way nothing
    // follows the end.
    enum class AtEnd { nothing, empty_line };

    // `buffer` bytes are read from the file at a time: 4,096 as DOS
    // programs do, or more for a program that reads large files (the
    // buffer made at the first read).
    explicit DosLineReader(int handle = -1, AtEnd at_end = AtEnd::nothing, std::size_t buffer = 4096);
    // A new file on `handle`: what was buffered of the last one is dropped.
    void start(int handle);
    // No more reads from the handle (it is about to be closed).
    void stop() { fd_ = -1; }
    // The next line into `out`, at most `max_chars` characters; false at
    // the end of the file.
    bool read_line(std::string& out, std::size_t max_chars);
    // The same, as a view that holds until the next read: into the read
    // buffer itself for a line that lies in it whole (most lines), else
    // into a string of the reader's own.
    bool read_line(std::string_view& out, std::size_t max_chars);

private:
    int get();
    int peek();
    // A line that lies in the buffer whole, as a view into it; false (and
    // nothing read) for any other.
    bool whole_line(std::string_view& out, std::size_t max_chars);
    // Any other line, a run of bytes at a time, into `out`.
    bool read_rest(std::string& out, std::size_t max_chars);

    int fd_ = -1;
    AtEnd at_end_;
    std::size_t buffer_;
    std::vector<char> buf_;
    std::string line_;  // the last line read as a view, when not in buf_
    std::size_t pos_ = 0, len_ = 0;
    bool done_ = false;
};

}  // namespace pc

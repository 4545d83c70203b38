// The install script interpreter: the program's start, the source drive,
// the reading of INSTALL.CFG, every kind of script line, the output file
// with its configuration lines, the "@" commands and assignments, and the
// common exit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "pc/dos_text.h"

namespace install {

constexpr std::string_view keywords = "CLEAR CD MEM DOS DRIVE ";

// The line being carried out (at most 131 characters) and its number.
extern std::string line_buf;
extern std::int16_t line_no;
// The character at which get_word stopped the last time (0 at the end).
extern int last_delim;

// Starts the installer, `argv` as main's: the options and the answers file
// are read first; a wrong one is said in one line on standard error and
// its status (2) returned before anything is shown.  Otherwise `boot`
// starts the screen (a test's machine is up already) and the run goes on
// to its end: banner, source drive, script, quit.
int start_install(int argc, const char* const* argv, const std::function<void()>& boot);
// The two halves of start_install: the options (false with the message;
// everything of an earlier run is reset first), and the run with them.
bool prepare(int argc, const char* const* argv, std::string& error);
[[noreturn]] void run_install();

// Everything back to the start of a run: no output file, no script, line 0,
// variables and console reset.  (The machine's own reset takes back open
// handles and memory.)
void reset_installer();

// Carries out line_buf: 1 go on, 0 the line failed (its message shown).
int do_line();
// Carries out the text after an "@": 1 go on, 0 failed.
int do_at(std::string_view arg);

// Next word of `text` up to a blank or a stop character (consumed); sets
// last_delim; returns the rest after the blanks that follow.
std::string_view get_word(std::string& word, std::string_view text, std::string_view stops);
// Next blank-delimited word; returns the rest after the blanks that follow.
std::string_view next_word(std::string& word, std::string_view text);
// Signed 16-bit decimal value; -32768 for a word that is no number.
std::int16_t to_number(std::string_view word);
// 1-based index of `word` in a list of blank-terminated words, 0 if absent.
int find_keyword(std::string_view list, std::string_view word);

// Reads script lines from a DOS handle as DOS text lines (pc/dos_text.h)
// of at most 131 characters (the rest is read as the following line).
class script_reader {
public:
    explicit script_reader(int handle = -1) : rd_(handle) {}
    bool read_line(std::string& line);  // false at the end of the file
private:
    pc::DosLineReader rd_;
};

}  // namespace install

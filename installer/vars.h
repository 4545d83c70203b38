// The installer's variables: the fixed table of fourteen named values, the
// ask handlers that put a question's answer into them, the table of target
// languages, and the substitution of placeholders in braces.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace install {

// Takes the variable's value, runs its dialogue at the cursor, returns 1.
using ask_handler = int (*)(std::string& value);

struct install_var {
    std::string* value;  // lives for the whole run
    std::size_t limit;   // most characters the value holds (79, or 3)
    const char* name;    // upper case
    ask_handler ask;     // none for DR
};

constexpr std::size_t var_count = 14;
constexpr std::size_t value_limit = 79;  // values of 80-byte buffers
constexpr std::size_t short_limit = 3;   // NDX and DR
extern std::array<install_var, var_count> var_table;

// The source drive, a letter and a colon; it is also the value of DR.
extern std::string src_drive;

struct lang_entry {
    const char* name;  // value of LANG
    const char* ext;   // value of NDX
};
extern const std::array<lang_entry, 8> lang_table;

// Every value back to its start: QVDIR "C:QV", DR "A:", the rest empty.
void reset_vars();

// The entry named `name` (letters in either case; only its first 39
// characters count), or nullptr.
install_var* find_var(std::string_view name);

// Sets a value, keeping at most the variable's limit of characters.
void set_value(install_var& v, std::string_view text);

int ask_dir(std::string& value);
int ask_onoff(std::string& value);
int ask_lang(std::string& value);
int ask_ndx(std::string& value);
// Shows `question`, then waits for Y/N/T/F: 1 yes, 0 no.  Esc ends the
// program, Ctrl-C ends it with "\n^C".
int ask_create(std::string_view question);
int yes_no();

// Longest text a placeholder may put into a line, and longest line.
constexpr std::size_t subst_limit = 39;
constexpr std::size_t line_limit = 131;

// Replaces the placeholders of `line` in place.  Returns 1, or 0 (with its
// message shown, the line left as it was) when a value or the line would
// grow past its limit.
int expand_line(std::string& line);

// Removes blanks and tabs at both ends.
void trim(std::string& s);
void upper(std::string& s);
// s without its leading and trailing blanks, in upper case.
std::string trimmed_upper(std::string s);

}  // namespace install

// The editor's text: positions as the client counts them (UTF-8 bytes or
// UTF-16 units in a line), the edits of didChange, and the bytes a
// template file holds (code page 437).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lsp {

enum class Encoding { utf8, utf16 };

struct Position {
    int line = 0;
    int character = 0;
};

// The byte offset in text (UTF-8) of a position: a character beyond the end
// of its line is the line's end, a line beyond the last the text's end.
// Lines end at LF, CR LF or CR.
std::size_t offset_of(std::string_view text, Position p, Encoding enc);

// The length of line (0-based) in the encoding's units, without its end.
int line_length(std::string_view text, int line, Encoding enc);

// Line `line` (0-based) of text without its end; empty beyond the last.
std::string_view line_at(std::string_view text, int line);

// Columns of the analysis (characters of the line, as utf8_to_cp437
// counts them: a character, or an invalid byte, is one) in the
// encoding's units, and back (a position inside a character counts as
// that character; beyond the line's end, the line's length in
// characters).
int units_before(std::string_view line, int chars, Encoding enc);
int chars_before(std::string_view line, int units, Encoding enc);

// Replaces the range [from, to) of text with new_text.
void apply_edit(std::string& text, Position from, Position to, std::string_view new_text, Encoding enc);

// UTF-8 text as code page 437 bytes: each character the code page has as
// its byte, any other as '?'; invalid bytes as '?'.
std::string utf8_to_cp437(std::string_view text);

}  // namespace lsp

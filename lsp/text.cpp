/*
 * Converts between the client's positions, counted in UTF-8 bytes or UTF-16 units, and byte
 * offsets or character counts in UTF-8 text. line_span finds a line's bytes, and the counting
 * functions then walk it with step and units, so they agree on what one character is. An invalid
 * byte counts as one character throughout, and utf8_to_cp437 writes one byte for each, which keeps
 * its columns in line with theirs.
 */
#include "lsp/text.h"

#include <algorithm>
#include <array>
#include <map>

#include "pc/cp437.h"
#include "pc/utf8.h"

namespace lsp {

namespace {

// The byte offsets of the start of line and of its end (before its end of
// line); both text.size() for a line beyond the last.
void line_span(std::string_view text, int line, std::size_t& begin, std::size_t& end) {
    std::size_t at = 0;
    for (int l = 0; l < line; ++l) {
        const std::size_t e = text.find_first_of("\r\n", at);
        if (e == std::string_view::npos) {
            begin = end = text.size();
            return;
        }
        // CR LF is passed as one line end; otherwise it would count as an extra empty line.
        at = e + (text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n' ? 2 : 1);
    }
    begin = at;
    const std::size_t e = text.find_first_of("\r\n", at);
    end = e == std::string_view::npos ? text.size() : e;
}

// The code point at text[i] of a sequence of n bytes (a valid one).
char32_t code_point(std::string_view text, std::size_t i, std::size_t n) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    if (n == 1) return b(0);
    // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // C3 A9 gives 3 << 6 | 0x29 = 0xE9.
    char32_t c = b(0) & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (b(k) & 0x3F);
    return c;
}

// The bytes of one character at text[i]: an invalid byte counts as one.
std::size_t step(std::string_view text, std::size_t i) {
    const std::size_t n = pc::utf8_sequence_at(text, i);
    return n == 0 ? 1 : n;
}

// In UTF-16 only a four-byte sequence takes two units, a surrogate pair.
int units(std::size_t bytes, Encoding enc) {
    if (enc == Encoding::utf8) return static_cast<int>(bytes);
    return bytes == 4 ? 2 : 1;
}

}  // namespace

std::size_t offset_of(std::string_view text, Position p, Encoding enc) {
    if (p.line < 0) return 0;
    std::size_t begin = 0, end = 0;
    line_span(text, p.line, begin, end);
    std::size_t at = begin;
    int counted = 0;
    // Whole characters only: a position between the two units of a pair lands after the character.
    while (at < end && counted < p.character) {
        const std::size_t n = std::min(step(text, at), end - at);
        counted += units(n, enc);
        at += n;
    }
    return at;
}

int line_length(std::string_view text, int line, Encoding enc) {
    std::size_t begin = 0, end = 0;
    line_span(text, line, begin, end);
    int counted = 0;
    for (std::size_t at = begin; at < end;) {
        const std::size_t n = std::min(step(text, at), end - at);
        counted += units(n, enc);
        at += n;
    }
    return counted;
}

std::string_view line_at(std::string_view text, int line) {
    if (line < 0) return {};
    std::size_t begin = 0, end = 0;
    line_span(text, line, begin, end);
    return text.substr(begin, end - begin);
}

int units_before(std::string_view line, int chars, Encoding enc) {
    int counted = 0;
    std::size_t at = 0;
    for (int c = 0; c < chars && at < line.size(); ++c) {
        const std::size_t n = std::min(step(line, at), line.size() - at);
        counted += units(n, enc);
        at += n;
    }
    return counted;
}

int chars_before(std::string_view line, int wanted, Encoding enc) {
    int counted = 0, chars = 0;
    std::size_t at = 0;
    while (at < line.size() && counted < wanted) {
        const std::size_t n = std::min(step(line, at), line.size() - at);
        counted += units(n, enc);
        at += n;
        ++chars;
    }
    // Rounds down, unlike offset_of: unit 1 of a two-unit character at the start gives 0
    // characters.
    return counted > wanted ? chars - 1 : chars;
}

void apply_edit(std::string& text, Position from, Position to, std::string_view new_text, Encoding enc) {
    std::size_t a = offset_of(text, from, enc);
    std::size_t b = offset_of(text, to, enc);
    // For a reversed range b - a would wrap around, and everything after a would be replaced.
    if (b < a) std::swap(a, b);
    text.replace(a, b - a, new_text);
}

std::string utf8_to_cp437(std::string_view text) {
    static const std::map<char32_t, char> table = [] {
        std::map<char32_t, char> t;
        // Counts down so that the lowest byte wins if two share a character.
        for (int c = 255; c >= 0; --c) t[pc::cp437_to_unicode(static_cast<std::uint8_t>(c))] = static_cast<char>(c);
        return t;
    }();
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = pc::utf8_sequence_at(text, i);
        if (n == 0) {
            out += '?';
            ++i;
            continue;
        }
        const char32_t c = code_point(text, i, n);
        // ASCII keeps its value without a lookup, line ends and tabs included.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            const auto f = table.find(c);
            out += f == table.end() ? '?' : f->second;
        }
        i += n;
    }
    return out;
}

}  // namespace lsp

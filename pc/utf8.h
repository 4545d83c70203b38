// UTF-8 sequences: how long one is by its first byte, and whether bytes are
// well-formed UTF-8.  The terminal's keys, host file names, the JSON form
// of a design and install's log all read UTF-8 by these rules.
#pragma once

#include <cstddef>
#include <string_view>

namespace pc {

// The length of the sequence a byte begins: 1 for ASCII, 2 for C2h to
// DFh, 3 for E0h to EFh, 4 for F0h to F4h; 0 for a byte no sequence begins
// with (a continuation byte 80h to BFh, C0h and C1h, which could only begin
// an overlong form, and F5h and above, which would pass U+10FFFF).
constexpr std::size_t utf8_sequence_length(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead <= 0xF4 ? 4 : 0;
}

// The length of the well-formed sequence at s[i] (no overlong form, no
// surrogate, nothing above U+10FFFF, not cut by the end of s), or 0.
std::size_t utf8_sequence_at(std::string_view s, std::size_t i);

// True when the bytes are well-formed UTF-8 throughout.
bool utf8_valid(std::string_view bytes);

}  // namespace pc

// Code page 437 to Unicode, the whole table: 00h-1Fh as their screen glyphs
// (☺ ☻ ♥ ... ☼ ... ► ◄), 7Fh as ⌂, 80h-FFh as the accented letters, box
// drawing, blocks and shades.  Cell 00h shows as a blank.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

char32_t cp437_to_unicode(std::uint8_t c);
// UTF-8 of one code page 437 character (1 to 3 bytes).
std::string_view cp437_utf8(std::uint8_t c);
// UTF-8 of a code page 437 byte string.
std::string cp437_to_utf8(std::string_view bytes);

}  // namespace pc

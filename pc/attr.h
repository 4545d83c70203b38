// How a PC video attribute looks on a terminal.
//
// Colour adapter: foreground in bits 0-3 (bit 3 bright), background in
// bits 4-6, bit 7 blink.  Monochrome adapter: 07h normal, 0Fh bright, 70h
// reverse, 01h underline, and 00h, 08h, 80h, 88h show nothing.
#pragma once

#include <cstdint>

namespace pc::attr {

// What the terminal offers: no colours, the 8 colours (bright foreground
// drawn as bold), or 16 (bright foreground as colours 8-15).
enum class Palette { none, eight, sixteen };

struct Look {
    // Terminal colour numbers (curses order: 1 red, 4 blue; 8-15 bright).
    std::uint8_t fg = 7, bg = 0;
    bool bold = false, blink = false, underline = false, reverse = false;
    // The cell shows as a blank whatever its character.
    bool blank = false;
};

// The look of `attribute` for the monochrome (`mono`) or colour meaning.
Look look(std::uint8_t attribute, bool mono, Palette palette);

// Colour pair of a foreground / background pair of terminal colours: all
// 64 (eight) or 128 (sixteen) combinations get a pair, with grey on black
// as pair 0, the terminal's default pair.
int pair_number(int fg, int bg, Palette palette);

}  // namespace pc::attr

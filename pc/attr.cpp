#include "pc/attr.h"

namespace pc::attr {
namespace {

// CGA colour order (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 grey) to the terminal's (1 red, 2 green, 3 yellow, 4 blue,
// 5 magenta, 6 cyan, 7 white).
constexpr std::uint8_t terminal_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

Look mono_look(std::uint8_t a) {
    Look l;
    l.blink = (a & 0x80) != 0;
    int fg = a & 0x07, bg = (a >> 4) & 0x07;
    if (fg == 0 && bg == 0) {
        l.blank = true;
        l.blink = false;
        return l;
    }
    l.bold = (a & 0x08) != 0;
    if (bg == 7 && fg == 0) l.reverse = true;
    else if (fg == 1 && bg == 0) l.underline = true;
    return l;
}

// A colour attribute on a terminal without colours: a light background
// becomes reverse video, a foreground as dark as the background a blank.
// (Left to the implementer; the programs' own colour choices read well
// this way: 70h bars reverse, 1Fh and 07h plain.)
Look colourless_look(std::uint8_t a) {
    Look l;
    int fg = a & 0x07, bg = (a >> 4) & 0x07;
    l.bold = (a & 0x08) != 0;
    l.blink = (a & 0x80) != 0;
    if (fg == bg && !l.bold) l.blank = true;
    else if (bg == 7 || (bg != 0 && fg == 0)) l.reverse = true;
    return l;
}

}  // namespace

Look look(std::uint8_t a, bool mono, Palette palette) {
    if (mono) return mono_look(a);
    if (palette == Palette::none) return colourless_look(a);
    Look l;
    l.fg = terminal_colour[a & 0x07];
    l.bg = terminal_colour[(a >> 4) & 0x07];
    l.blink = (a & 0x80) != 0;
    if (a & 0x08) {
        if (palette == Palette::sixteen) l.fg = static_cast<std::uint8_t>(l.fg + 8);
        else l.bold = true;
    }
    return l;
}

int pair_number(int fg, int bg, Palette palette) {
    int n = fg + (palette == Palette::sixteen ? 16 : 8) * bg;
    // Swap grey on black (7) with black on black (0), so that the most
    // common look is the default pair.
    if (n == 7) return 0;
    if (n == 0) return 7;
    return n;
}

}  // namespace pc::attr

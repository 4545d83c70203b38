// Decoding of the bytes a terminal sends for a key press into the DOS key
// bytes the programs read: an ordinary key as its code page 437 character,
// an extended key as 0 followed by its scan code.
//
// Understood: plain bytes (Backspace 7Fh becomes 08h, Ctrl-@ 00h becomes
// the extended key 03h), UTF-8 characters that exist in code page 437
// (others are dropped), and the escape sequences of xterm
// and its descendants (tmux, screen, most emulators: CSI and SS3 forms with
// the modifier parameter, CSI 1;5D for Ctrl-Left), rxvt (ESC[7~ Home,
// ESC Od Ctrl-Left, ESC[5^ Ctrl-PgUp) and the Linux console (ESC[[A F1).
// Sequences that mean no PC key (focus reports, keypad 5, unknown finals)
// are swallowed whole so that their bytes never reach a program as text.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc::keys {

struct Decoded {
    // Bytes taken from the front of the input; 0 means the input is the
    // start of a longer sequence and more bytes are needed.
    int used = 0;
    // DOS bytes produced: 0 (swallowed), 1 (character) or 2 (0, scan code).
    int count = 0;
    std::uint8_t dos[2] = {0, 0};
};

// Decodes the key at the front of `in`.  `complete`: no further bytes are
// coming (the short wait after an Esc has passed), so a prefix such as a
// lone Esc is decided as what it is instead of asking for more.
Decoded decode(std::string_view in, bool complete);

// The code page 437 byte for a Unicode character typed on the terminal
// (80h-FFh only; the ASCII range arrives as itself), or -1 when code page
// 437 has no such character.
int cp437_from_unicode(char32_t u);

}  // namespace pc::keys

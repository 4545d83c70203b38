// Code page 437 as Unicode: the glyphs the PC's character generator shows
// for every byte, control codes included.
#include "pc/cp437.h"

#include <array>

namespace pc {
namespace {

// Byte 00h is shown as a blank, the way an empty cell looks on the screen.
constexpr char32_t glyphs[] =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    U" !\"#$%&'()*+,-./0123456789:;<=>?"
    U"@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    U"`abcdefghijklmnopqrstuvwxyz{|}~⌂"
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
static_assert(sizeof(glyphs) / sizeof(glyphs[0]) == 257, "256 glyphs");

struct Utf8Table {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<std::uint8_t, 256> len{};
    Utf8Table() {
        for (int i = 0; i < 256; ++i) {
            char32_t c = glyphs[i];
            auto& b = bytes[i];
            if (c < 0x80) {
                b[0] = static_cast<char>(c);
                len[i] = 1;
            } else if (c < 0x800) {
                b[0] = static_cast<char>(0xC0 | (c >> 6));
                b[1] = static_cast<char>(0x80 | (c & 0x3F));
                len[i] = 2;
            } else {
                b[0] = static_cast<char>(0xE0 | (c >> 12));
                b[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                b[2] = static_cast<char>(0x80 | (c & 0x3F));
                len[i] = 3;
            }
        }
    }
};

const Utf8Table& utf8() {
    static const Utf8Table table;
    return table;
}

}  // namespace

char32_t cp437_to_unicode(std::uint8_t c) { return glyphs[c]; }

std::string_view cp437_utf8(std::uint8_t c) {
    const Utf8Table& t = utf8();
    return std::string_view(t.bytes[c].data(), t.len[c]);
}

std::string cp437_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) out += cp437_utf8(static_cast<std::uint8_t>(ch));
    return out;
}

}  // namespace pc

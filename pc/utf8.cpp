/*
 * Checks UTF-8 by decoding it: utf8_valid steps on by each length utf8_sequence_at returns, and a
 * 0 ends it.
 */
#include "pc/utf8.h"

namespace pc {

std::size_t utf8_sequence_at(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = utf8_sequence_length(b);
    if (n <= 1) return n;
    if (i + n > s.size()) return 0;
    char32_t c = b & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        const auto cb = static_cast<unsigned char>(s[i + k]);
        if ((cb & 0xC0) != 0x80) return 0;
        c = c << 6 | (cb & 0x3F);
    }
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // E0 80 80 passes the checks above but decodes to 0, below the 800h a three-byte form must
    // reach.
    if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return n;
}

bool utf8_valid(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = utf8_sequence_at(bytes, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}  // namespace pc

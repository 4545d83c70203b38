/*
 * Copies the text in one pass, replacing control bytes and the caller's extra bytes with hex
 * escapes.
 */
#include "pc/printable.h"

#include <cstdio>

namespace pc {

std::string printable(std::string_view text, std::string_view also) {
    std::string out;
    out.reserve(text.size());
    const auto hex = [&out](unsigned char b) {
        // Four characters of escape plus the terminating null.
        char buf[5];
        std::snprintf(buf, sizeof buf, "\\x%02X", b);
        out += buf;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b == 0x7F || also.find(text[i]) != std::string_view::npos) {
            hex(b);
        } else if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // Both bytes are escaped here, the index stepping past the second: C2 9B becomes
            // \xC2\x9B.
            hex(b);
            hex(static_cast<unsigned char>(text[++i]));
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace pc

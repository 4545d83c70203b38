/*
 * Walks a host name one UTF-8 sequence at a time; a length of 0 marks a byte outside any, which is
 * replaced alone so that the walk resumes at the very next byte.
 */
#include "pc/host_name_text.h"

#include <cstdio>

#include "pc/keydecode.h"
#include "pc/printable.h"
#include "pc/utf8.h"

namespace pc {

std::string host_name_text(std::string_view host) {
    std::string utf8;
    utf8.reserve(host.size());
    for (std::size_t i = 0; i < host.size();) {
        const std::size_t n = utf8_sequence_at(host, i);
        if (n == 0) {
            // Room for four characters and the NUL; without the cast a negative char would print
            // as FFFFFFE9, cut short.
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(host[i]));
            utf8 += buf;
            ++i;
        } else {
            utf8.append(host.substr(i, n));
            i += n;
        }
    }
    return printable(utf8);
}

std::string host_name_cp437(std::string_view host) {
    std::string out;
    out.reserve(host.size());
    for (std::size_t i = 0; i < host.size();) {
        const std::size_t n = utf8_sequence_at(host, i);
        if (n == 0) {
            out += '?';
            ++i;
            continue;
        }
        // Payload bits of the lead byte, then six per further byte: C3 A9 gives 3, then 3 << 6 |
        // 29h = E9h.
        char32_t c = static_cast<unsigned char>(host[i]) & (n == 1 ? 0x7F : n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
        for (std::size_t k = 1; k < n; ++k) c = c << 6 | (static_cast<unsigned char>(host[i + k]) & 0x3F);
        // cp437_from_unicode() searches only 80h-FFh, so ASCII is settled first.
        const int byte = c < 0x20 || c == 0x7F ? -1 : c < 0x80 ? static_cast<int>(c) : keys::cp437_from_unicode(c);
        out += byte < 0 ? '?' : static_cast<char>(byte);
        i += n;
    }
    return out;
}

}  // namespace pc

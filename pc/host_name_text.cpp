#include "pc/host_name_text.h"

#include <cstdio>

#include "pc/keydecode.h"
#include "pc/printable.h"

namespace pc {

namespace {

// The length of the well-formed UTF-8 sequence at s[i], or 0.
std::size_t sequence_at(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return 1;
    std::size_t n;
    char32_t c, least;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2, c = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3, c = b & 0x0F, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4, c = b & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto cb = static_cast<unsigned char>(s[i + k]);
        if ((cb & 0xC0) != 0x80) return 0;
        c = c << 6 | (cb & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

bool utf8_valid(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = sequence_at(bytes, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string host_name_text(std::string_view host) {
    std::string utf8;
    utf8.reserve(host.size());
    for (std::size_t i = 0; i < host.size();) {
        const std::size_t n = sequence_at(host, i);
        if (n == 0) {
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
        const std::size_t n = sequence_at(host, i);
        if (n == 0) {
            out += '?';
            ++i;
            continue;
        }
        char32_t c = static_cast<unsigned char>(host[i]) & (n == 1 ? 0x7F : n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
        for (std::size_t k = 1; k < n; ++k) c = c << 6 | (static_cast<unsigned char>(host[i + k]) & 0x3F);
        const int byte = c < 0x20 || c == 0x7F ? -1 : c < 0x80 ? static_cast<int>(c) : keys::cp437_from_unicode(c);
        out += byte < 0 ? '?' : static_cast<char>(byte);
        i += n;
    }
    return out;
}

}  // namespace pc

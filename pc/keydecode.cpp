#include "pc/keydecode.h"

#include <array>
#include <cstddef>

#include "pc/cp437.h"
#include "pc/keyboard.h"
#include "pc/utf8.h"

namespace pc::keys {
namespace {

// The extended keys a terminal sequence can name, and their scan codes
// plain, with Shift, with Ctrl and with Alt (the enhanced keyboard's).
enum Key { k_up, k_down, k_left, k_right, k_home, k_end, k_pgup, k_pgdn,
           k_ins, k_del, k_f1, k_f2, k_f3, k_f4, k_f5, k_f6, k_f7, k_f8,
           k_f9, k_f10, k_f11, k_f12, k_count, k_none = -1 };

enum Mod { m_plain, m_shift, m_ctrl, m_alt };

constexpr std::array<std::array<std::uint8_t, 4>, k_count> scan_codes = {{
    {scan::up, scan::up, 0x8D, 0x98},
    {scan::down, scan::down, 0x91, 0xA0},
    {scan::left, scan::left, scan::ctrl_left, 0x9B},
    {scan::right, scan::right, scan::ctrl_right, 0x9D},
    {scan::home, scan::home, scan::ctrl_home, 0x97},
    {scan::end, scan::end, scan::ctrl_end, 0x9F},
    {scan::pgup, scan::pgup, scan::ctrl_pgup, 0x99},
    {scan::pgdn, scan::pgdn, scan::ctrl_pgdn, 0xA1},
    {scan::ins, scan::ins, 0x92, 0xA2},
    {scan::del, scan::del, 0x93, 0xA3},
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69},
    {0x3D, 0x56, 0x60, 0x6A}, {0x3E, 0x57, 0x61, 0x6B},
    {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F},
    {0x43, 0x5C, 0x66, 0x70}, {0x44, 0x5D, 0x67, 0x71},
    {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
}};

Decoded chars(int used, int n, std::uint8_t a = 0, std::uint8_t b = 0) {
    Decoded d;
    d.used = used;
    d.count = n;
    d.dos[0] = a;
    d.dos[1] = b;
    return d;
}
Decoded swallow(int used) { return chars(used, 0); }
Decoded extended(int used, std::uint8_t scan_code) { return chars(used, 2, 0, scan_code); }
Decoded need_more() { return Decoded{}; }

Decoded key(int used, Key k, Mod m) {
    if (k == k_none) return swallow(used);
    return extended(used, scan_codes[static_cast<std::size_t>(k)][m]);
}

// xterm's modifier parameter: 1 + (1 Shift | 2 Alt | 4 Ctrl | 8 Meta).
// A PC key carries one modifier; Ctrl wins over Alt over Shift.
Mod modifier(int param) {
    if (param < 2) return m_plain;
    int bits = param - 1;
    if (bits & 4) return m_ctrl;
    if (bits & (2 | 8)) return m_alt;
    if (bits & 1) return m_shift;
    return m_plain;
}

// Keys of the letter keys' final bytes: CSI A, SS3 A, CSI 1;5A ...
Key letter_key(char c) {
    switch (c) {
    case 'A': return k_up;
    case 'B': return k_down;
    case 'C': return k_right;
    case 'D': return k_left;
    case 'H': return k_home;
    case 'F': return k_end;
    case 'P': return k_f1;
    case 'Q': return k_f2;
    case 'R': return k_f3;
    case 'S': return k_f4;
    default: return k_none;
    }
}

// Keys of CSI n ~ (and rxvt's CSI n ^ / $ / @).
Key tilde_key(int n) {
    switch (n) {
    case 1: case 7: return k_home;
    case 2: return k_ins;
    case 3: return k_del;
    case 4: case 8: return k_end;
    case 5: return k_pgup;
    case 6: return k_pgdn;
    case 11: return k_f1;
    case 12: return k_f2;
    case 13: return k_f3;
    case 14: return k_f4;
    case 15: return k_f5;
    case 17: return k_f6;
    case 18: return k_f7;
    case 19: return k_f8;
    case 20: return k_f9;
    case 21: return k_f10;
    case 23: return k_f11;
    case 24: return k_f12;
    default: return k_none;
    }
}

bool in_range(char c, int lo, int hi) {
    auto u = static_cast<unsigned char>(c);
    return u >= lo && u <= hi;
}

// Longest escape sequence looked at; anything longer is swallowed.
constexpr std::size_t max_sequence = 32;

// CSI: ESC [ parameters intermediates final.
Decoded decode_csi(std::string_view in, bool complete) {
    std::size_t i = 2;
    // Linux console F1-F5: ESC [ [ A..E.
    if (i < in.size() && in[i] == '[') {
        if (i + 1 >= in.size()) return complete ? chars(1, 1, 0x1B) : need_more();
        char c = in[i + 1];
        if (c >= 'A' && c <= 'E') return key(4, static_cast<Key>(k_f1 + (c - 'A')), m_plain);
        return swallow(4);
    }
    std::size_t params = i;
    while (i < in.size() && in_range(in[i], 0x30, 0x3F)) ++i;
    std::size_t params_end = i;
    while (i < in.size() && in_range(in[i], 0x20, 0x2F)) ++i;
    if (i >= in.size()) {
        if (i >= max_sequence) return swallow(static_cast<int>(i));
        return complete ? chars(1, 1, 0x1B) : need_more();
    }
    // A byte that cannot be part of a sequence: the sequence was cut short
    // (by the next key's Esc, for example); drop what there is of it.
    if (!in_range(in[i], 0x40, 0x7E)) return swallow(static_cast<int>(i));
    int used = static_cast<int>(i + 1);
    char final = in[i];
    if (params_end > params && !in_range(in[params], 0x30, 0x3B)) return swallow(used);  // private (<, =, >, ?)
    if (params_end != i) return swallow(used);  // intermediates: no key uses them

    // Up to two numeric parameters; a missing one reads as 1 (the default).
    int p[2] = {1, 1};
    int np = 0;
    int value = -1;
    for (std::size_t j = params; j < params_end; ++j) {
        char c = in[j];
        if (c == ';') {
            if (np < 2) p[np] = value < 0 ? 1 : value;
            ++np;
            value = -1;
        } else if (c >= '0' && c <= '9') {
            if (value < 1000) value = (value < 0 ? 0 : value * 10) + (c - '0');
        } else {
            return swallow(used);
        }
    }
    if (np < 2) p[np] = value < 0 ? 1 : value;
    Mod m = modifier(p[1]);

    switch (final) {
    case '~': return key(used, tilde_key(p[0]), m);
    case '^': return key(used, tilde_key(p[0]), m_ctrl);   // rxvt Ctrl
    case '$': return key(used, tilde_key(p[0]), m_shift);  // rxvt Shift
    case '@': return key(used, tilde_key(p[0]), m_ctrl);   // rxvt Ctrl+Shift
    case 'Z': return extended(used, scan::shift_tab);
    case 'a': return key(used, k_up, m_shift);  // rxvt Shift+arrows
    case 'b': return key(used, k_down, m_shift);
    case 'c': return key(used, k_right, m_shift);
    case 'd': return key(used, k_left, m_shift);
    default: return key(used, letter_key(final), m);
    }
}

// SS3: ESC O [modifier digit] final.
Decoded decode_ss3(std::string_view in, bool complete) {
    std::size_t i = 2;
    int mod_param = 1;
    if (i < in.size() && in[i] >= '1' && in[i] <= '9') mod_param = in[i++] - '0';
    if (i >= in.size()) return complete ? chars(1, 1, 0x1B) : need_more();
    char final = in[i];
    int used = static_cast<int>(i + 1);
    if (!in_range(final, 0x40, 0x7E)) return chars(1, 1, 0x1B);
    switch (final) {
    case 'a': return key(used, k_up, m_ctrl);  // rxvt Ctrl+arrows
    case 'b': return key(used, k_down, m_ctrl);
    case 'c': return key(used, k_right, m_ctrl);
    case 'd': return key(used, k_left, m_ctrl);
    case 'M': return chars(used, 1, 0x0D);  // keypad Enter
    case 'X': return chars(used, 1, '=');
    default: break;
    }
    if (final >= 'j' && final <= 'y') {
        // Application keypad: * + , - . / 0-9.
        static constexpr std::string_view pad = "*+,-./0123456789";
        return chars(used, 1, static_cast<std::uint8_t>(pad[static_cast<std::size_t>(final - 'j')]));
    }
    return key(used, letter_key(final), modifier(mod_param));
}

Decoded decode_escape(std::string_view in, bool complete) {
    if (in.size() < 2) return complete ? chars(1, 1, 0x1B) : need_more();
    char c = in[1];
    if (c == '[') return decode_csi(in, complete);
    if (c == 'O') return decode_ss3(in, complete);
    // Esc, and what follows is its own key: the programs know no Alt keys,
    // and Esc typed just before a letter must stay Esc.
    return chars(1, 1, 0x1B);
}

Decoded decode_utf8(std::string_view in, bool complete) {
    auto lead = static_cast<unsigned char>(in[0]);
    const std::size_t len = utf8_sequence_length(lead);
    if (len < 2) return swallow(1);
    char32_t u = lead & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (std::size_t i = 1; i < len; ++i) {
        if (i >= in.size()) return complete ? swallow(static_cast<int>(i)) : need_more();
        auto b = static_cast<unsigned char>(in[i]);
        if ((b & 0xC0) != 0x80) return swallow(static_cast<int>(i));
        u = (u << 6) | (b & 0x3F);
    }
    int c = cp437_from_unicode(u);
    if (c < 0) return swallow(static_cast<int>(len));
    return chars(static_cast<int>(len), 1, static_cast<std::uint8_t>(c));
}

}  // namespace

int cp437_from_unicode(char32_t u) {
    for (int c = 0x80; c <= 0xFF; ++c)
        if (cp437_to_unicode(static_cast<std::uint8_t>(c)) == u) return c;
    return -1;
}

Decoded decode(std::string_view in, bool complete) {
    if (in.empty()) return need_more();
    auto c = static_cast<unsigned char>(in[0]);
    if (c == 0x1B) return decode_escape(in, complete);
    if (c == 0x7F) return chars(1, 1, 0x08);         // Backspace as most terminals send it
    if (c == 0x00) return extended(1, 0x03);         // Ctrl-@ (Ctrl-2 on the PC)
    if (c >= 0x80) return decode_utf8(in, complete);
    return chars(1, 1, c);
}

}  // namespace pc::keys

// DOS names: ASCII case, the 8.3 form of a name and DOS wildcards.  These
// are the DOS rules every program and the rest of the layer share; none of
// them depends on the host's locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pc {

// ASCII upper case: only a to z change, every other byte (and, for a key
// code, every other value) stays as it is.
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr int ascii_upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
std::string ascii_upper(std::string_view s);
// Equal without regard to ASCII case.
bool ascii_same(std::string_view a, std::string_view b);

// Hash and equality of names without regard to ASCII case, for tables
// keyed by names as they were first written (looked up by any view).
struct AsciiCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const {
        std::size_t h = 14695981039346656037ull;  // FNV-1a
        for (char c : s) h = (h ^ static_cast<unsigned char>(ascii_upper(c))) * 1099511628211ull;
        return h;
    }
};
struct AsciiCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return ascii_same(a, b); }
};

// True when a host name can be shown as a DOS 8.3 name: one dot at most
// and not at the end, a base of 1 to 8 and an extension of at most 3
// characters, and no byte a DOS name cannot hold (controls, blanks, 7Fh and
// above, "*+,/:;<=>?[\]|).
bool dos_name_ok(std::string_view host_name);
// A DOS name without an extension: a base name, as stored for a file to
// which its program adds the extension (a dictionary's, a table's).
bool dos_base_name_ok(std::string_view name);

// The DOS alias number n (1 and up) of a host name that is no DOS name:
// the name split at its last dot, blanks and dots dropped, each character
// DOS cannot hold (a UTF-8 sequence counts as one) made "_", letters in
// upper case; then the base cut so that "~n" follows within 8 characters,
// and the extension's first 3 characters ("my design.sd", 1: MYDESI~1.SD).
std::string dos_alias(std::string_view host_name, int n);

// DOS wildcard match of one name against one pattern, 8.3 style: name and
// extension compared as separate fields split at the last dot, `?` matches
// any character or the end of its field, `*` the rest of its field, a
// pattern without a dot has an empty extension, and `*.*` matches every
// name.  Case-insensitive.
bool wild_match(std::string_view pattern, std::string_view name);

}  // namespace pc

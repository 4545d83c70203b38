// DOS names: ASCII case, 8.3 names and wildcards.
#include "pc/dos_names.h"

namespace pc {

// Compares, checks, shortens and matches names by DOS rules, working on bytes and holding no
// state. dos_name_ok tells whether a host name can stand as it is, and dos_alias builds a numbered
// short form from a name. wild_match splits pattern and name with split_fields and lets
// match_field compare base with base and extension with extension. Case is folded by ascii_upper
// throughout, so the locale has no influence.
std::string ascii_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ascii_upper(c);
    return out;
}

bool ascii_same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
    return true;
}

namespace {

// A byte no DOS name holds: a control, 7Fh and above (host names in other
// encodings could not be shown as the same name), or one of DOS's
// separators and wildcards.  The blank is a matter of each caller: an 8.3
// name cannot hold one, an alias drops it.
bool dos_forbidden(char c) {
    static constexpr std::string_view separators = "\"*+,/:;<=>?[\\]|";
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u >= 0x7F || separators.find(c) != std::string_view::npos;
}

}  // namespace

bool dos_name_ok(std::string_view n) {
    if (n.empty() || n[0] == '.' || n.back() == '.') return false;
    std::size_t dot = n.find('.');
    if (dot != std::string_view::npos && n.find('.', dot + 1) != std::string_view::npos)
        return false;
    std::string_view base = n.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : n.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    for (char c : n)
        if (c == ' ' || dos_forbidden(c)) return false;
    return true;
}

bool dos_base_name_ok(std::string_view n) { return dos_name_ok(n) && n.find('.') == std::string_view::npos; }

namespace {

// The characters of one field of an alias.
std::string alias_field(std::string_view s) {
    std::string out;
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == ' ' || c == '.') continue;
        if (u >= 0x80 && u < 0xC0) continue;  // the rest of a UTF-8 sequence
        out += dos_forbidden(c) ? '_' : ascii_upper(c);
    }
    return out;
}

}  // namespace

std::string dos_alias(std::string_view host_name, int n) {
    std::size_t dot = host_name.rfind('.');
    if (dot == 0) dot = std::string_view::npos;  // ".profile" has no extension
    std::string base = alias_field(host_name.substr(0, dot));
    std::string ext = dot == std::string_view::npos ? std::string() : alias_field(host_name.substr(dot + 1));
    const std::string tail = "~" + std::to_string(n);
    // A base that held only dropped characters still needs one: " .txt" with number 1 gives
    // _~1.TXT.
    if (base.empty()) base = "_";
    // The tail keeps its full length and the base gives way: "~1" leaves 6 characters, "~12"
    // leaves 5.
    if (base.size() + tail.size() > 8) base.resize(tail.size() < 8 ? 8 - tail.size() : 1);
    std::string out = base + tail;
    if (!ext.empty()) out += "." + ext.substr(0, 3);
    return out;
}

namespace {

// Splits a name into its 8.3 fields at the last dot; "." and ".." are names
// without an extension.
void split_fields(std::string_view s, std::string_view& base, std::string_view& ext) {
    // Split at the last dot, ".." would become the base "." with an empty extension.
    if (s == "." || s == "..") {
        base = s;
        ext = {};
        return;
    }
    std::size_t dot = s.rfind('.');
    if (dot == std::string_view::npos) {
        base = s;
        ext = {};
    } else {
        base = s.substr(0, dot);
        ext = s.substr(dot + 1);
    }
}

bool match_field(std::string_view p, std::string_view s) {
    std::size_t j = 0;
    for (char c : p) {
        // Whatever follows the star in this field is not looked at, so "A*B" matches "AXC".
        if (c == '*') return true;
        if (c == '?') {
            if (j < s.size()) ++j;  // also matches the end of the field
            continue;
        }
        if (j >= s.size() || ascii_upper(s[j]) != ascii_upper(c)) return false;
        ++j;
    }
    return j == s.size();
}

}  // namespace

bool wild_match(std::string_view pattern, std::string_view name) {
    std::string_view pb, pe, nb, ne;
    split_fields(pattern, pb, pe);
    split_fields(name, nb, ne);
    // Both fields must match, so "*" finds "README" but not "README.TXT", whose extension meets an
    // empty pattern.
    return match_field(pb, nb) && match_field(pe, ne);
}

}  // namespace pc

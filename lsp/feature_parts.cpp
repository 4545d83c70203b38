/*
 * Turns a request's parameters into a source and a position, finds the token that stands there,
 * and turns the analysis' lines and columns back into protocol JSON. hit_at() goes from the
 * client's 0-based line and encoded character to a 1-based line and a character column; pos() goes
 * the other way, and both read text through source_line(), which keeps an index per thread while a
 * LineIndexScope lives. The name lookups return pointers into the sources' analyses, so their
 * results hold only while those stay in place.
 */
#include "lsp/feature_parts.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>

#include "analyser/analysis/names.h"
#include "lsp/uri.h"
#include "pc/cp437.h"
#include "pc/utf8.h"

namespace lsp::feat {

namespace {

// The characters of a line (UTF-8; an invalid byte is one) as the byte
// offset of each, and the line's size at the end.
std::vector<std::size_t> char_offsets(std::string_view line) {
    // For "aéb" the offsets are 0, 1, 3 and the closing 4, so character c spans at[c] to at[c +
    // 1], the last one included.
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < line.size();) {
        at.push_back(i);
        const std::size_t n = pc::utf8_sequence_at(line, i);
        i += n == 0 ? 1 : n;
    }
    at.push_back(line.size());
    return at;
}

// The byte offsets where the lines of each source begin, for the request.
thread_local std::map<const Source*, std::vector<std::size_t>>* line_starts = nullptr;

int units_at(const Source& s, int line, int col, Encoding enc) { return units_before(source_line(s, line - 1), col, enc); }

// A token at column 4 of length 3 holds columns 4 to 6, and just_after() takes column 7. A token
// of length 0 counts as one column wide here but has no position after it; a negative column
// matches neither.
bool within(const qv::Where& w, int col) { return w.col >= 0 && col >= w.col && col < w.col + std::max(w.len, 1); }
bool just_after(const qv::Where& w, int col) { return w.col >= 0 && w.len > 0 && col == w.col + w.len; }

}  // namespace

LineIndexScope::LineIndexScope() { line_starts = new std::map<const Source*, std::vector<std::size_t>>(); }

// Setting the pointer back to null matters as much as the delete: source_line() tests it to choose
// between the index and a scan of the text.
LineIndexScope::~LineIndexScope() {
    delete line_starts;
    line_starts = nullptr;
}

std::string_view source_line(const Source& s, int line) {
    if (!line_starts) return line_at(s.text, line);
    // Sources are keyed by address, so a source must not move or change its text while the scope
    // lives, or the stored starts would no longer fit.
    auto it = line_starts->find(&s);
    if (it == line_starts->end()) {
        std::vector<std::size_t> starts{0};
        const std::string_view t = s.text;
        // A CR before an LF is passed over so that the pair ends one line: "a\r\nb\rc" gives the
        // starts 0, 3 and 5.
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t[i] == '\n' || (t[i] == '\r' && (i + 1 >= t.size() || t[i + 1] != '\n'))) starts.push_back(i + 1);
        it = line_starts->emplace(&s, std::move(starts)).first;
    }
    const std::vector<std::size_t>& starts = it->second;
    if (line < 0 || static_cast<std::size_t>(line) >= starts.size()) return {};
    const std::string_view rest = std::string_view(s.text).substr(starts[static_cast<std::size_t>(line)]);
    return rest.substr(0, rest.find_first_of("\r\n"));
}

bool same_name(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts keep code page 437 bytes above 127 from reaching toupper as negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

std::string utf8(std::string_view cp437) { return pc::cp437_to_utf8(cp437); }

std::string_view name_of(const qv::Analysis& a, int id) {
    return id >= 0 && static_cast<std::size_t>(id) < a.names.size() ? std::string_view(a.name(id)) : std::string_view();
}

std::string file_name(std::string_view path) {
    // The colon counts as a separator too, so "C:A.TEM" gives "A.TEM".
    const std::size_t slash = path.find_last_of("/\\:");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

const Source* document(const WorkspaceView& view, const json& params) {
    // Each key is tested before it is read, since operator[] on a const json must not be given a
    // missing key.
    if (!params.is_object() || !params.contains("textDocument") || !params["textDocument"].is_object())
        throw InvalidParams("textDocument missing");
    const json& td = params["textDocument"];
    if (!td.contains("uri") || !td["uri"].is_string()) throw InvalidParams("textDocument.uri missing");
    return view.by_uri(td["uri"].get<std::string>());
}

Position position(const json& params) {
    if (!params.contains("position") || !params["position"].is_object()) throw InvalidParams("position missing");
    const json& p = params["position"];
    if (!p.contains("line") || !p.contains("character") || !p["line"].is_number_integer() ||
        !p["character"].is_number_integer())
        throw InvalidParams("position needs line and character");
    const long long line = p["line"], ch = p["character"];
    // The bound keeps both numbers within int and leaves room for the line + 1 that hit_at()
    // computes.
    if (line < 0 || ch < 0 || line > 1 << 30 || ch > 1 << 30) throw InvalidParams("position out of range");
    return {static_cast<int>(line), static_cast<int>(ch)};
}

json pos(const Source& s, int line, int col, Encoding enc) {
    return {{"line", std::max(line - 1, 0)}, {"character", units_at(s, line, std::max(col, 0), enc)}};
}

json range(const Source& s, int line, int col, int len, Encoding enc) {
    return {{"start", pos(s, line, col, enc)}, {"end", pos(s, line, col + len, enc)}};
}

json lines_range(const Source& s, int from, int to, Encoding enc) {
    // INT_MAX as the column takes in the whole last line, so the end falls after its last
    // character.
    return {{"start", {{"line", std::max(from - 1, 0)}, {"character", 0}}},
            {"end", {{"line", std::max(to - 1, 0)}, {"character", units_before(source_line(s, to - 1), INT_MAX, enc)}}}};
}

json location(const Source& s, const json& r) { return {{"uri", s.uri}, {"range", r}}; }

Hit hit_at(const Source& s, Position p, Encoding enc) {
    Hit hit;
    if (s.analysis.kept.empty()) return hit;
    const qv::Analysis& a = s.analysis;
    const qv::FileKept& k = a.kept[0];
    const std::string_view text = source_line(s, p.line);
    const int col = chars_before(text, p.character, enc);
    const int line = p.line + 1;
    // A token under the position, else one that ends right before it.
    for (const bool after : {false, true}) {
        const auto here = [&](const qv::Where& w) { return w.line == line && (after ? just_after(w, col) : within(w, col)); };
        for (const qv::LineRef& r : k.refs)
            if ((r.kind != qv::kind_call || r.name >= 0) && here({r.line, r.col, r.len})) {
                hit.kind = r.kind == qv::kind_call ? Hit::call : Hit::load;
                hit.ref = &r;
                hit.at = {r.line, r.col, r.len};
                hit.name = r.kind == qv::kind_call ? std::string(name_of(a, r.name)) : r.path;
                return hit;
            }
        for (const qv::DefSite& d : a.definitions)
            if (d.file == 0 && !d.tem_own && d.name >= 0 && here({d.line, d.col, d.len})) {
                hit.kind = Hit::definition;
                hit.def = &d;
                hit.at = {d.line, d.col, d.len};
                hit.name = name_of(a, d.name);
                return hit;
            }
        for (const qv::VarUse& u : k.uses)
            if (here(u.at)) {
                hit.kind = Hit::variable;
                hit.use = &u;
                hit.at = u.at;
                hit.name = u.name;
                return hit;
            }
        for (const qv::Token& t : k.tokens)
            if (t.kind == qv::TokenKind::builtin && here(t.at)) {
                hit.kind = Hit::builtin;
                hit.at = t.at;
                const std::vector<std::size_t> at = char_offsets(text);
                const auto from = static_cast<std::size_t>(t.at.col), to = static_cast<std::size_t>(t.at.col + t.at.len);
                // The token's columns count characters, so they go through the offsets to cut
                // bytes. A token reaching past the line's end leaves the name empty, though the
                // hit still stands.
                if (to < at.size()) hit.name = lsp::utf8_to_cp437(text.substr(at[from], at[to] - at[from]));
                return hit;
            }
    }
    return hit;
}

std::string shown_name(const Def& d) {
    if (d.site->tem_own) return file_name(d.src->path);
    return utf8(name_of(d.src->analysis, d.site->name));
}

std::vector<Def> definitions_of(const WorkspaceView& view, std::string_view name) {
    std::vector<Def> found;
    for (const Source* s : view.sources)
        for (const qv::DefSite& d : s->analysis.definitions)
            if (d.file == 0 && !d.tem_own && same_name(name_of(s->analysis, d.name), name)) found.push_back({s, &d});
    return found;
}

const Source* loaded(const WorkspaceView& view, std::string_view dos_path) {
    if (dos_path.empty() || !view.host_path) return nullptr;
    const std::string host = view.host_path(dos_path);
    return host.empty() ? nullptr : view.by_path(host);
}

std::vector<Def> lookup(const WorkspaceView& view, const Source& from, std::string_view name) {
    // All definitions are gathered once and then filtered by source; the whole list also serves as
    // the last resort.
    const std::vector<Def> all = definitions_of(view, name);
    const auto in = [&](const Source* s) {
        std::vector<Def> v;
        for (const Def& d : all)
            if (d.src == s) v.push_back(d);
        return v;
    };
    if (std::vector<Def> own = in(&from); !own.empty()) return own;
    std::vector<Def> via_loads;
    if (!from.analysis.kept.empty())
        for (const qv::LineRef& r : from.analysis.kept[0].refs)
            if (r.kind == qv::kind_lib_load || r.kind == qv::kind_tem_load)
                if (const Source* s = loaded(view, r.path))
                    for (const Def& d : in(s))
                        if (std::find_if(via_loads.begin(), via_loads.end(), [&](const Def& x) { return x.site == d.site; }) ==
                            via_loads.end())
                            via_loads.push_back(d);
    return via_loads.empty() ? all : via_loads;
}

const qv::DefSite* template_site(const Source& s) {
    for (const qv::DefSite& d : s.analysis.definitions)
        if (d.file == 0 && d.tem_own) return &d;
    return nullptr;
}

Def owner_def(const Source& s, int owner, int line) {
    if (owner == qv::no_name) return {&s, template_site(s)};
    // A function defined twice owns the lines of each definition.
    const qv::DefSite* found = nullptr;
    for (const qv::DefSite& d : s.analysis.definitions)
        if (d.file == 0 && !d.tem_own && d.name == owner && (!found || d.line <= line)) found = &d;
    return {&s, found};
}

}  // namespace lsp::feat

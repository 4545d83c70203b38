// Editing: formatting as QVflow's /E reindents, folding ranges and the
// quick fixes of the messages that name their mend.
#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

#include "analyser/analysis/scanner.h"
#include "lsp/feature_parts.h"

namespace lsp::feat {

namespace {

// The lines of a text without their ends (LF, CR LF or CR); what follows
// the last line end is one more line, as the analysis reads it.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    for (;;) {
        const std::size_t e = text.find_first_of("\r\n", at);
        if (e == std::string_view::npos) break;
        lines.push_back(text.substr(at, e - at));
        at = e + (text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n' ? 2 : 1);
    }
    lines.push_back(text.substr(at));
    return lines;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

std::size_t leading(std::string_view line) {
    std::size_t n = 0;
    while (n < line.size() && blank(line[n])) ++n;
    return n;
}

std::string_view trimmed(std::string_view line) {
    line.remove_prefix(leading(line));
    while (!line.empty() && blank(line.back())) line.remove_suffix(1);
    return line;
}

Position position_of(const json& j) {
    return position(json{{"position", j}});
}

}  // namespace

json formatting(const WorkspaceView& view, const json& params, bool range_only) {
    const Source* s = document(view, params);
    int first = 0, last = 1 << 30;
    if (range_only) {
        if (!params.contains("range") || !params["range"].is_object() || !params["range"].contains("start") ||
            !params["range"].contains("end"))
            throw InvalidParams("range missing");
        const Position from = position_of(params["range"]["start"]), to = position_of(params["range"]["end"]);
        first = from.line;
        // A range that ends at the start of a line leaves that line out.
        last = to.character == 0 && to.line > from.line ? to.line - 1 : to.line;
    }
    if (!s) return nullptr;
    json edits = json::array();
    const std::optional<std::string> copy = view.reindent ? view.reindent(*s) : std::nullopt;
    if (!copy) return edits;
    const std::vector<std::string_view> was = split_lines(s->text);
    std::vector<std::string_view> now = split_lines(*copy);
    // The copy, as the listing it is, may begin with an empty line of its
    // own.  A copy that does not match the file line for line (a line
    // longer than the analysis reads is two lines of it) is not used.
    if (now.size() == was.size() + 1 && now.front().empty()) now.erase(now.begin());
    if (was.size() != now.size()) return edits;
    for (int i = std::max(first, 0); i <= last && i < static_cast<int>(was.size()); ++i) {
        const std::string_view o = was[static_cast<std::size_t>(i)], n = now[static_cast<std::size_t>(i)];
        if (trimmed(o) != trimmed(n)) continue;  // changed in more than its blanks: left alone
        const std::size_t lo = leading(o), ln = leading(n);
        if (o.substr(0, lo) == n.substr(0, ln)) continue;
        // The blanks are one byte and one unit each in either encoding.
        edits.push_back({{"range",
                          {{"start", {{"line", i}, {"character", 0}}},
                           {"end", {{"line", i}, {"character", static_cast<int>(lo)}}}}},
                         {"newText", std::string(n.substr(0, ln))}});
    }
    return edits;
}

json folding_ranges(const WorkspaceView& view, const json& params) {
    const Source* s = document(view, params);
    if (!s) return nullptr;
    json out = json::array();
    if (s->analysis.kept.empty()) return out;
    // start line, end line (0-based), whether a code segment.
    std::set<std::pair<int, int>> seen;
    std::vector<std::tuple<int, int, bool>> folds;
    const auto add = [&](int from, int to, bool segment) {
        if (to > from && seen.insert({from, to}).second) folds.emplace_back(from, to, segment);
    };
    // A structure folds from its opening line to the line before its
    // closing word, which stays in view.
    for (const qv::Block& b : s->analysis.kept[0].blocks) add(b.from - 1, b.to - 2, b.kw == qv::kw_qvcode);
    for (const qv::DefSite& d : s->analysis.definitions)
        if (d.file == 0 && !d.tem_own) add(d.line - 1, d.end_line - 1, false);
    std::sort(folds.begin(), folds.end());
    for (const auto& [from, to, segment] : folds) {
        json f = {{"startLine", from}, {"endLine", to}};
        if (segment) f["kind"] = "region";
        out.push_back(f);
    }
    return out;
}

json code_actions(const WorkspaceView& view, const json& params) {
    const Source* s = document(view, params);
    if (!params.contains("range") || !params["range"].is_object() || !params["range"].contains("start") ||
        !params["range"].contains("end"))
        throw InvalidParams("range missing");
    const Position from = position_of(params["range"]["start"]), to = position_of(params["range"]["end"]);
    if (!s) return nullptr;
    json out = json::array();
    const json none = json::array();
    const json::json_pointer diags_at("/context/diagnostics"), only_at("/context/only");
    const json& sent = params.contains(diags_at) && params[diags_at].is_array() ? params[diags_at] : none;
    if (params.contains(only_at) && params[only_at].is_array()) {
        const json& only = params[only_at];
        // A kind asked for covers its sub-kinds.
        if (std::none_of(only.begin(), only.end(), [](const json& k) {
                return k == "quickfix" || k == "";
            }))
            return out;
    }
    for (const qv::Diag& d : s->analysis.messages) {
        if (d.file != 0 || d.fix.empty() || d.col < 0 || d.line - 1 < from.line || d.line - 1 > to.line) continue;
        const json at = range(*s, d.line, d.col, d.len, view.encoding);
        const std::string message = utf8(d.text);
        // The diagnostic the client holds for the message, else one as the
        // message reads.
        json diag = {{"range", at}, {"severity", 1}, {"source", "QVflow"}, {"message", message}};
        for (const json& c : sent)
            if (c.is_object() && c.contains("message") && c["message"] == message && c.contains("range") &&
                c["range"].is_object() && c["range"].contains("/start/line"_json_pointer) &&
                c["range"]["start"]["line"] == d.line - 1) {
                diag = c;
                break;
            }
        const std::string_view line = source_line(*s, d.line - 1);
        const std::size_t a = offset_of(line, {0, at["start"]["character"].get<int>()}, view.encoding);
        const std::size_t b = offset_of(line, {0, at["end"]["character"].get<int>()}, view.encoding);
        const std::string word(line.substr(a, b - a));
        const std::string fix = utf8(d.fix);
        out.push_back({{"title", "Replace " + word + " with " + fix},
                       {"kind", "quickfix"},
                       {"diagnostics", json::array({diag})},
                       {"isPreferred", true},
                       {"edit", {{"changes", {{s->uri, json::array({{{"range", at}, {"newText", fix}}})}}}}}});
    }
    return out;
}

}  // namespace lsp::feat

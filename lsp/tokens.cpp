// Semantic tokens: the kinds of the analysis' tokens as the legend of
// features.h numbers them, relative as the protocol encodes them.
#include <algorithm>
#include <set>
#include <utility>

#include "lsp/feature_parts.h"

namespace lsp::feat {

namespace {

// The values are sent as they stand, keyword as 0 up to text as 5, so reordering them changes what
// the client reads.
enum Type { keyword, function, variable, comment, string, text };
// Bits to be combined with |, unlike the types above, which are plain indices.
enum Modifier { default_library = 1, declaration = 2 };

int type_of(qv::TokenKind k) {
    switch (k) {
    case qv::TokenKind::keyword: return keyword;
    case qv::TokenKind::function:
    case qv::TokenKind::builtin: return function;
    case qv::TokenKind::variable: return variable;
    case qv::TokenKind::comment: return comment;
    case qv::TokenKind::string: return string;
    case qv::TokenKind::text: return text;
    }
    return text;
}

}  // namespace

json semantic_tokens(const WorkspaceView& view, const json& params) {
    const Source* s = document(view, params);
    if (!s) return nullptr;
    json data = json::array();
    // A known document without kept data gets an empty array; null is left for an unknown one.
    if (s->analysis.kept.empty()) return {{"data", data}};
    const qv::Analysis& a = s->analysis;
    const qv::FileKept& k = a.kept[0];
    std::vector<const qv::Token*> tokens;
    for (const qv::Token& t : k.tokens)
        if (t.at.line > 0 && t.at.col >= 0 && t.at.len > 0) tokens.push_back(&t);
    // The relative encoding needs ascending positions. The sort is stable, so of two tokens at one
    // position the analysis' earlier one comes first and the overlap check below drops the later.
    std::stable_sort(tokens.begin(), tokens.end(), [](const qv::Token* x, const qv::Token* y) {
        return x->at.line != y->at.line ? x->at.line < y->at.line : x->at.col < y->at.col;
    });
    // Where functions are defined and variables declared.
    std::set<std::pair<int, int>> defined, declared;
    // Both sets hold the analysis' own lines and columns, not the protocol's, so declares looks up
    // t.at and not the converted range.
    for (const qv::DefSite& d : a.definitions)
        if (d.file == 0 && !d.tem_own) defined.insert({d.line, d.col});
    for (const qv::VarUse& u : k.uses)
        if (u.declared) declared.insert({u.at.line, u.at.col});
    const auto declares = [&](const qv::Token& t) {
        const std::pair<int, int> at{t.at.line, t.at.col};
        return (t.kind == qv::TokenKind::function && defined.count(at)) ||
               (t.kind == qv::TokenKind::variable && declared.count(at));
    };
    int prev_line = 0, prev_start = 0, prev_end = 0;
    for (const qv::Token* t : tokens) {
        const json at = range(*s, t->at.line, t->at.col, t->at.len, view.encoding);
        const int line = at["start"]["line"], start = at["start"]["character"], end = at["end"]["character"];
        if (end <= start) continue;
        if (line == prev_line && start < prev_end && !data.empty()) continue;  // no overlaps
        int mods = t->kind == qv::TokenKind::builtin ? default_library : 0;
        if (declares(*t)) mods |= declaration;
        data.push_back(line - prev_line);
        data.push_back(line == prev_line ? start - prev_start : start);
        data.push_back(end - start);
        data.push_back(type_of(t->kind));
        data.push_back(mods);
        // Skipped tokens do not get here, so differences are taken from the last token sent.
        prev_line = line;
        prev_start = start;
        prev_end = end;
    }
    return {{"data", data}};
}

}  // namespace lsp::feat

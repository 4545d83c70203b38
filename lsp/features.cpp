/*
 * Routes a request by its method name to the function that answers it, and builds the capabilities
 * that announce those same features to the client. The two belong together: a method added to
 * answer() needs its entry in feature_capabilities(), and the reverse.
 */
#include "lsp/features.h"

#include <iterator>

#include "lsp/feature_parts.h"

namespace lsp {

std::optional<nlohmann::json> answer(const WorkspaceView& view, std::string_view method, const nlohmann::json& params) {
    using namespace feat;
    // Named so that it lives until the chosen function has built its result; it is also cleared
    // when that function throws InvalidParams.
    const LineIndexScope lines;
    if (method == "textDocument/definition") return definition(view, params);
    if (method == "textDocument/references") return references(view, params);
    if (method == "textDocument/documentSymbol") return document_symbols(view, params);
    if (method == "workspace/symbol") return workspace_symbols(view, params);
    if (method == "textDocument/prepareCallHierarchy") return prepare_call_hierarchy(view, params);
    if (method == "callHierarchy/incomingCalls") return incoming_calls(view, params);
    if (method == "callHierarchy/outgoingCalls") return outgoing_calls(view, params);
    if (method == "textDocument/hover") return hover(view, params);
    if (method == "textDocument/formatting") return formatting(view, params, false);
    if (method == "textDocument/rangeFormatting") return formatting(view, params, true);
    if (method == "textDocument/foldingRange") return folding_ranges(view, params);
    if (method == "textDocument/codeAction") return code_actions(view, params);
    if (method == "textDocument/semanticTokens/full") return semantic_tokens(view, params);
    // An empty optional means the method is not handled here, unlike a JSON null, which is an
    // answer.
    return std::nullopt;
}

nlohmann::json feature_capabilities() {
    nlohmann::json types = nlohmann::json::array(), mods = nlohmann::json::array();
    // The arrays keep the order of the constants, since tokens refer to a type by its index:
    // "variable" is 2.
    for (const char* t : token_types) types.push_back(t);
    for (const char* m : token_modifiers) mods.push_back(m);
    return {{"definitionProvider", true},
            {"referencesProvider", true},
            {"documentSymbolProvider", true},
            {"workspaceSymbolProvider", true},
            {"callHierarchyProvider", true},
            {"hoverProvider", true},
            {"documentFormattingProvider", true},
            {"documentRangeFormattingProvider", true},
            {"foldingRangeProvider", true},
            {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
            {"semanticTokensProvider", {{"legend", {{"tokenTypes", types}, {"tokenModifiers", mods}}}, {"full", true}}}};
}

}  // namespace lsp

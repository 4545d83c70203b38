// The language features of the server: what it answers about the
// templates and libraries of its workspace beside their diagnostics —
// navigation (definitions, references, symbols, the call hierarchy,
// hovers) and editing (formatting as QVflow's /E reindents, folding
// ranges, quick fixes, semantic tokens).  Everything comes from the
// analyses of the workspace's sources (WorkspaceView): each file's own
// analysis, put together across files by the names of its functions.
//
// Choices of ours:
// - A function's name is matched without regard to case, as the analysis
//   stores names.
// - A call's definition is looked for in the file itself, then in the
//   files it loads (LOAD_LIB, LOAD_TEM, as the analysis found them), then
//   in every source of the workspace; the first of these that defines the
//   function gives all its definitions there.  A LOAD_LIB or LOAD_TEM
//   name's definition is the start of the file loaded.
// - References of a function are its calls in every source (and its
//   definitions when the client asks for the declaration); of a variable,
//   its uses in the lines of its function (or of the template's own code)
//   in that file, its Private and Parameters lines counting as its
//   declaration; of a LOAD_TEM or LOAD_LIB name, every load of that file.
// - The call hierarchy is the call graph of --dot: calls and template
//   loads; a template's own code is an item (kind Module) that the
//   functions loading it call.
// - Semantic tokens (legend below): the kinds of the analysis' tokens;
//   template text has a token type of ours, "text", which editors that do
//   not know it leave plain.
// - Formatting reindents as /E does with the server's "indent" setting
//   (the editor's tab size is not used); an edit replaces a line's leading
//   blanks only, and a line whose reindented text differs from it in more
//   than its leading and trailing blanks is left as it is.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lsp/workspace.h"

namespace lsp {

// Thrown by answer() for parameters that are not the request's: the
// server replies with the error InvalidParams (-32602) and what().
class InvalidParams : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The result of a request of one of the features (JSON null when the
// document is none the workspace holds or nothing is at the position);
// none when the method is not one of theirs.
std::optional<nlohmann::json> answer(const WorkspaceView& view, std::string_view method, const nlohmann::json& params);

// The server capabilities of the features, for initialize's result.
nlohmann::json feature_capabilities();

// The semantic token legend: types by index, and modifiers by bit.
inline constexpr const char* token_types[] = {"keyword", "function", "variable", "comment", "string", "text"};
inline constexpr const char* token_modifiers[] = {"defaultLibrary", "declaration"};

}  // namespace lsp

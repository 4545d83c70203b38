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
//   stores names.  A position on a word, or right after it, is on it.
// - A call's definition is looked for in the file itself, then in the
//   files it loads (LOAD_LIB, LOAD_TEM, as the analysis found them), then
//   in every source of the workspace; the first of these that defines the
//   function gives all its definitions there.  A LOAD_LIB or LOAD_TEM
//   name's definition is the start of the file loaded; a variable's, its
//   Private and Parameters lines.
// - References of a function are its calls in every source, whichever of
//   its definitions each reaches (and its definitions when the client asks
//   for the declaration); of a variable, its uses in the lines of its
//   function (or of the template's own code) in that file, its Private and
//   Parameters lines counting as its declaration; of a LOAD_TEM or LOAD_LIB
//   name, every load of that file.
// - Document symbols: each function (kind Function) and the template's own
//   code (kind Module, named by the file), from its first line to its last,
//   with the variables its Private and Parameters lines declare as its
//   children.  Workspace symbols: the same definitions of every source
//   whose name holds the query, letters without regard to case.
// - The call hierarchy is the call graph of --dot: calls and template
//   loads; a template's own code is an item (kind Module) that the
//   functions loading it call, and a function no source defines an item at
//   its call.
// - Hovers, in Markdown: of a function, where it is defined, its
//   parameters, the variables lists of its definition (declared private,
//   not declared, as QVflow's /V lists them) and its callers across the
//   workspace; of a built-in function, that it is built in; of a variable,
//   whether it is a parameter, declared private or not declared, and where;
//   of a load, the file it loads.
// - Folding ranges: each structure and code segment from its opening line
//   to the line before its closing word (which stays in view; a code
//   segment is a "region"), and each function from its definition to its
//   last line.
// - Quick fixes: for each message that names its mend (the closer a
//   disagreeing closer stands for), replacing the word with it; the
//   diagnostic mended is the client's one of the same line and text.
// - Semantic tokens (legend below): the kinds of the analysis' tokens; a
//   built-in function is a "function" with the modifier "defaultLibrary", a
//   function's name on its definition line and a variable on its Private
//   or Parameters line have "declaration", and template text has a token
//   type of ours, "text", which editors that do not know it leave plain.
// - Formatting reindents as /E does with the server's "indent" setting
//   (the editor's tab size is not used); an edit replaces a line's leading
//   blanks only, and a line whose reindented text differs from it in more
//   than its leading and trailing blanks is left as it is, as is every
//   line when the copy does not match the file line for line.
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

// The parts the language features share: the request's document and
// position, the analysis' lines and columns as the client's positions,
// what stands at a position, and the functions of the workspace by name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/features.h"
#include "lsp/workspace.h"

namespace lsp::feat {

using json = nlohmann::json;

// Names of the analysis (code page 437) compared as it compares them:
// letters without regard to case.
bool same_name(std::string_view a, std::string_view b);
std::string utf8(std::string_view cp437);
// A stored name of an analysis; empty for none (a function named as a
// built-in one has no stored name).
std::string_view name_of(const qv::Analysis& a, int id);
// The last name of a host path.
std::string file_name(std::string_view path);

// The request's document (null when the workspace holds none of that URI)
// and position; InvalidParams when the parameters lack them.
const Source* document(const WorkspaceView& view, const json& params);
Position position(const json& params);

// While one lives, the lines of each source are found through an index
// made at the first need (answer() holds one for each request).
class LineIndexScope {
public:
    LineIndexScope();
    ~LineIndexScope();
    LineIndexScope(const LineIndexScope&) = delete;
    LineIndexScope& operator=(const LineIndexScope&) = delete;
};
// Line `line` (0-based) of a source's text, without its end.
std::string_view source_line(const Source& s, int line);

// A line (1 and up) and column of the analysis (characters) as a
// protocol position in the view's encoding, and a token's range.
json pos(const Source& s, int line, int col, Encoding enc);
json range(const Source& s, int line, int col, int len, Encoding enc);
// Lines from..to (1 and up), from the first's start to the last's end.
json lines_range(const Source& s, int from, int to, Encoding enc);
json location(const Source& s, const json& r);

// What stands at a position of a source.
struct Hit {
    enum Kind { none, call, load, definition, variable, builtin } kind = none;
    const qv::LineRef* ref = nullptr;   // call, load
    const qv::DefSite* def = nullptr;   // definition
    const qv::VarUse* use = nullptr;    // variable
    qv::Where at;                   // the token
    std::string name;               // code page 437
};
Hit hit_at(const Source& s, Position p, Encoding enc);

// A function's or template's definition in a source.
struct Def {
    const Source* src = nullptr;
    const qv::DefSite* site = nullptr;
};
// The name shown for a definition: the function's, or the template's file
// name (UTF-8).
std::string shown_name(const Def& d);
// Every function definition of that name in the workspace.
std::vector<Def> definitions_of(const WorkspaceView& view, std::string_view name);
// A call's definitions, looked for as the features' documentation says.
std::vector<Def> lookup(const WorkspaceView& view, const Source& from, std::string_view name);
// The source a load names (its DOS path as the analysis found it), or null.
const Source* loaded(const WorkspaceView& view, std::string_view dos_path);
// The template's own code of a source, or null.
const qv::DefSite* template_site(const Source& s);
// The definition of the owner (stored name, no_name for the template's
// own code) of line `line` of a source, or a null site.
Def owner_def(const Source& s, int owner, int line);

}  // namespace lsp::feat

namespace lsp::feat {

// The requests, by the method they answer.
json definition(const WorkspaceView& view, const json& params);
json references(const WorkspaceView& view, const json& params);
json document_symbols(const WorkspaceView& view, const json& params);
json workspace_symbols(const WorkspaceView& view, const json& params);
json prepare_call_hierarchy(const WorkspaceView& view, const json& params);
json incoming_calls(const WorkspaceView& view, const json& params);
json outgoing_calls(const WorkspaceView& view, const json& params);
json hover(const WorkspaceView& view, const json& params);
json formatting(const WorkspaceView& view, const json& params, bool range_only);
json folding_ranges(const WorkspaceView& view, const json& params);
json code_actions(const WorkspaceView& view, const json& params);
json semantic_tokens(const WorkspaceView& view, const json& params);

}  // namespace lsp::feat

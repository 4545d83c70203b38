// Navigation: definitions, references, the symbols of a document and of
// the workspace, the call hierarchy and hovers.
#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

#include "analyser/analysis/names.h"
#include "lsp/feature_parts.h"
#include "lsp/uri.h"

namespace lsp::feat {

namespace {

// A definition's name token, or its first line for a template's own code.
json name_range(const Def& d, Encoding enc) {
    if (d.site->col < 0) return lines_range(*d.src, d.site->line, d.site->line, enc);
    return range(*d.src, d.site->line, d.site->col, d.site->len, enc);
}

int last_line(const qv::DefSite& d) { return std::max(d.end_line, d.line); }

json whole_range(const Def& d, Encoding enc) { return lines_range(*d.src, d.site->line, last_line(*d.site), enc); }

json token_range(const Source& s, const qv::Where& w, Encoding enc) { return range(s, w.line, w.col, w.len, enc); }

// Null when the analysis kept nothing, which the walks over all sources test before they use refs
// or uses.
const qv::FileKept* kept(const Source& s) { return s.analysis.kept.empty() ? nullptr : &s.analysis.kept[0]; }

// Whether the source is the file a load names.
bool loads(const WorkspaceView& view, const qv::LineRef& r, const Source& target) {
    // Sources are compared by address, so two spellings of a path count as one file when loaded()
    // resolves both to the same source.
    return (r.kind == qv::kind_tem_load || r.kind == qv::kind_lib_load) && loaded(view, r.path) == &target;
}

// The lines of a variable's function (or of the template's own code) in
// its file: the uses of the same name there.
std::vector<const qv::VarUse*> uses_of(const Source& s, const qv::VarUse& use) {
    std::vector<const qv::VarUse*> found;
    const Def owner = owner_def(s, use.owner, use.at.line);
    for (const qv::VarUse& u : kept(s)->uses) {
        if (u.owner != use.owner || !same_name(u.name, use.name)) continue;
        if (owner.site && (u.at.line < owner.site->line || u.at.line > last_line(*owner.site))) continue;
        found.push_back(&u);
    }
    return found;
}

bool include_declaration(const json& params) {
    // A missing flag or one that is no boolean counts as false. contains() is asked first, so that
    // the lookup in the constant params meets an existing value.
    const json::json_pointer p("/context/includeDeclaration");
    return params.contains(p) && params[p].is_boolean() && params[p].get<bool>();
}

// --- The call hierarchy -------------------------------------------------

json item_of(const Def& d, Encoding enc) {
    // The kinds are the protocol's symbol kinds: 2 is a module, 12 a function. The client hands
    // "data" back unchanged with a later request for incoming or outgoing calls, and target_of()
    // finds the definition again by its line and template flag.
    return {{"name", shown_name(d)},
            {"kind", d.site->tem_own ? 2 : 12},
            {"detail", file_name(d.src->path)},
            {"uri", d.src->uri},
            {"range", whole_range(d, enc)},
            {"selectionRange", name_range(d, enc)},
            {"data", {{"line", d.site->line}, {"template", d.site->tem_own}}}};
}

// A function that no source defines: its item stands at a call.
json undefined_item(const Source& s, const qv::LineRef& r, Encoding enc) {
    const json at = token_range(s, {r.line, r.col, r.len}, enc);
    return {{"name", utf8(name_of(s.analysis, r.name))},
            {"kind", 12},
            {"detail", "not defined in the workspace"},
            {"uri", s.uri},
            {"range", at},
            {"selectionRange", at},
            {"data", {{"line", 0}, {"template", false}}}};
}

// The definition an item stands for, or, for a function no source
// defines, its name.
struct Target {
    // Its site is null when no definition was found; the name is then all there is to go by.
    Def def;
    std::string name;  // UTF-8 as the item names it
};

// Turns the item a client sends back into a definition of the current analysis. A malformed item
// throws InvalidParams, while an unknown uri or a definition no longer on its line is no error:
// the result then carries the name without a definition.
Target target_of(const WorkspaceView& view, const json& params) {
    if (!params.is_object() || !params.contains("item") || !params["item"].is_object())
        throw InvalidParams("item missing");
    const json& item = params["item"];
    if (!item.contains("uri") || !item["uri"].is_string() || !item.contains("name") || !item["name"].is_string())
        throw InvalidParams("item needs its uri and name");
    Target t;
    t.name = item["name"];
    const Source* s = view.by_uri(item["uri"].get<std::string>());
    if (!s) return t;
    int line = 0;
    bool tem = false;
    if (item.contains("data") && item["data"].is_object()) {
        const json& d = item["data"];
        if (d.contains("line") && d["line"].is_number_integer()) line = d["line"];
        if (d.contains("template") && d["template"].is_boolean()) tem = d["template"];
    }
    // A function must match by name and, unless the line is 0, by line too. For a template's own
    // code the name is not compared. The first match is taken, and its pointer leads into
    // s->analysis, so a Target must not outlive the view's sources.
    for (const qv::DefSite& d : s->analysis.definitions) {
        if (d.file != 0 || d.tem_own != tem) continue;
        const Def def{s, &d};
        if ((line == 0 || d.line == line) && (tem || same_name(shown_name(def), t.name))) {
            t.def = def;
            break;
        }
    }
    return t;
}

// The record's owner as the owner of lines: no_name for a template's own.
int line_owner(const Source& s, int record_owner) {
    const qv::DefSite* t = template_site(s);
    return t && t->name == record_owner ? qv::no_name : record_owner;
}

int record_owner(const Source& s, int line_owner) {
    const qv::DefSite* t = template_site(s);
    return line_owner == qv::no_name && t ? t->name : line_owner;
}

// Whether the analysis of s has the edge from the owner of lines to the
// stored name, as the call graph draws it.
bool has_edge(const Source& s, int owner, int target) {
    // The owner comes from a line reference and must be translated before it is compared with
    // fr_owner. The target needs no translation, but both numbers have a meaning only within the
    // analysis of s.
    const int rec_owner = record_owner(s, owner);
    return std::any_of(s.analysis.records.begin(), s.analysis.records.end(), [&](const qv::func_rec& r) {
        return qv::is_call_edge(r) && r.fr_owner == rec_owner && r.fr_target == target;
    });
}

// Whether a reference is to the target: a call of its function, or a
// load of its template.
bool refers_to(const WorkspaceView& view, const Source& s, const qv::LineRef& r, const Target& t) {
    // A template is matched by the source its load resolves to, a function by its name. The item's
    // name is UTF-8 and the analysis holds names in code page 437, so it is converted back before
    // the comparison; without that, names with characters outside ASCII would not match.
    if (t.def.site && t.def.site->tem_own) return r.kind == qv::kind_tem_load && loaded(view, r.path) == t.def.src;
    return r.kind == qv::kind_call && same_name(name_of(s.analysis, r.name), lsp::utf8_to_cp437(t.name));
}

// The key is "from" for incoming calls and "to" for outgoing ones. In both directions the ranges
// lie in the caller's file, as the protocol asks.
json calls_entry(const json& item, const json& ranges, const char* key) { return {{key, item}, {"fromRanges", ranges}}; }

// --- Hovers ---------------------------------------------------------------

std::string code(std::string_view s) {
    // A backtick inside the text would close the markdown code span early, so it is shown as an
    // apostrophe: a`b becomes `a'b`.
    std::string out = "`";
    for (const char c : s) out += c == '`' ? '\'' : c;
    return out + "`";
}

std::string joined(const std::vector<std::string>& names) {
    if (names.empty()) return "none";
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + code(n);
    return out;
}

// The callers of a function across the workspace: the functions (and
// templates' own code) with an edge to it, once each.
std::vector<std::string> callers_of(const WorkspaceView& view, std::string_view name) {
    // Name numbers belong to one analysis, so across sources the names themselves are compared. A
    // caller is entered by the name it is shown under, which means that functions of one name in
    // two files give a single entry, placed where the first was met.
    std::vector<std::string> callers;
    for (const Source* s : view.sources)
        for (const qv::func_rec& r : s->analysis.records) {
            // Only edges of calls count here, not those of loads. Negative numbers are passed over
            // before they are used to look up a name.
            if (!qv::is_call_edge(r) || r.fr_kind != qv::kind_call || r.fr_owner < 0 || r.fr_target < 0) continue;
            if (!same_name(name_of(s->analysis, r.fr_target), name)) continue;
            const int owner = line_owner(*s, r.fr_owner);
            const std::string shown =
                owner == qv::no_name ? file_name(s->path) : utf8(name_of(s->analysis, r.fr_owner));
            if (std::none_of(callers.begin(), callers.end(), [&](const std::string& c) { return same_name(c, shown); }))
                callers.push_back(shown);
        }
    return callers;
}

std::string function_hover(const WorkspaceView& view, const std::vector<Def>& defs, std::string_view name) {
    std::string md = "```\nFunction " + utf8(name) + "\n```\n";
    if (defs.empty()) {
        md += "\nNot defined in the workspace.\n";
    } else {
        md += "\nDefined in ";
        for (std::size_t i = 0; i < defs.size(); ++i)
            md += (i ? ", " : "") + code(file_name(defs[i].src->path)) + " at line " + std::to_string(defs[i].site->line);
        md += ".\n";
        // Only the first definition is described in detail, so the order of defs matters: hover()
        // moves the one under the cursor to the front. The others appear just in the list of
        // places above.
        const Def& d = defs.front();
        std::vector<std::string> params;
        for (const qv::VarUse& u : kept(*d.src)->uses)
            if (u.parameter && u.owner == d.site->name && u.at.line >= d.site->line && u.at.line <= last_line(*d.site) &&
                std::none_of(params.begin(), params.end(), [&](const std::string& p) { return same_name(p, utf8(u.name)); }))
                params.push_back(utf8(u.name));
        md += "\nParameters: " + joined(params) + "\n";
        for (const qv::VarSection& v : d.src->analysis.variables)
            if (v.file == 0 && same_name(v.owner, name) && v.line >= d.site->line && v.line <= last_line(*d.site) + 1) {
                std::vector<std::string> priv, undecl;
                for (const std::string& n : v.priv) priv.push_back(utf8(n));
                for (const std::string& n : v.undecl) undecl.push_back(utf8(n));
                md += "\nVariables declared private: " + joined(priv) + "\n";
                md += "\nVariables not declared: " + joined(undecl) + "\n";
                break;
            }
    }
    md += "\nCalled by: " + joined(callers_of(view, name)) + "\n";
    return md;
}

std::string variable_hover(const Source& s, const qv::VarUse& use) {
    bool parameter = false, declared = false;
    // The use under the cursor may be a plain one, so the flags are gathered from all uses of the
    // name in the same function. A name that is both a parameter and declared is called a
    // parameter.
    for (const qv::VarUse* u : uses_of(s, use)) {
        parameter = parameter || u->parameter;
        declared = declared || u->declared;
    }
    const Def owner = owner_def(s, use.owner, use.at.line);
    const std::string where = owner.site ? (owner.site->tem_own ? "the template's own code of " : "function ") +
                                               code(shown_name(owner))
                                         : code(file_name(s.path)) + " before its first function";
    const char* what = parameter ? "parameter" : declared ? "variable declared private" : "variable not declared";
    // The first letter is made upper case and the rest appended from what + 1, so "parameter"
    // gives "Parameter in function `NAME`."
    return "```\n" + utf8(use.name) + "\n```\n\n" + std::string(1, static_cast<char>(std::toupper(what[0]))) +
           (what + 1) + " in " + where + ".\n";
}

}  // namespace

json definition(const WorkspaceView& view, const json& params) {
    const Source* s = document(view, params);
    const Position p = position(params);
    if (!s) return nullptr;
    // hit_at() decides what stands under the cursor, and each kind has its own way to a
    // definition: functions through lookup(), loads through the file they name, variables through
    // their declaring lines.
    const Hit h = hit_at(*s, p, view.encoding);
    json out = json::array();
    switch (h.kind) {
    case Hit::call:
    case Hit::definition:
        for (const Def& d : lookup(view, *s, h.name)) out.push_back(location(*d.src, name_range(d, view.encoding)));
        break;
    case Hit::load: {
        // A loaded file has no name token to select, so the answer points at its very beginning.
        const json start = {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}};
        if (const Source* t = loaded(view, h.ref->path)) {
            out.push_back(location(*t, start));
        } else if (view.host_path && !h.ref->path.empty()) {
            // A file the workspace holds no source of.
            if (const std::string host = view.host_path(h.ref->path); !host.empty())
                out.push_back({{"uri", file_uri(host)}, {"range", start}});
        }
        break;
    }
    case Hit::variable:
        // A variable's declaration: its Private or Parameters lines.
        for (const qv::VarUse* u : uses_of(*s, *h.use))
            if (u->declared) out.push_back(location(*s, token_range(*s, u->at, view.encoding)));
        break;
    default:
        break;
    }
    // The protocol allows null for no result; an empty list is turned into it here.
    return out.empty() ? json(nullptr) : out;
}

json references(const WorkspaceView& view, const json& params) {
    const Source* s = document(view, params);
    const Position p = position(params);
    if (!s) return nullptr;
    const bool with_decl = include_declaration(params);
    const Hit h = hit_at(*s, p, view.encoding);
    json out = json::array();
    switch (h.kind) {
    case Hit::call:
    case Hit::definition:
        if (with_decl)
            for (const Def& d : definitions_of(view, h.name)) out.push_back(location(*d.src, name_range(d, view.encoding)));
        // Calls are matched by name across the sources, without asking which definition each call
        // would reach. Two functions of one name therefore share their references.
        for (const Source* o : view.sources)
            if (const qv::FileKept* k = kept(*o))
                for (const qv::LineRef& r : k->refs)
                    if (r.kind == qv::kind_call && same_name(name_of(o->analysis, r.name), h.name))
                        out.push_back(location(*o, token_range(*o, {r.line, r.col, r.len}, view.encoding)));
        break;
    case Hit::load: {
        // When the load resolves to a source, loads of that source are collected from the whole
        // workspace. When it does not, only this document's loads with the same non-empty path are
        // taken, since the same text in another file need not mean the same file. Template and
        // library loads are kept apart by their kind.
        const Source* target = loaded(view, h.ref->path);
        for (const Source* o : view.sources)
            if (const qv::FileKept* k = kept(*o))
                for (const qv::LineRef& r : k->refs)
                    if (r.kind == h.ref->kind &&
                        (target ? loads(view, r, *target) : o == s && same_name(r.path, h.ref->path) && !r.path.empty()))
                        out.push_back(location(*o, token_range(*o, {r.line, r.col, r.len}, view.encoding)));
        break;
    }
    case Hit::variable:
        for (const qv::VarUse* u : uses_of(*s, *h.use))
            if (with_decl || !u->declared) out.push_back(location(*s, token_range(*s, u->at, view.encoding)));
        break;
    default:
        // Things that have no references here, such as built-in functions, answer null; the kinds
        // handled above may answer an empty list.
        return nullptr;
    }
    return out;
}

json document_symbols(const WorkspaceView& view, const json& params) {
    const Source* s = document(view, params);
    if (!s) return nullptr;
    const Encoding enc = view.encoding;
    json out = json::array();
    for (const qv::DefSite& site : s->analysis.definitions) {
        if (site.file != 0) continue;
        const Def d{s, &site};
        // Its children: the variables its Private and Parameters lines declare.
        json children = json::array();
        std::vector<std::string> seen;
        if (const qv::FileKept* k = kept(*s))
            for (const qv::VarUse& u : k->uses) {
                // Uses in a template's own code carry no_name as owner, not the stored name of the
                // site, so the comparison switches on tem_own.
                if (!u.declared || u.owner != (site.tem_own ? qv::no_name : site.name)) continue;
                // Keeps apart the variables of functions that share a name in one file, as the
                // owner is the same for both.
                if (u.at.line < site.line || u.at.line > last_line(site)) continue;
                if (std::any_of(seen.begin(), seen.end(), [&](const std::string& n) { return same_name(n, u.name); }))
                    continue;
                // A name declared more than once gives one child, with the position and the detail
                // of its first declaration.
                seen.push_back(u.name);
                const json at = token_range(*s, u.at, enc);
                children.push_back({{"name", utf8(u.name)},
                                    {"detail", u.parameter ? "parameter" : "private"},
                                    {"kind", 13},
                                    {"range", at},
                                    {"selectionRange", at}});
            }
        out.push_back({{"name", shown_name(d)},
                       {"detail", site.tem_own ? "template" : "function"},
                       {"kind", site.tem_own ? 2 : 12},
                       {"range", whole_range(d, enc)},
                       {"selectionRange", name_range(d, enc)},
                       {"children", children}});
    }
    return out;
}

json workspace_symbols(const WorkspaceView& view, const json& params) {
    if (!params.is_object()) throw InvalidParams("parameters missing");
    std::string query;
    if (params.contains("query")) {
        if (!params["query"].is_string()) throw InvalidParams("query is no string");
        query = params["query"];
    }
    // Both the query and the names go through this, which makes the search blind to case. The cast
    // to unsigned char is needed because toupper() is undefined for negative values, which bytes
    // of UTF-8 names can be where char is signed.
    const auto upper = [](std::string t) {
        for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return t;
    };
    const std::string wanted = upper(query);
    json out = json::array();
    for (const Source* s : view.sources)
        for (const qv::DefSite& site : s->analysis.definitions) {
            if (site.file != 0) continue;
            const Def d{s, &site};
            const std::string name = shown_name(d);
            // The query may stand anywhere in the name: "val" finds "EVALUATE". An empty query is
            // found at position 0 of each name and so lists all symbols.
            if (upper(name).find(wanted) == std::string::npos) continue;
            out.push_back({{"name", name},
                           {"kind", site.tem_own ? 2 : 12},
                           {"containerName", file_name(s->path)},
                           {"location", location(*s, name_range(d, view.encoding))}});
        }
    return out;
}

json prepare_call_hierarchy(const WorkspaceView& view, const json& params) {
    const Source* s = document(view, params);
    const Position p = position(params);
    if (!s) return nullptr;
    const Hit h = hit_at(*s, p, view.encoding);
    json out = json::array();
    // A definition gives exactly the item under the cursor. A call gives an item for each
    // definition lookup() finds, or one standing at the call when there is none, so that its
    // callers can still be asked for. A library load has no item and answers null.
    if (h.kind == Hit::definition) {
        out.push_back(item_of({s, h.def}, view.encoding));
    } else if (h.kind == Hit::call) {
        for (const Def& d : lookup(view, *s, h.name)) out.push_back(item_of(d, view.encoding));
        if (out.empty()) out.push_back(undefined_item(*s, *h.ref, view.encoding));
    } else if (h.kind == Hit::load && h.ref->kind == qv::kind_tem_load) {
        if (const Source* t = loaded(view, h.ref->path))
            if (const qv::DefSite* site = template_site(*t)) out.push_back(item_of({t, site}, view.encoding));
    }
    return out.empty() ? json(nullptr) : out;
}

json incoming_calls(const WorkspaceView& view, const json& params) {
    // The target may have no definition: its callers are then still found by name, unlike in
    // outgoing_calls(), which needs a body to look into.
    const Target t = target_of(view, params);
    json out = json::array();
    for (const Source* s : view.sources) {
        const qv::FileKept* k = kept(*s);
        if (!k) continue;
        // The calls of each caller, in the order its first call is met.
        std::vector<std::pair<const qv::DefSite*, json>> callers;
        for (const qv::LineRef& r : k->refs) {
            // The reference gives the position and the record confirms the edge, so a call that
            // the call graph does not draw is left out here too.
            if (!refers_to(view, *s, r, t) || !has_edge(*s, r.owner, r.name)) continue;
            const Def caller = owner_def(*s, r.owner, r.line);
            // An item needs a definition to stand for, so a reference outside of one is passed
            // over.
            if (!caller.site) continue;
            auto it = std::find_if(callers.begin(), callers.end(), [&](const auto& c) { return c.first == caller.site; });
            if (it == callers.end()) {
                callers.emplace_back(caller.site, json::array());
                // The end iterator is no longer valid after emplace_back(), so the new entry's
                // position is taken afresh.
                it = std::prev(callers.end());
            }
            it->second.push_back(token_range(*s, {r.line, r.col, r.len}, view.encoding));
        }
        for (const auto& [site, ranges] : callers) out.push_back(calls_entry(item_of({s, site}, view.encoding), ranges, "from"));
    }
    return out;
}

json outgoing_calls(const WorkspaceView& view, const json& params) {
    const Target t = target_of(view, params);
    json out = json::array();
    // A function without a definition has no lines to search, and the answer is an empty list.
    if (!t.def.site) return out;
    const Source& s = *t.def.src;
    const qv::DefSite& site = *t.def.site;
    const qv::FileKept* k = kept(s);
    if (!k) return out;
    // This is the owner as line references give it; has_edge() does the translation to the
    // records' form itself.
    const int owner = site.tem_own ? qv::no_name : site.name;
    // The callees by stored name, in the order first called.
    std::vector<std::pair<const qv::LineRef*, json>> callees;
    for (const qv::LineRef& r : k->refs) {
        if (r.owner != owner || r.line < site.line || r.line > last_line(site)) continue;
        if ((r.kind != qv::kind_call && r.kind != qv::kind_tem_load) || !has_edge(s, owner, r.name)) continue;
        // All references come from one analysis here, so equal numbers mean the same name. Three
        // calls of one function make one entry with three ranges.
        auto it = std::find_if(callees.begin(), callees.end(), [&](const auto& c) { return c.first->name == r.name; });
        if (it == callees.end()) {
            callees.emplace_back(&r, json::array());
            it = std::prev(callees.end());
        }
        it->second.push_back(token_range(s, {r.line, r.col, r.len}, view.encoding));
    }
    for (const auto& [r, ranges] : callees) {
        // A template load leads to the loaded template's own code and is left out when no source
        // or template site is found for it. A function without a definition does get an entry,
        // placed at its first call.
        if (r->kind == qv::kind_tem_load) {
            if (const Source* tem = loaded(view, r->path))
                if (const qv::DefSite* ts = template_site(*tem))
                    out.push_back(calls_entry(item_of({tem, ts}, view.encoding), ranges, "to"));
            continue;
        }
        const std::vector<Def> defs = lookup(view, s, name_of(s.analysis, r->name));
        if (defs.empty()) out.push_back(calls_entry(undefined_item(s, *r, view.encoding), ranges, "to"));
        // Several definitions of the called name each get an entry, with the same ranges.
        for (const Def& d : defs) out.push_back(calls_entry(item_of(d, view.encoding), ranges, "to"));
    }
    return out;
}

json hover(const WorkspaceView& view, const json& params) {
    const Source* s = document(view, params);
    const Position p = position(params);
    if (!s) return nullptr;
    const Hit h = hit_at(*s, p, view.encoding);
    std::string md;
    switch (h.kind) {
    case Hit::call:
        md = function_hover(view, lookup(view, *s, h.name), h.name);
        break;
    case Hit::definition: {
        // function_hover() takes parameters and variables from the first definition alone, so the
        // one pointed at must lead. The partition is stable and leaves the others in lookup order.
        std::vector<Def> defs = lookup(view, *s, h.name);
        // The definition under the cursor first.
        std::stable_partition(defs.begin(), defs.end(), [&](const Def& d) { return d.site == h.def; });
        md = function_hover(view, defs, h.name);
        break;
    }
    case Hit::builtin:
        md = "```\n" + utf8(h.name) + "\n```\n\nA built-in function of the template language.\n";
        break;
    case Hit::variable:
        md = variable_hover(*s, *h.use);
        break;
    case Hit::load: {
        const Source* t = loaded(view, h.ref->path);
        // Any load that is not a template load is worded as a library. The path shown is that of
        // the source found, or the one kept with the reference when the workspace has no such
        // source.
        const char* what = h.ref->kind == qv::kind_tem_load ? "Loads the template " : "Loads the library ";
        md = h.ref->path.empty() ? std::string("No such file is found.\n")
                                 : what + code(t ? t->path : utf8(h.ref->path)) + ".\n";
        break;
    }
    default:
        return nullptr;
    }
    // The range is that of the token hit, so the editor can mark what the text describes.
    return {{"contents", {{"kind", "markdown"}, {"value", md}}}, {"range", token_range(*s, h.at, view.encoding)}};
}

}  // namespace lsp::feat

#include "analyser/callgraph.h"

#include <set>
#include <utility>

#include "analyser/analysis/names.h"
#include "analyser/analysis/result.h"
#include "analyser/analysis/state.h"
#include "analyser/shown_names.h"
#include "pc/cp437.h"

namespace qv {

// Gives -1 both for a name number outside the table and for a name without a node, so callers need
// only one test.
int CallGraph::node_of(int name) const {
    if (name < 0 || name >= static_cast<int>(name_node.size())) return -1;
    return name_node[static_cast<std::size_t>(name)];
}

CallGraph build_call_graph(const Analysis& a) {
    CallGraph g;
    g.name_node.assign(a.names.size(), -1);
    auto add_node = [&](int name) {
        GraphNode n;
        n.name = name;
        g.name_node[static_cast<std::size_t>(name)] = static_cast<int>(g.nodes.size());
        g.nodes.push_back(std::move(n));
        return g.nodes.size() - 1;
    };
    // Definitions, in the order they were made; a name defined twice keeps
    // its first one.
    for (const DefSite& d : a.definitions) {
        if (d.name < 0 || g.node_of(d.name) >= 0) continue;
        GraphNode& n = g.nodes[add_node(d.name)];
        n.file = d.file;
        n.line = d.line;
        n.tem_own = d.tem_own;
        // A template's own code bears the template's name, as its file lies
        // on the host.
        n.label = d.tem_own && d.file >= 0 ? shown_file_name(a.files[static_cast<std::size_t>(d.file)])
                  : pc::cp437_to_utf8(d.tem_own ? base_name(a.name(d.name)) : a.name(d.name));
    }
    std::set<std::pair<int, int>> seen;
    for (const func_rec& r : a.records) {
        if (!is_call_edge(r) || r.fr_owner < 0 || r.fr_target < 0) continue;
        int from = g.node_of(r.fr_owner);
        if (from < 0) continue;
        int to = g.node_of(r.fr_target);
        if (to < 0) {
            // Called but defined nowhere in the run.
            GraphNode& n = g.nodes[add_node(r.fr_target)];
            n.label = pc::cp437_to_utf8(a.name(r.fr_target));
            to = static_cast<int>(g.nodes.size()) - 1;
        }
        if (seen.insert({from, to}).second) g.edges.emplace_back(from, to);
    }
    // Marks what the own code of every template of the run reaches through
    // the edges, depth first; a node nothing reaches is drawn in grey.  This
    // is not the minimal function set's walk: that one starts at the first
    // template alone and follows only the records after each function's
    // first definition.
    const std::vector<std::vector<int>> out = edge_lists(g, false);
    std::vector<int> todo;
    for (std::size_t i = 0; i < g.nodes.size(); ++i)
        if (g.nodes[i].tem_own) {
            g.nodes[i].reached = true;
            todo.push_back(static_cast<int>(i));
        }
    while (!todo.empty()) {
        int n = todo.back();
        todo.pop_back();
        for (int m : out[static_cast<std::size_t>(n)]) {
            GraphNode& t = g.nodes[static_cast<std::size_t>(m)];
            if (t.reached) continue;
            t.reached = true;
            todo.push_back(m);
        }
    }
    return g;
}

std::vector<std::vector<int>> edge_lists(const CallGraph& g, bool callers) {
    std::vector<std::vector<int>> lists(g.nodes.size());
    for (auto [from, to] : g.edges) {
        // The pair is a copy, so swapping leaves g.edges alone. With callers set, the edge 0 to 2
        // puts 0 into lists[2]; otherwise it puts 2 into lists[0].
        if (callers) std::swap(from, to);
        lists[static_cast<std::size_t>(from)].push_back(to);
    }
    return lists;
}

std::string dot_quote(std::string_view utf8) {
    std::string s = "\"";
    for (char c : utf8) {
        // DOT reads a backslash in a quoted string as an escape, so a path such as C:\T is written
        // C:\\T.
        if (c == '"' || c == '\\') s += '\\';
        // Line ends cannot stand in a name; any other control byte would
        // have been turned into its glyph already.
        if (c == '\n' || c == '\r') c = ' ';
        s += c;
    }
    s += '"';
    return s;
}

// Counts from one, so node 0 is "fn-1". The URL in write_node is built from this, and a link works
// only if its target carries the same text.
std::string node_anchor(int node) { return "fn-" + std::to_string(node + 1); }

namespace {

std::string node_id(int i) { return "n" + std::to_string(i + 1); }

void write_node(std::string& s, const Analysis& a, const CallGraph& g, int i, bool links, const char* indent) {
    const GraphNode& n = g.nodes[static_cast<std::size_t>(i)];
    s += indent;
    s += node_id(i);
    s += " [label=";
    if (n.file < 0) {
        std::string q = dot_quote(n.label);
        q.insert(q.size() - 1, "\\nundefined");  // a label line break
        s += q;
        s += ", style=dashed";
    } else {
        s += dot_quote(n.label);
        // Where it is defined, as the host path a user opens (as --gnu
        // names it) and the line.
        s += ", tooltip=" + dot_quote(shown_file_path(a.files[static_cast<std::size_t>(n.file)]) + ":" + std::to_string(n.line));
        if (n.tem_own) s += ", shape=box";
        if (!n.reached) s += ", color=grey, fontcolor=grey";
    }
    if (links && n.file >= 0) s += ", URL=\"#" + node_anchor(i) + "\"";
    s += "];\n";
}

}  // namespace

std::string dot_text(const Analysis& a, const CallGraph& g, bool links) {
    std::string s = "digraph \"call graph\" {\n  node [shape=ellipse];\n";
    for (std::size_t f = 0; f < a.files.size(); ++f) {
        s += "  subgraph cluster_" + std::to_string(f + 1) + " {\n    label=";
        s += dot_quote(shown_file_name(a.files[f]));
        s += ";\n";
        for (std::size_t i = 0; i < g.nodes.size(); ++i)
            if (g.nodes[i].file == static_cast<int>(f)) write_node(s, a, g, static_cast<int>(i), links, "    ");
        s += "  }\n";
    }
    for (std::size_t i = 0; i < g.nodes.size(); ++i)
        if (g.nodes[i].file < 0) write_node(s, a, g, static_cast<int>(i), links, "  ");
    for (auto [from, to] : g.edges) s += "  " + node_id(from) + " -> " + node_id(to) + ";\n";
    s += "}\n";
    return s;
}

}  // namespace qv

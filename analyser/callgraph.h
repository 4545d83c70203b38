// The call graph of a run, made from the function table and the
// definitions of its analysis: one node per function defined and per
// template's own code, one per name called but defined nowhere, one edge
// per distinct call or template load from caller to callee.  Written in
// Graphviz's DOT language, with one cluster per analysed file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analyser/analysis/result.h"

namespace qv {

struct GraphNode {
    int name = -1;        // stored name (a template's path for its own code)
    int file = -1;        // file_list index of its first definition, -1 undefined
    int line = 0;         // line of that definition
    bool tem_own = false; // a template's own code
    bool reached = false; // reached from a template through calls and loads
    std::string label;    // UTF-8
};

struct CallGraph {
    std::vector<GraphNode> nodes;             // definitions in the order made, then undefined names
    std::vector<std::pair<int, int>> edges;   // node indices, distinct, in table order
    int node_of(int name) const;              // -1 when the name has no node
    std::vector<int> name_node;               // stored name -> node index (-1)
};

CallGraph build_call_graph(const Analysis& a);

// Per node the nodes it calls or loads (with callers, the nodes that call
// or load it), each once, in the order of the edges.
std::vector<std::vector<int>> edge_lists(const CallGraph& g, bool callers);

// A DOT quoted string: backslashes doubled (so that Graphviz's label
// escapes such as \N stay plain text) and quotes escaped.
std::string dot_quote(std::string_view utf8);

// The graph in DOT; with links each node carries URL="#ANCHOR" for the page.
std::string dot_text(const Analysis& a, const CallGraph& g, bool links);

// The anchor id of a node on the page.
std::string node_anchor(int node);

}  // namespace qv

// QVflow's page of a whole run: per file the listing with its margins in
// Unicode and numbered, anchored lines, the messages at their lines, the
// calls linked to the definitions, each definition followed by its
// callers, the variables lists; the cross-reference; and the call graph as
// an inline SVG laid out by Graphviz's library.  One self-contained file:
// no scripts, nothing fetched, no fonts of its own.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "analyser/callgraph.h"

namespace qv {

// Graphs with more nodes or edges than these are not laid out at all, and
// a layout that takes longer than layout_ms is given up: the time grows
// much faster than the graph, most with calls between distant functions.
// The page says so instead, and where the run has --dot, that its output
// holds the graph.
constexpr std::size_t max_layout_nodes = 1000;
constexpr std::size_t max_layout_edges = 3000;
extern int layout_ms;  // 5 seconds

// Writes the page of the analysis and its graph through emit, a part at a
// time (a page of a large run is never held whole).  with_dot: the run
// also writes the graph in DOT, which a graph not drawn points at.
void html_report(const Analysis& a, const CallGraph& g, bool with_dot,
                 const std::function<void(std::string_view)>& emit);

// The SVG of the graph (its links pointing at the page's anchors), or
// empty with why in *note.
std::string graph_svg(const Analysis& a, const CallGraph& g, bool with_dot, std::string* note);

}  // namespace qv

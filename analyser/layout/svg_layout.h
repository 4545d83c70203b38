// The call graph's layout as SVG, in a module of its own that QVflow loads
// only when a page asks for a graph: the graph layout libraries it links
// are then no part of every other run's start-up.
#pragma once

#include <cstddef>

extern "C" {
// Lays out a graph given as DOT text (dot's layout) and renders it as SVG
// into *svg (*len bytes, freed with qv_layout_free); nonzero when the text
// could not be read, laid out or rendered.
int qv_layout_svg(const char* dot, char** svg, std::size_t* len);
void qv_layout_free(char* svg);
}

// The names the program looks the two functions up by.
inline constexpr const char* qv_layout_svg_name = "qv_layout_svg";
inline constexpr const char* qv_layout_free_name = "qv_layout_free";

// The call graph's layout module: the graph layout library's DOT reader,
// dot layout and SVG renderer behind two plain C functions.
#include "analyser/layout/svg_layout.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

namespace {
int quiet(char*) { return 0; }
}  // namespace

extern "C" int qv_layout_svg(const char* dot, char** svg, std::size_t* len) {
    *svg = nullptr;
    *len = 0;
    // The library's own messages stay off the screen.
    agseterr(AGMAX);
    agseterrf(quiet);
    GVC_t* gvc = gvContext();
    if (!gvc) return 1;
    int failed = 1;
    Agraph_t* gr = agmemread(dot);
    if (gr && gvLayout(gvc, gr, "dot") == 0) {
        char* data = nullptr;
        unsigned int n = 0;
        if (gvRenderData(gvc, gr, "svg", &data, &n) == 0 && data) {
            *svg = data;
            *len = n;
            failed = 0;
        } else if (data) {
            gvFreeRenderData(data);
        }
        gvFreeLayout(gvc, gr);
    }
    if (gr) agclose(gr);
    gvFreeContext(gvc);
    return failed;
}

extern "C" void qv_layout_free(char* svg) {
    if (svg) gvFreeRenderData(svg);
}

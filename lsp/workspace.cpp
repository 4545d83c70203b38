/*
 * Finds a source by linear scan and exact, case-sensitive comparison; the first match wins, and
 * null means none.
 */
#include "lsp/workspace.h"

namespace lsp {

const Source* WorkspaceView::by_uri(std::string_view uri) const {
    for (const Source* s : sources)
        if (s->uri == uri) return s;
    return nullptr;
}

const Source* WorkspaceView::by_path(std::string_view path) const {
    for (const Source* s : sources)
        if (s->path == path) return s;
    return nullptr;
}

}  // namespace lsp

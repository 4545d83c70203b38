#include "lsp/workspace.h"

#include "lsp/server.h"

namespace lsp {

// A URI as the client writes it, else the source of the path it names
// (another spelling of the same file:// URI).
const Source* WorkspaceView::by_uri(std::string_view uri) const {
    for (const Source* s : sources)
        if (s->uri == uri) return s;
    const std::optional<std::string> path = uri_path(uri);
    return path ? by_path(*path) : nullptr;
}

const Source* WorkspaceView::by_path(std::string_view path) const {
    for (const Source* s : sources)
        if (s->path == path) return s;
    return nullptr;
}

}  // namespace lsp

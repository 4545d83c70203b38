// The templates and libraries the server knows: the documents open in the
// editor (their text as the editor holds it) and the .TEM and .TLB files of
// the workspace folders and of the template and library directories (read
// from the host), each with the analysis of that file on its own.  A change
// re-analyses the file changed and keeps the rest; what lies across files
// (a function defined in two libraries, a call's definition, its callers)
// is put together from the files' analyses.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analyser/analysis/result.h"
#include "lsp/text.h"

namespace lsp {

// QVflow's /T, /B and /I, as initializationOptions and
// workspace/didChangeConfiguration give them ("templateDirectory",
// "libraryDirectory", "indent"): host folders, empty for QVflow's default.
struct Settings {
    std::string tem_dir;
    std::string tlb_dir;
    int indent = 3;
};

// One template or library.
struct Source {
    std::string path;   // absolute host path
    std::string uri;    // file:// URI
    std::string text;   // UTF-8, as the editor holds it (or as read, decoded)
    bool open = false;  // open in the editor
    // The analysis of this file alone: its file index 0 is this file;
    // the DOS paths it names are paths on the server's disk in memory
    // (WorkspaceView::host_path gives their host paths).
    qv::Analysis analysis;
};

// What the language features read: the sources in a fixed order (host
// path), the settings and the position encoding agreed with the client,
// and two services of the analysis engine.
struct WorkspaceView {
    std::vector<const Source*> sources;
    Settings settings;
    Encoding encoding = Encoding::utf16;
    // The host path of a DOS path an analysis names; empty when it is none
    // the server knows.
    std::function<std::string(std::string_view dos_path)> host_path;
    // The text (UTF-8) of the source as QVflow's /E reindents it with the
    // settings' indentation; none when the run gives no copy.
    std::function<std::optional<std::string>(const Source&)> reindent;

    const Source* by_uri(std::string_view uri) const;
    const Source* by_path(std::string_view path) const;
};

}  // namespace lsp

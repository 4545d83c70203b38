// Reading a design of any layout into the workspace: the current layout
// (version word 777Ch) through the current-layout reader, every older one
// through the converter's own loader.
#pragma once

#include <memory>
#include <string>

#include "design/workspace.h"

namespace viewer {

// Which layout a file had, in words ("current layout (777Ch)", "layout 4",
// "first-generation layout").
struct Opened {
    bool ok = false;
    std::string layout;
    std::string reason;  // why the file was refused, when !ok

    // The dictionary shown with the design.  For a design of the current
    // layout it is the .DIC beside it (same name, any case), read into
    // `dic`; `dic_file` names it (empty when there is none) and
    // `dic_problem` says why it could not be read.  A legacy design holds
    // its tables itself: its dictionary is the one the load built.
    std::unique_ptr<design::dict> dic;
    std::string dic_file;
    std::string dic_problem;
    const design::dict* dictionary(const design::Workspace& ws) const {
        return dic ? dic.get() : legacy ? ws.dict.get() : nullptr;
    }
    bool legacy = false;
};

// The .DIC beside a design: the design's path with the extension of its
// last component replaced (DOS finds it whatever its case).
std::string dic_path_of(const std::string& path);

// Resets the workspace to its start state (a design from one file never
// inherits the screen size or attributes of the one before) and reads the
// file at `path` (a DOS path) into it.  The loaders' console lines and
// messages are kept quiet: a refusal comes back as a reason.
Opened open_design(design::Workspace& ws, const char* path);

}  // namespace viewer

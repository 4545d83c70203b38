// Reading a design of any layout into the workspace: the current layout
// (version word 777Ch) through the current-layout reader, every older one
// through the converter's own loader.
#pragma once

#include <string>

#include "converter/design/workspace.h"

namespace viewer {

// Which layout a file had, in words ("current layout (777Ch)", "layout 4",
// "first-generation layout").
struct Opened {
    bool ok = false;
    std::string layout;
    std::string reason;  // why the file was refused, when !ok
};

// Resets the workspace to its start state (a design from one file never
// inherits the screen size or attributes of the one before) and reads the
// file at `path` (a DOS path) into it.  The loaders' console lines and
// messages are kept quiet: a refusal comes back as a reason.
Opened open_design(design::Workspace& ws, const char* path);

}  // namespace viewer

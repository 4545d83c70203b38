// The design as UTF-8 text: the whole screen, then every box alone (the
// rows of its rectangle) with its variables, then the local tables.
#pragma once

#include <string>

#include "design/workspace.h"
#include "viewer/open_design.h"

namespace viewer {

// `name` is the file's name as given, `layout` the words for its layout;
// `opened` (when given) brings the dictionary shown with the design: its
// tables and fields follow the local tables, and a variable's table
// column names its field ("CUST.NAME").
std::string design_text(const design::Workspace& ws, const std::string& name, const std::string& layout,
                        const Opened* opened = nullptr);

}  // namespace viewer

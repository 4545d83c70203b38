// The design as one self-contained web page: no scripts, no style sheets
// or fonts from elsewhere, just HTML with its own style.  Each design gets
// a section with its whole screen and then every box alone on the
// backdrop, in the colours of the colour adapter, with the box's
// variables and the local tables they belong to listed under it, and the
// design's local tables at the end.  A file that could not be read gets a
// section saying why.
#pragma once

#include <string>
#include <vector>

#include "design/workspace.h"
#include "viewer/image.h"
#include "viewer/open_design.h"

namespace viewer {

// The section of design number `n` (1, 2 ...) of the page.
// With `opened`, the dictionary shown with the design follows its local
// tables, and a variable's table links to its field there.
std::string html_section(const design::Workspace& ws, int n, const std::string& name, const std::string& layout,
                         const Opened* opened = nullptr);
// `reason` may quote the design's own names (code page 437).
std::string html_refused(int n, const std::string& name, const std::string& reason);
// The whole page around the sections.
std::string html_document(const std::string& title, const std::vector<std::string>& sections);

// One screen image as a <pre> of runs of cells with the same attribute:
// each run a <span> whose style gives its foreground and background
// colour (and blink for attribute bit 7).
std::string html_screen(const Image& img, const std::string& id);

}  // namespace viewer

// The pick list's entries by their full names: a list of 8.3 names whose
// files bear longer or other host names ("very long design name.sd" under
// VERYLO~1.SD) shows, in its bottom border, the full name of the entry
// under the bar, and the 8.3 columns stay as they are.
#pragma once

#include <functional>
#include <string>

// For the lists shown from now on: `full_name(i)` gives the full name of
// entry i as UTF-8, or "" when the entry's own text says it all; the
// bottom border then shows that name, centred and cut to the border
// (a character code page 437 lacks as "?"), in place of the list's foot.
// An empty function ends it.
void plist_full_names(std::function<std::string(int)> full_name);

// The one-line answer field: every typed answer is edited in place in a
// field that opens at the cursor, shown in reverse video while it is edited.
#pragma once

#include <string>
#include <string_view>

namespace install {

// Edits `text` in a field `width` characters wide at the cursor.  Typing
// stops at the field's limit (a starting text longer than the field is shown
// beyond its end and can be edited but not lengthened).  Enter is the only
// way out and the key returned (13); Ctrl-C shows "\n^Break" and quits.
// Afterwards the cursor stands in the field where the editing cursor was.
int edit_field(std::string& text, int width);

// An answer given by name: the field opens as edit_field's does, the old
// text is replaced by `answer` as if it were typed, and Enter is pressed.
// No key is read.
void fill_field(std::string& text, int width, std::string_view answer);

}  // namespace install

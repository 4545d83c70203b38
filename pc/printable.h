// Text from a script, a design or a host file name, made safe to show on a
// terminal: a control byte (00h-1Fh, 7Fh) or a C1 control written in
// UTF-8 (U+0080-U+009F) would move the cursor, recolour or hide what
// follows, so each such byte is shown as \xHH instead.  Every other byte
// stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace pc {

// The text with its control bytes as \xHH; `also` lists further bytes to
// show so (a quote inside a quoted text, say).
std::string printable(std::string_view text, std::string_view also = {});

}  // namespace pc

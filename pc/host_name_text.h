// Host file names as a person reads them.  A host name may hold any byte
// but "/" and NUL: control bytes, C1 controls, bytes that are no part of
// UTF-8 (a name made under a Latin-1 locale).  Pages, graphs and text
// reports are UTF-8, so such a name is shown with those bytes as \xHH and
// every other character as it is.
#pragma once

#include <string>
#include <string_view>

#include "pc/utf8.h"  // utf8_valid

namespace pc {

// The name (or path) as UTF-8 text: control bytes as \xHH (printable()),
// and each byte that is no part of a well-formed UTF-8 sequence as \xHH.
std::string host_name_text(std::string_view host);

// The name as code page 437 bytes for the PC's screen: each character the
// code page has as its byte, any other (a control character, a byte
// outside UTF-8) as "?".
std::string host_name_cp437(std::string_view host);

}  // namespace pc

#pragma once

#include <string>
#include <string_view>

namespace pc {

// The entity that stands for c in HTML text and attribute values ("&amp;",
// "&lt;", "&gt;", "&quot;"), or nullptr where c stands for itself.
const char* html_entity(char c);

// s made safe for HTML text and attribute values: & < > " as entities,
// every other byte as it is.
std::string html_escape(std::string_view s);

}  // namespace pc

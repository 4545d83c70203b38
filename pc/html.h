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

// Whether " becomes &quot; in escaped code-page-437 text: it must in an
// attribute value; the cells of a screen keep it as it is.
enum class HtmlQuote { escape, keep };

// Appends code-page-437 text to out as UTF-8, with & < > (and " unless
// told to keep it) as entities.
void append_cp437_html(std::string& out, std::string_view cp437, HtmlQuote quote = HtmlQuote::escape);
std::string cp437_html(std::string_view cp437);

// The start of a self-contained page up to and with <body>: the doctype,
// English, UTF-8, the title (escaped) and the page's own style sheet.
std::string html_head(std::string_view title, std::string_view style);

}  // namespace pc

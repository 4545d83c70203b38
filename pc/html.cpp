/*
 * Text is escaped in one pass, so the & of an added entity is not escaped again.
 */
#include "pc/html.h"

namespace pc {

const char* html_entity(char c) {
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    default: return nullptr;
    }
}

std::string html_escape(std::string_view s) {
    std::string out;
    // Exact when nothing needs escaping; entities make it grow.
    out.reserve(s.size());
    for (char c : s) {
        if (const char* e = html_entity(c)) out += e;
        else out += c;
    }
    return out;
}

}  // namespace pc

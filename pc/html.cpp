/*
 * Escapes text for HTML pages, with html_entity() as the one table that both the plain and the
 * code page 437 path ask about each byte.
 */
#include "pc/html.h"

#include "pc/cp437.h"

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
    out.reserve(s.size());
    for (char c : s) {
        // One pass over the input, so the & of an added entity is not escaped again: "<" gives
        // "&lt;", not "&amp;lt;".
        if (const char* e = html_entity(c)) out += e;
        else out += c;
    }
    return out;
}

void append_cp437_html(std::string& out, std::string_view cp437, HtmlQuote quote) {
    for (char c : cp437) {
        // With keep, a quote skips the table and takes the conversion below.
        const char* e = c == '"' && quote == HtmlQuote::keep ? nullptr : html_entity(c);
        if (e) out += e;
        else out += cp437_utf8(static_cast<std::uint8_t>(c));
    }
}

std::string cp437_html(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    append_cp437_html(out, cp437);
    return out;
}

std::string html_head(std::string_view title, std::string_view style) {
    std::string h = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    h += html_escape(title);
    h += "</title>\n<style>";
    // The style goes in unescaped, so it must not contain "</style".
    h += style;
    h += "</style>\n</head>\n<body>\n";
    return h;
}

}  // namespace pc

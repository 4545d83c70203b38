#include <gtest/gtest.h>

#include "pc/html.h"

namespace {

struct Case {
    const char* cp437;
    pc::HtmlQuote quote;
    const char* html;
};

// Both pages escape the same four bytes and turn the rest of code page 437
// into UTF-8; only a screen's cells keep the double quote.
TEST(Cp437Html, EscapesAndConverts) {
    const Case cases[] = {
        {"a<b>&c", pc::HtmlQuote::escape, "a&lt;b&gt;&amp;c"},
        {"say \"hi\"", pc::HtmlQuote::escape, "say &quot;hi&quot;"},
        {"say \"hi\"", pc::HtmlQuote::keep, "say \"hi\""},
        {"\xC9\xCD<\xBB", pc::HtmlQuote::keep, "\xE2\x95\x94\xE2\x95\x90&lt;\xE2\x95\x97"},
        {"", pc::HtmlQuote::escape, ""},
    };
    for (const Case& c : cases) {
        std::string out = "x";
        pc::append_cp437_html(out, c.cp437, c.quote);
        EXPECT_EQ(out, std::string("x") + c.html) << c.cp437;
    }
    EXPECT_EQ(pc::cp437_html("\"&\x01"), "&quot;&amp;\xE2\x98\xBA");
}

TEST(HtmlHead, TitleEscapedAndStyleAsGiven) {
    EXPECT_EQ(pc::html_head("a<b", "\np { x: 1; }\n"),
              "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>a&lt;b</title>\n"
              "<style>\np { x: 1; }\n</style>\n</head>\n<body>\n");
}

}  // namespace

// Positions as the client counts them, and the editor's UTF-8 text as the
// code page 437 bytes of a template file.
#include <gtest/gtest.h>

#include <string>

#include "lsp/text.h"

namespace {

using lsp::Encoding;

TEST(Text, OffsetsInBothEncodings) {
    // Line 1: "é" (2 bytes, 1 unit), "😀" (4 bytes, 2 units), "x"; lines end in CR LF, LF and CR.
    const std::string text = "ab\r\n\xC3\xA9\xF0\x9F\x98\x80x\ncd\re";
    struct Case {
        int line, character;
        Encoding enc;
        std::size_t want;
    } cases[] = {
        {0, 0, Encoding::utf16, 0},   {0, 2, Encoding::utf16, 2},  {0, 9, Encoding::utf16, 2},
        {1, 0, Encoding::utf8, 4},    {1, 2, Encoding::utf8, 6},   {1, 6, Encoding::utf8, 10},
        {1, 7, Encoding::utf8, 11},   {1, 1, Encoding::utf16, 6},  {1, 3, Encoding::utf16, 10},
        {1, 4, Encoding::utf16, 11},  {1, 9, Encoding::utf16, 11},
        // Inside a character: the position after it.
        {1, 1, Encoding::utf8, 6},    {1, 2, Encoding::utf16, 10},
        {2, 1, Encoding::utf16, 13},  {3, 0, Encoding::utf16, 15}, {3, 5, Encoding::utf8, 16},
        {7, 0, Encoding::utf8, 16},   {-1, 3, Encoding::utf8, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lsp::offset_of(text, {c.line, c.character}, c.enc), c.want)
            << c.line << ":" << c.character << (c.enc == Encoding::utf8 ? " utf-8" : " utf-16");
    EXPECT_EQ(lsp::line_length(text, 1, Encoding::utf8), 7);
    EXPECT_EQ(lsp::line_length(text, 1, Encoding::utf16), 4);
    EXPECT_EQ(lsp::line_length(text, 5, Encoding::utf16), 0);
}

TEST(Text, EditsAndCodePage437) {
    std::string text = "If A\nEndif\n";
    lsp::apply_edit(text, {1, 5}, {0, 4}, " B", Encoding::utf16);  // ends given backwards
    EXPECT_EQ(text, "If A B\n");
    // Box drawing, accents and the code page's own symbols map to its bytes;
    // what it lacks, and bytes that are no UTF-8, become "?".
    EXPECT_EQ(lsp::utf8_to_cp437("─│é£ ok\r\n"), "\xC4\xB3\x82\x9C ok\r\n");
    EXPECT_EQ(lsp::utf8_to_cp437("€\xFFz😀"), "??z?");
}

}  // namespace

TEST(Text, ColumnsOfTheAnalysisInBothEncodings) {
    // "é─x": é is 2 bytes / 1 unit, ─ 3 bytes / 1 unit, an emoji 4 bytes / 2 units, \xFF an invalid byte.
    const std::string line = "\xC3\xA9\xE2\x94\x80\xF0\x9F\x98\x80\xFFx";
    struct Case {
        int chars;
        int utf8, utf16;
    } cases[] = {{0, 0, 0}, {1, 2, 1}, {2, 5, 2}, {3, 9, 4}, {4, 10, 5}, {5, 11, 6}, {9, 11, 6}};
    for (const Case& c : cases) {
        EXPECT_EQ(lsp::units_before(line, c.chars, Encoding::utf8), c.utf8) << c.chars;
        EXPECT_EQ(lsp::units_before(line, c.chars, Encoding::utf16), c.utf16) << c.chars;
        EXPECT_EQ(lsp::chars_before(line, c.utf8, Encoding::utf8), std::min(c.chars, 5)) << c.chars;
        EXPECT_EQ(lsp::chars_before(line, c.utf16, Encoding::utf16), std::min(c.chars, 5)) << c.chars;
    }
    // Inside a character: that character.
    EXPECT_EQ(lsp::chars_before(line, 3, Encoding::utf8), 1);
    EXPECT_EQ(lsp::chars_before(line, 3, Encoding::utf16), 2);
    EXPECT_EQ(lsp::line_at("a\r\nb\rc\n", 1), "b");
    EXPECT_EQ(lsp::line_at("a\r\nb\rc\n", 2), "c");
    EXPECT_EQ(lsp::line_at("a\r\nb\rc\n", 5), "");
}

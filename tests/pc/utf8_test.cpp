// UTF-8 sequences: the length a first byte announces and well-formedness,
// at the edges where a lax reading would take bytes that are no UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "pc/utf8.h"

namespace {

TEST(Utf8, SequenceLengthByFirstByte) {
    struct Case {
        unsigned char lead;
        std::size_t length;
    };
    const Case cases[] = {
        {0x00, 1}, {0x7F, 1}, {0x80, 0}, {0xBF, 0},  // ASCII; continuation bytes
        {0xC0, 0}, {0xC1, 0},                        // only overlong forms begin so
        {0xC2, 2}, {0xDF, 2}, {0xE0, 3}, {0xEF, 3}, {0xF0, 4}, {0xF4, 4},
        {0xF5, 0}, {0xFF, 0},                        // past U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(pc::utf8_sequence_length(c.lead), c.length) << std::hex << int(c.lead);
}

TEST(Utf8, WellFormedOrNot) {
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"ASCII and empty", "", true},
        {"two, three and four bytes", "caf\xC3\xA9 \xE2\x94\x80 \xF0\x9F\x98\x80", true},
        {"largest code point", "\xF4\x8F\xBF\xBF", true},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"cut at the end", "ab\xE2\x94", false},
        {"continuation byte alone", "a\x80", false},
        {"Latin-1 byte", "caf\xE9", false},
    };
    for (const Case& c : cases) EXPECT_EQ(pc::utf8_valid(c.bytes), c.valid) << c.what;
    EXPECT_EQ(pc::utf8_sequence_at("a\xC3\xA9", 1), 2u);
    EXPECT_EQ(pc::utf8_sequence_at("a\xC3", 1), 0u);
}

}  // namespace

/*
 * Checks how look() turns a PC attribute byte into terminal colours and flags, in colour, in
 * monochrome and without colours, and how pair_number() numbers the colour pairs. The table tests
 * compare the result field by field; the last test walks the whole grid of both palettes.
 */
#include "pc/attr.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using pc::attr::look;
using pc::attr::Palette;

TEST(TerminalAttr, ColourAttributesMapCgaOrderToTerminalColours) {
    struct Case {
        std::uint8_t a;
        Palette p;
        int fg, bg;
        bool bold, blink;
    };
    // Terminal colours swap bits 0 and 2 of the CGA number, so blue 1 becomes 4. For 4Eh the
    // foreground 14 is 6 plus the bright bit: 6 becomes 3, which gives 3 with bold on eight
    // colours, but 11 without bold on sixteen.
    const Case cases[] = {
        {0x07, Palette::eight, 7, 0, false, false},
        {0x1F, Palette::eight, 7, 4, true, false},     // bright white on blue
        {0x1F, Palette::sixteen, 15, 4, false, false},
        {0x4E, Palette::eight, 3, 1, true, false},     // yellow on red
        {0x4E, Palette::sixteen, 11, 1, false, false},
        {0x31, Palette::eight, 4, 6, false, false},    // blue on cyan
        {0x26, Palette::eight, 3, 2, false, false},    // brown on green
        {0x5C, Palette::sixteen, 9, 5, false, false},  // light red on magenta
        {0x70, Palette::eight, 0, 7, false, false},
        {0xF0, Palette::eight, 0, 7, false, true},     // bit 7 blinks, bg stays 7
        {0x8F, Palette::sixteen, 15, 0, false, true},
    };
    for (const Case& c : cases) {
        auto l = look(c.a, false, c.p);
        SCOPED_TRACE(testing::Message() << std::hex << int(c.a));
        EXPECT_EQ(l.fg, c.fg);
        EXPECT_EQ(l.bg, c.bg);
        EXPECT_EQ(l.bold, c.bold);
        EXPECT_EQ(l.blink, c.blink);
        EXPECT_FALSE(l.reverse || l.underline || l.blank);
    }
}

TEST(TerminalAttr, MonochromeMeaning) {
    struct Case {
        std::uint8_t a;
        bool bold, reverse, underline, blank, blink;
    };
    // A low digit of 1 or 9 underlines, and 9 adds bold. 08h, 80h and 88h are blank and nothing
    // else: their bright and blink bits must not show up as flags.
    const Case cases[] = {
        {0x07, false, false, false, false, false}, {0x0F, true, false, false, false, false},
        {0x70, false, true, false, false, false},  {0x01, false, false, true, false, false},
        {0x09, true, false, true, false, false},   {0x87, false, false, false, false, true},
        {0x00, false, false, false, true, false},  {0x08, false, false, false, true, false},
        {0x80, false, false, false, true, false},  {0x88, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        auto l = look(c.a, true, Palette::sixteen);
        SCOPED_TRACE(testing::Message() << std::hex << int(c.a));
        EXPECT_EQ(l.bold, c.bold);
        EXPECT_EQ(l.reverse, c.reverse);
        EXPECT_EQ(l.underline, c.underline);
        EXPECT_EQ(l.blank, c.blank);
        EXPECT_EQ(l.blink, c.blink);
        // The colours stay 7 on 0 even for 70h, where the reverse flag alone carries the change.
        EXPECT_EQ(l.fg, 7);
        EXPECT_EQ(l.bg, 0);
    }
}

TEST(TerminalAttr, WithoutColoursLightBackgroundsAreReverse) {
    EXPECT_TRUE(look(0x70, false, Palette::none).reverse);
    EXPECT_FALSE(look(0x07, false, Palette::none).reverse);
    EXPECT_TRUE(look(0x0F, false, Palette::none).bold);
    // Foreground and background are both 1 here, so the text has to come out blank.
    EXPECT_TRUE(look(0x11, false, Palette::none).blank);
}

TEST(TerminalAttr, EveryColourCombinationHasItsOwnPair) {
    for (Palette p : {Palette::eight, Palette::sixteen}) {
        int fgs = p == Palette::sixteen ? 16 : 8;
        std::set<int> seen;
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < fgs; ++fg) {
                int n = pair_number(fg, bg, p);
                EXPECT_GE(n, 0);
                EXPECT_LT(n, fgs * 8);  // fits the 64 pairs of an 8-colour terminal
                seen.insert(n);
            }
        // The set drops duplicates, so a full count of 64 or 128 within the range above means no
        // two combinations share a number.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(fgs * 8));
        EXPECT_EQ(pair_number(7, 0, p), 0);
    }
}

}  // namespace

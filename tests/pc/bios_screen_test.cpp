#include <gtest/gtest.h>

#include "pc/machine.h"

namespace {

// What the programs take from the BIOS data area at their start: a
// monochrome adapter is 80 x 25 whatever the page says; a colour one has
// the columns word and the page's rows, and 0 where the area says none.
TEST(BiosScreen, SizeAndSegmentFromTheDataArea) {
    struct Case {
        pc::Adapter adapter;
        int rows, cols;
        bool mono;
        std::uint16_t segment;
        int want_rows, want_cols;
    };
    const Case cases[] = {
        {pc::Adapter::ega, 25, 80, false, 0xB800, 25, 80},
        {pc::Adapter::cga, 50, 132, false, 0xB800, 50, 132},
        {pc::Adapter::mono, 40, 100, true, 0xB000, 25, 80},
    };
    for (const Case& c : cases) {
        pc::Config cfg;
        cfg.adapter = c.adapter;
        cfg.rows = c.rows;
        cfg.cols = c.cols;
        pc::reset(cfg);
        const pc::BiosScreen s = pc::bios_screen();
        EXPECT_EQ(s.mono, c.mono) << c.rows << "x" << c.cols;
        EXPECT_EQ(s.segment, c.segment);
        EXPECT_EQ(s.rows, c.want_rows);
        EXPECT_EQ(s.cols, c.want_cols);
    }
    pc::pokew(pc::bda::seg, pc::bda::columns, 0);
    pc::pokew(pc::bda::seg, pc::bda::crtc_port, 0x3D4);
    const pc::BiosScreen none = pc::bios_screen();
    EXPECT_EQ(none.cols, 0);
    EXPECT_EQ(none.rows, 0);
    pc::reset();
}

}  // namespace

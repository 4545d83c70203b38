// Shared fixture of the screen library tests: a fresh harness machine and a
// library in its start state, with 1-based screen accessors.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "converter/screen/screen.h"
#include "pc/testing/harness.h"

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { start(pc::Config{}); }
    void TearDown() override {
        reset_screen();
        xfree_since(mark);
        h.reset();
    }
    // A fresh machine and library; what a run ended midway left allocated
    // is freed (only the blocks of this test).
    void start(const pc::Config& cfg) {
        reset_screen();
        if (h) xfree_since(mark);
        h.reset();
        h = std::make_unique<pc::testing::Harness>(cfg);
        reset_screen();
        mark = xalloc_serial();
        base_blocks = xalloc_live_blocks();
    }
    // Like start with the same machine: the library's state only.
    void restart() {
        reset_screen();
        xfree_since(mark);
        video_init();
    }
    // Blocks allocated in this test and still live.
    std::size_t leaked() const { return xalloc_live_blocks() - base_blocks; }

    // Cells, characters and attributes at 1-based (row, col).
    std::uint16_t cell(int row, int col) const { return h->cell(row - 1, col - 1); }
    int ch(int row, int col) const { return h->ch(row - 1, col - 1); }
    int at(int row, int col) const { return h->at(row - 1, col - 1); }
    // Characters of row from col, n of them.
    std::string text(int row, int col, int n) const {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>(ch(row, col + i));
        return s;
    }
    // Every cell of the 80 x 25 screen.
    std::vector<std::uint16_t> snapshot() const {
        std::vector<std::uint16_t> v;
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c) v.push_back(cell(r, c));
        return v;
    }
    // Fills the screen with a pattern no window draws, so that restoring is
    // checked against something other than blanks.
    void paint() {
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c)
                pc::video_ram(0xB800)[(r - 1) * 80 + (c - 1)] =
                    static_cast<std::uint16_t>(('a' + (r + c) % 26) | (((r * 7 + c) % 15 + 1) << 8));
    }
    int run(const std::function<void()>& fn) { return h->run(fn); }

    std::unique_ptr<pc::testing::Harness> h;
    std::uint64_t mark = 0;
    std::size_t base_blocks = 0;
};

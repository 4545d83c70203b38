// The current layout as save_design writes it: the empty design, the
// blank-row and frame-row rules, the dictionary section.
#include <gtest/gtest.h>

#include <cstring>

#include "design/current_format.h"
#include "design/report.h"
#include "pc/testing/harness.h"
#include "tests/design/design_fixtures.h"

using namespace design;
using fixtures::Bytes;

namespace {

struct CurrentTest : ::testing::Test {
    pc::testing::Harness h;
    Workspace ws;
    std::string saved() {
        Stream s;
        s.to_memory();
        EXPECT_EQ(save_design(ws, s), 1);
        return s.bytes();
    }
    // A framed 3 x 4 box drawn with its own frame characters.
    box* framed() {
        box* b = append_box(ws, new_box(ws));
        b->height = 3, b->width = 4, b->frame_style = 1;
        std::memcpy(b->frame_chars.data(), "ABCDEFGH ", 10);
        b->frame_layer.attr = 0x1E00;
        const char* pic[] = {"ABBC", "H\0\0D", "GFFE"};
        for (std::size_t i = 0; i < 3; ++i) {
            Row& r = b->frame_layer.new_row(i, 4);
            for (std::size_t c = 0; c < 4; ++c) r[c] = pic[i][c] ? cell(0x1E00 | pic[i][c]) : 0;
        }
        b->frame_layer.rows[1][2] = 0x1E00;  // exactly the attribute: still interior
        return b;
    }
};

std::string ffff(int n) {
    Bytes o;
    for (int i = 0; i < n; ++i) o.w(0xFFFF);
    return o.b;
}

}  // namespace

TEST_F(CurrentTest, EmptyDesign) {
    Bytes o;
    o.w(0x777C).byte(0).ws({0, 0, 25, 80, 0, 0}).byte(0).raw(std::string(10, '\0')).raw(std::string(5, '\0'));
    o.w(0x0F00).byte(0x20).raw(ffff(25)).w(0).w(0xFFFF);
    EXPECT_EQ(saved(), o.b);
}

TEST_F(CurrentTest, BlankRowRule) {
    ws.root.height = 2, ws.root.width = 3;
    ws.root.text_layer.new_row(0, 3);  // present but blank: FFFFh
    ws.root.text_layer.new_row(1, 3)[2] = 0x0F41;
    std::string s = saved();
    Bytes layer;
    layer.w(0x0F00).byte(0x20).w(0xFFFF).ws({0x0F20, 0x0F20, 0x0F41});
    EXPECT_NE(s.find(layer.b), std::string::npos);
}

TEST_F(CurrentTest, FrameRowRule) {
    ws.root.height = 1, ws.root.width = 1;
    box* b = framed();
    Bytes frame;
    frame.w(0x1E00).byte(0).raw(ffff(3)).w(0);  // then the variable count
    std::string s = saved();
    EXPECT_NE(s.find(frame.b), std::string::npos);

    b->frame_layer.rows[1][1] = 0x1E2A;  // a visible character inside
    Bytes side;
    side.w(0x1E00).byte(0).w(0xFFFF).ws({0x1E48, 0x1E2A, 0x1E00, 0x1E44}).w(0xFFFF);
    EXPECT_NE(saved().find(side.b), std::string::npos);

    // A box of one row has only a top row; one of one column must show
    // the same character as its left and right edge.
    b->height = 1;
    b->width = 1;
    b->frame_layer.rows[0][0] = 0x1E41;  // A, but C is the top-right
    Bytes narrow;
    narrow.w(0x1E00).byte(0).w(0x1E41).w(0);
    EXPECT_NE(saved().find(narrow.b), std::string::npos);
}

TEST_F(CurrentTest, VariablesGoWithTheirBox) {
    ws.root.height = 1, ws.root.width = 1;
    box* b = append_box(ws, new_box(ws));
    b->height = 1, b->width = 1;
    auto add = [&](const char* name, const box* owner) {
        auto v = std::make_unique<var>();
        v->name = name;
        v->owner = owner;
        add_var(ws, std::move(v));
    };
    add("A", b);
    add("R", &ws.root);
    add("B", b);
    add("LOST", nullptr);  // owned by no box of the list: not written
    std::string s = saved();
    EXPECT_EQ(s.find("LOST"), std::string::npos);
    std::size_t r = s.find(std::string("R\0", 2)), a = s.find(std::string("A\0", 2)), bb = s.find(std::string("B\0", 2));
    EXPECT_LT(r, a);
    EXPECT_LT(a, bb);
}

TEST_F(CurrentTest, DictionarySection) {
    ws.dict = create_dict("ORD.SD");
    add_dictab(*ws.dict)->name = "T1";
    new_ltab(ws, "T1");
    new_ltab(ws, "T2").use = 2;
    ws.lta[1].idx = {"I"};
    // Tables exist but none is used: the empty marker.
    ws.lta[1].use = 0;
    EXPECT_EQ(saved().substr(0, 3), std::string("\x7C\x77\0", 3));
    EXPECT_FALSE(dict_in_use(ws));
    // Only the used table is written, and counted.
    ws.lta[1].use = 2;
    Bytes o;
    o.w(0x777C).str("ORD").w(1).str("T2").raw(std::string(2, '\0')).ws({0, 0}).raw(std::string(3, '\0'));
    o.w(1).str("I").w(0);
    EXPECT_EQ(saved().substr(0, o.b.size()), o.b);
    // A dictionary without tables names nothing.
    ws.dict->tables.clear();
    EXPECT_EQ(saved()[2], '\0');
}

// The design workspace: root reset, boxes and their list, local tables.
#include <gtest/gtest.h>

#include "design/base/helpers.h"
#include "design/report.h"
#include "design/workspace.h"
#include "pc/testing/harness.h"

using namespace design;

namespace {

// Exercises the workspace directly, without any file: resetting the root from the design size,
// keeping the list of boxes and adding, finding and removing local tables. Each test gets its own
// workspace and simulated PC, whose free memory decides whether a box can be made. The console
// stays on because refusals and internal errors are checked through the captured output.
struct WorkspaceTest : ::testing::Test {
    pc::testing::Harness h;
    Workspace ws;
    void SetUp() override { set_report_mode({.unattended = true, .console = true}); }
    void TearDown() override { reset_report(); }
};

}  // namespace

TEST_F(WorkspaceTest, RootResetGivesBlankLayers) {
    EXPECT_EQ(ws.root.text_layer.blank(), 0x0F20);
    EXPECT_EQ(ws.root.var_layer.attr, 0x7000);
    EXPECT_EQ(ws.var_attr, 0x7000);
    EXPECT_EQ(ws.root.height, 25);
    EXPECT_EQ(ws.root.width, 80);
    EXPECT_EQ(ws.root.compact, 1);
    // The root has 100 rows whatever its height, here 25, so a taller design needs no new row
    // table.
    EXPECT_EQ(ws.root.text_layer.rows.size(), 100u);
    // A var_attr set by an earlier design carries into the next reset.
    ws.var_attr = 0x1E00;
    ws.design_rows = 43;
    reset_root(ws);
    EXPECT_EQ(ws.root.var_layer.attr, 0x1E00);
    EXPECT_EQ(ws.root.height, 43);
}

TEST_F(WorkspaceTest, BoxListOrderAndRows) {
    ws.design_rows = 43;
    auto a = new_box(ws);
    ASSERT_TRUE(a);
    // Each layer gets as many rows as the design has when the box is made, so design_rows is set
    // first. The rows start out absent.
    EXPECT_EQ(a->text_layer.rows.size(), 43u);
    EXPECT_EQ(a->frame_layer.rows.size(), 43u);
    EXPECT_EQ(a->var_layer.rows.size(), 43u);
    EXPECT_FALSE(a->text_layer.rows[42]);
    // Inserting after the root while the root is last makes it last.
    box* pa = insert_box_after(ws, std::move(a), &ws.root);
    EXPECT_EQ(ws.last_box(), pa);
    box* pb = insert_box_after(ws, new_box(ws), &ws.root);
    box* pc_ = append_box(ws, new_box(ws));
    ASSERT_EQ(ws.boxes.size(), 3u);
    // Inserting after the root means the front of the list, so pb precedes the older pa. The root
    // itself is not in boxes.
    EXPECT_EQ(ws.boxes[0].get(), pb);
    EXPECT_EQ(ws.boxes[1].get(), pa);
    EXPECT_EQ(ws.boxes[2].get(), pc_);
    EXPECT_EQ(unlink_box(ws, pa).get() != nullptr, true);
    EXPECT_EQ(unlink_box(ws, pa), nullptr);  // not in the list any more
    EXPECT_EQ(ws.boxes.size(), 2u);

    // Rows and boxes are charged to the PC's memory and given back.
    std::size_t before = xalloc_live_bytes();
    pc_->text_layer.new_row(0, 80)[5] = 'x';
    EXPECT_GT(xalloc_live_bytes(), before);
    free_boxes(ws);
    EXPECT_TRUE(ws.boxes.empty());
}

TEST_F(WorkspaceTest, NewBoxRefusedBelow32K) {
    pc::set_free_memory(32 * 1024 - 16);
    h.clear_output();
    EXPECT_EQ(new_box(ws), nullptr);
    EXPECT_NE(h.output().find("Not enough system memory to create any more boxes"), std::string::npos);
    pc::set_free_memory(32 * 1024 + 4096);
    EXPECT_NE(new_box(ws), nullptr);
}

TEST_F(WorkspaceTest, LocalTables) {
    new_ltab(ws, "CUST");
    EXPECT_EQ(find_ltab(ws, "cust"), nullptr);  // case-sensitive
    ASSERT_NE(find_ltab(ws, "CUST"), nullptr);
    EXPECT_EQ(remove_ltab(ws, &ws.lta[0]), 1);
    EXPECT_TRUE(ws.lta.empty());

    for (const char* n : {"A", "B", "C"}) new_ltab(ws, n);
    EXPECT_EQ(remove_ltab(ws, &ws.lta[0]), 1);
    ASSERT_EQ(ws.lta.size(), 2u);
    // Removal closes the gap and keeps the order, so index 0 now means B.
    EXPECT_EQ(ws.lta[0].name, "B");
    EXPECT_EQ(ws.lta[1].name, "C");

    ltab stranger;
    h.clear_output();
    EXPECT_EQ(remove_ltab(ws, &stranger), 0);
    EXPECT_NE(h.output().find("Very Internal embarrassment [3]: ltx >= ltn"), std::string::npos);
    EXPECT_EQ(ws.lta.size(), 2u);
    // One table is left after this, which leads the same wrong pointer to the other message, [2]
    // instead of [3].
    remove_ltab(ws, &ws.lta[0]);
    EXPECT_EQ(remove_ltab(ws, &stranger), 0);
    EXPECT_NE(h.output().find("Very Internal embarrassment [2]: ltn==1, lta != lt"), std::string::npos);
}

// The converter's message window showing the design layer's limit
// messages: the design code hands its pieces to the window sdconv sets.
#include <gtest/gtest.h>

#include <string>

#include "converter/screen/screen.h"
#include "design/index_lists.h"
#include "design/report.h"
#include "design/workspace.h"
#include "pc/testing/harness.h"

using namespace design;

TEST(ActiveListsWindow, LimitMessageWaitsForAKey) {
    // Attended: the message goes to the window (the screen's, as the
    // converter gives it), which takes one key.
    pc::testing::Harness h;
    set_alert_window(msg_box_pieces);
    ltab t;
    t.name = "CUST";
    for (int i = 0; i < 32; ++i) add_active_index(t, "I" + std::to_string(i), false);
    h.keys("  ");
    EXPECT_EQ(h.run([&] { add_active_index(t, "EXTRA", false); }), -1);
    EXPECT_EQ(pc::keys_pending(), 1u);
    EXPECT_EQ(h.output(), "");
    EXPECT_EQ(t.idx.size(), 32u);

    // The window lays out each piece on its own: a table name that ends at
    // the right limit leaves the "." of the next piece to the next line.
    t.name = std::string(68, 'N');
    const auto mark = xalloc_serial();
    h.run([&] {  // the key left over goes; then the run ends while the window waits
        pc::dos_wait_input();
        video_init();
        add_active_index(t, "EXTRA", false);
    });
    const std::string rows[] = {"Maximum number of active indexes (32) already specified in local definition",
                                "of DBF " + t.name, ".", "", "Refusing to specify index EXTRA as active."};
    for (int i = 0; i < 5; ++i) {
        std::string row = h.row_bytes(1 + i).substr(2, 76);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        EXPECT_EQ(row, rows[i]) << "line " << i;
    }
    reset_screen();
    xfree_since(mark);
}

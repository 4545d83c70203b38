// The browser's status line: the box numbers it gives are the ones the
// text headings and the JSON's list of boxes give, and on a screen the
// design fills it stands over the bottom row only when S asks for it.
#include <gtest/gtest.h>

#include "design/json_design.h"
#include "design/report.h"
#include "pc/machine.h"
#include "pc/testing/harness.h"
#include "viewer/browse.h"
#include "viewer/describe.h"
#include "viewer/image.h"
#include "viewer/text_view.h"

using namespace design;

namespace {

// A box of one row of `fill`, at `top`, `left`.
box* small_box(Workspace& ws, int top, int left, char fill) {
    box* b = append_box(ws, new_box(ws));
    b->top = top, b->left = left, b->height = 1, b->width = 3;
    b->text_layer.attr = 0x0700;
    b->text_layer.fill = static_cast<std::uint8_t>(fill);
    return b;
}

std::string status_row(const pc::testing::Harness& h) { return h.row(pc::screen_rows() - 1); }

}  // namespace

// Box N of the status line is the text's "-- box N" heading and the
// JSON's boxes[N], the root being box 0 in all three.
TEST(StatusLine, NumbersBoxesAsTheTextAndTheJson) {
    pc::Config cfg;
    cfg.rows = 30;  // a row below the design: the status line is always there
    pc::testing::Harness h(cfg);
    Workspace ws;
    small_box(ws, 3, 5, 'a');
    box* b = small_box(ws, 9, 40, 'b');
    b->rec = std::make_unique<boxrec>();
    b->rec->name = "CUSTREC";
    const std::string text = viewer::design_text(ws, "X.SD", "current", nullptr);
    const Json json = design_to_json(ws, nullptr, "X.SD");
    const auto boxes = viewer::box_list(ws);
    ASSERT_EQ(json["boxes"].size(), boxes.size());

    h.run([&] { viewer::browse(ws, "X.SD"); });
    EXPECT_EQ(status_row(h).rfind(" X.SD  whole design: boxes 0-2  ", 0), 0u) << status_row(h);
    const char* expected[] = {" X.SD  box 0 (full screen) of 0-2", " X.SD  box 1 of 0-2", " X.SD  box 2 of 0-2  CUSTREC"};
    for (std::size_t n = 0; n < boxes.size(); ++n) {
        SCOPED_TRACE(n);
        for (std::size_t i = 0; i <= n; ++i) h.keys("+");
        h.run([&] { viewer::browse(ws, "X.SD"); });
        EXPECT_EQ(status_row(h).rfind(expected[n], 0), 0u) << status_row(h);
        const std::string heading = "-- " + viewer::box_name(n) + ": " + viewer::box_summary(*boxes[n]) + "\n";
        EXPECT_NE(text.find(heading), std::string::npos) << heading;
        EXPECT_EQ(json["boxes"][n]["top"], boxes[n]->top);
        EXPECT_EQ(json["boxes"][n]["left"], boxes[n]->left);
    }

    // A design of the root alone.
    Workspace one;
    h.run([&] { viewer::browse(one, "ONE.SD"); });
    EXPECT_EQ(status_row(h).rfind(" ONE.SD  whole design: box 0  ", 0), 0u) << status_row(h);
    h.keys("+");
    h.run([&] { viewer::browse(one, "ONE.SD"); });
    EXPECT_EQ(status_row(h).rfind(" ONE.SD  box 0 (full screen), the only box  ", 0), 0u) << status_row(h);
    reset_report();
}

// 25 rows on a screen of 25: S puts the status line over the last row,
// the view is then a row shorter and moves like the view of a taller
// design; S again gives the row back.  The choice holds for the next
// design shown.
TEST(StatusLine, SPutsItOverTheBottomRowOfAFullScreen) {
    pc::testing::Harness h;
    ASSERT_EQ(pc::screen_rows(), 25);
    Workspace ws;
    Row& last = ws.root.text_layer.new_row(24, 80);
    last[0] = 0x0700 | 'L';
    ws.root.text_layer.new_row(23, 80)[0] = 0x0700 | 'K';
    small_box(ws, 24, 10, 'z');
    auto browse = [&](const char* keys) {
        h.keys(keys);
        h.run([&] { viewer::browse(ws, "FULL.SD"); });
    };

    browse("");
    EXPECT_EQ(h.row(24).substr(0, 1), "L");  // no status line: the design's own row

    browse("s");
    // The view ends a row early; the triangle says the design goes on.
    EXPECT_EQ(h.row(23).substr(0, 1), "K");
    EXPECT_EQ(h.row(24).rfind(" FULL.SD  whole design: boxes 0-1", 0), 0u) << h.row(24);
    EXPECT_EQ(h.row(24).substr(h.row(24).size() - 10), "F1 keys▼");

    // Still there for the next design; Ctrl-Down brings the last row into
    // the view, which then ends where the design ends.
    h.ext(0x91);
    browse("");
    EXPECT_EQ(h.row(23).substr(0, 1), "L");
    EXPECT_EQ(h.row(24).substr(h.row(24).size() - 7), "F1 keys");

    // The box on the last row moves the view down to it.
    std::string shade;
    for (int c = 0; c < 10; ++c) shade += "░";
    browse("-");
    EXPECT_EQ(h.row(23).rfind(shade + "zzz░", 0), 0u) << h.row(23);
    EXPECT_EQ(h.row(24).rfind(" FULL.SD  box 1 of 0-1", 0), 0u) << h.row(24);

    // S again: the design has its bottom row back.
    browse("-S");
    EXPECT_EQ(h.row(24).rfind(shade + "zzz░", 0), 0u) << h.row(24);
    browse("");
    EXPECT_EQ(h.row(24).substr(0, 1), "L");
    reset_report();
}

// The viewer's parts: composing a design's screen, opening every layout,
// the text view, and the browser stepping through the boxes on the PC
// screen.
#include <gtest/gtest.h>

#include <cstring>

#include "design/base/helpers.h"
#include "design/current_format.h"
#include "design/legacy_formats.h"
#include "design/report.h"
#include "pc/testing/harness.h"
#include "tests/design/design_fixtures.h"
#include "viewer/browse.h"
#include "viewer/html_view.h"
#include "viewer/image.h"
#include "viewer/open_design.h"
#include "viewer/text_view.h"

using namespace design;

namespace {

struct ViewerTest : ::testing::Test {
    pc::testing::Harness h;
    Workspace ws;
    void TearDown() override { reset_report(); }

    // A root with a title, a framed box over it and a box of another colour.
    void two_boxes() {
        ws.root.text_layer.attr = 0x1700;
        Row& title = ws.root.text_layer.new_row(0, 80);
        std::memcpy(title.data(), "\x48\x17\x49\x17", 4);  // "HI" in 17h
        box* a = append_box(ws, new_box(ws));
        a->top = 2, a->left = 4, a->height = 3, a->width = 6, a->frame_style = 1;
        std::memcpy(a->frame_chars.data(), "ABCDEFGH ", 10);
        a->text_layer.attr = 0x4F00;
        a->text_layer.fill = ' ';
        a->text_layer.new_row(1, 6)[2] = 0x4F00 | 'x';
        a->frame_layer.attr = 0x4E00;
        for (std::size_t i = 0; i < 3; ++i) {
            Row& r = a->frame_layer.new_row(i, 6);
            for (std::size_t c = 0; c < 6; ++c) r[c] = 0x4E00;  // character 0: see-through
            r[0] = 0x4E00 | (i == 0 ? 'A' : i == 2 ? 'G' : 'H');
            r[5] = 0x4E00 | (i == 0 ? 'C' : i == 2 ? 'E' : 'D');
            if (i != 1)
                for (std::size_t c = 1; c < 5; ++c) r[c] = 0x4E00 | (i == 0 ? 'B' : 'F');
        }
        auto v = std::make_unique<var>();
        v->name = "QTY";
        v->type = 'N';
        v->width = 5;
        v->dec = 2;
        v->dad = "ITEMS";
        v->owner = a;
        add_var(ws, std::move(v));
        ltab& t = new_ltab(ws, "ITEMS");
        t.idx = {"BYNO", "BYNAME"};
        t.rel = {"ORDERS"};
        t.use = 1;
        box* b = append_box(ws, new_box(ws));
        b->top = 23, b->left = 76, b->height = 4, b->width = 8;  // partly off the screen
        b->text_layer.attr = 0x2000;
        b->text_layer.fill = '#';
    }
};

}  // namespace

TEST_F(ViewerTest, ComposeDrawsBoxesInListOrder) {
    two_boxes();
    viewer::Image img = viewer::compose(ws);
    ASSERT_EQ(img.rows, 25);
    ASSERT_EQ(img.cols, 80);
    EXPECT_EQ(img.at(0, 0), 0x1748);
    EXPECT_EQ(img.at(0, 2), 0x1720);  // the rest of the row as stored
    EXPECT_EQ(img.at(1, 0), 0x1720);  // a missing row: the layer's blank (fill 20h)
    EXPECT_EQ(img.at(2, 4), 0x4E41);  // frame corner over the text
    EXPECT_EQ(img.at(3, 6), 0x4F78);  // the text shows through the frame's inside
    EXPECT_EQ(img.at(3, 7), 0x4F20);
    EXPECT_EQ(img.at(3, 9), 0x4E44);
    EXPECT_EQ(img.at(24, 79), 0x2023);  // the last box, cut at the screen's edge

    viewer::Image alone = viewer::compose_alone(ws, *ws.boxes[0]);
    EXPECT_EQ(alone.at(0, 0), viewer::backdrop);
    EXPECT_EQ(alone.at(24, 79), viewer::backdrop);
    EXPECT_EQ(alone.at(3, 6), 0x4F78);
    EXPECT_EQ(viewer::image_text(alone, 2, 4, 5, 10), "ABBBBC\nH x  D\nGFFFFE\n");
}

TEST_F(ViewerTest, OpensEveryLayoutAndRefusesWithAReason) {
    std::string current;
    {
        // The converter's own output of a layout-4 design.
        Workspace tmp;
        Stream in;
        Stream::from_bytes(in, fixtures::sample_design(4, 3));
        set_report_mode({.unattended = true, .console = false});
        ASSERT_EQ(load_design(tmp, in, "ORDERS.SD", nullptr), 1);
        Stream out;
        out.to_memory();
        save_design(tmp, out);
        current = out.bytes();
        reset_report();
    }
    h.write_file("OLD.SD", fixtures::sample_design(4, 3));
    h.write_file("FIRST.SD", fixtures::sample_design(-1, 3));
    h.write_file("NEW.SD", current);
    h.write_file("CUT.SD", current.substr(0, current.size() / 2));
    h.write_file("BETA3.SD", fixtures::Bytes().w(0x777B).w(0).b);
    h.write_file("EMPTY.SD", "");
    h.write_file("ONE.SD", "x");
    h.write_file("TRASH.SD", fixtures::Bytes().w(3).w(0x0046).w(0x0101).b);
    // More full-screen boxes than the PC's memory holds: the loader stops
    // taking boxes, and a design without its last boxes is not shown.
    fixtures::Box full;
    full.height = 25, full.width = 80;
    full.text.rows.assign(25, fixtures::Cells(80, 0x1741));
    fixtures::Box root = full;
    h.write_file("MANY.SD", fixtures::legacy_file(4, {}, root, std::vector<fixtures::Box>(150, full)));
    struct Case {
        const char* file;
        bool ok;
        const char* layout_or_reason;
        std::size_t boxes;
    } cases[] = {
        {"old.sd", true, "layout 4", 3},
        {"FIRST.SD", true, "first-generation layout", 3},
        {"NEW.SD", true, "current layout (777Ch)", 3},
        {"CUT.SD", false, "it ends inside box", 0},
        {"BETA3.SD", false, "layout 5", 0},
        {"EMPTY.SD", false, "the file is empty", 0},
        {"ONE.SD", false, "too short", 0},
        {"TRASH.SD", false, "looks trashed", 0},
        {"MANY.SD", false, "needs more memory than the PC has (its boxes stop after box ", 0},
        {"MISSING.SD", false, "cannot be opened", 0},
    };
    for (const Case& c : cases) {
        viewer::Opened o = viewer::open_design(ws, c.file);
        EXPECT_EQ(o.ok, c.ok) << c.file << ": " << o.reason;
        const std::string& said = c.ok ? o.layout : o.reason;
        EXPECT_NE(said.find(c.layout_or_reason), std::string::npos) << c.file << ": " << said;
        EXPECT_EQ(ws.boxes.size() + (c.ok ? 1 : 0), c.boxes) << c.file;
    }
    // The loaders stayed quiet: nothing reached the console.
    EXPECT_EQ(h.output(), "");
}

TEST_F(ViewerTest, AFirstGenerationDesignThatEndsWithLittleMemoryIsWhole) {
    // Its root is read after its boxes, so a whole design can leave less
    // than the 32 KiB a box needs: it is shown, not taken for one cut short.
    fixtures::V1Layer root{0, 0, 25, 80, 0x0700, ' ', {}};
    root.rows.assign(25, std::string(80, 'R'));
    fixtures::V1Box b;
    b.text = fixtures::V1Layer{2, 2, 3, 10, 0x1F00, ' ', {std::string(10, 'B')}};
    h.write_file("LOW.SD", fixtures::v1_file({b}, {}, root));
    const std::uint32_t before = pc::free_memory();
    ASSERT_TRUE(viewer::open_design(ws, "LOW.SD").ok);
    const std::uint32_t cost = before - pc::free_memory();
    reset_workspace(ws);
    pc::set_free_memory(cost + 30u * 1024u);
    viewer::Opened o = viewer::open_design(ws, "LOW.SD");
    EXPECT_LT(pc::free_memory(), box_memory_floor);
    EXPECT_TRUE(o.ok) << o.reason;
    EXPECT_EQ(ws.boxes.size(), 1u);
    reset_workspace(ws);
    pc::set_free_memory(before);
}

// A design whose rows need more memory than is left is refused with the
// reason, in the middle of its load: what the load took goes back, and the
// program goes on.
TEST_F(ViewerTest, ADesignThatOverbooksTheMemoryIsRefusedAndGivesItBack) {
    fixtures::V1Layer root{0, 0, 25, 80, 0x0700, ' ', {}};
    root.rows.assign(25, std::string(80, 'R'));
    h.write_file("BIG.SD", fixtures::v1_file({}, {}, root));
    const std::uint32_t before = pc::free_memory();
    const std::size_t blocks = xalloc_live_blocks();
    ASSERT_TRUE(viewer::open_design(ws, "BIG.SD").ok);
    const std::uint32_t cost = before - pc::free_memory();
    reset_workspace(ws);
    pc::set_free_memory(cost / 2);
    viewer::Opened o = viewer::open_design(ws, "BIG.SD");
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.reason, "it needs more memory than the PC has");
    EXPECT_EQ(pc::free_memory(), cost / 2);
    EXPECT_EQ(xalloc_live_blocks(), blocks);
    EXPECT_EQ(h.output(), "");
    pc::set_free_memory(before);
    EXPECT_TRUE(viewer::open_design(ws, "BIG.SD").ok);
    reset_workspace(ws);
}

TEST_F(ViewerTest, TextViewListsScreensVariablesAndTables) {
    two_boxes();
    std::string t = viewer::design_text(ws, "X.SD", "layout 4");
    EXPECT_NE(t.find("== X.SD (layout 4): screen 25 x 80, 3 boxes, 1 variables, 1 local tables\n"), std::string::npos);
    EXPECT_NE(t.find("-- whole screen\nHI\n"), std::string::npos) << t;
    EXPECT_NE(t.find("-- box 1: 3 x 6 at row 2, column 4, frame ABCDEFGH\nABBBBC\nH x  D\nGFFFFE\n"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("   QTY         N    5     2   ITEMS\n"), std::string::npos) << t;
    EXPECT_NE(t.find("table ITEMS: active indexes BYNO, BYNAME; active relations ORDERS\n"), std::string::npos);
    // The box cut by the screen's edge shows the part on the screen.
    EXPECT_NE(t.find("-- box 2: 4 x 8 at row 23, column 76, no frame\n####\n####\n   no variables"),
              std::string::npos)
        << t;
}

TEST_F(ViewerTest, HtmlScreenRunsCarryTheColours) {
    viewer::Image img(1, 4, 0x1E41);
    img.at(0, 2) = 0xCF3C;  // '<' bright white on red, blinking
    img.at(0, 3) = 0xCF26;  // '&'
    EXPECT_EQ(viewer::html_screen(img, "s"),
              "<pre class=\"screen\" id=\"s\"><span style=\"color:#FFFF55;background:#0000AA\">AA</span>"
              "<span style=\"color:#FFFFFF;background:#AA0000\" class=\"blink\">&lt;&amp;</span>\n</pre>\n");
    // The colour adapter's palette: colour 6 is brown, not dark yellow, and
    // 8 to 15 are the bright set.
    const char* const cga[16] = {"#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA",
                                 "#AA5500", "#AAAAAA", "#555555", "#5555FF", "#55FF55", "#55FFFF",
                                 "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};
    for (int i = 0; i < 16; ++i) EXPECT_STREQ(viewer::cga_colour(i), cga[i]) << "colour " << i;
}

TEST_F(ViewerTest, BrowserStepsThroughTheBoxes) {
    two_boxes();
    constexpr int x = 0x100;  // marks an extended key: x + scan code
    struct Step {
        std::vector<int> keys;
        std::vector<const char*> shows;
        const char* hides;
    } steps[] = {
        {{}, {"HI", "ABBBBC", "####"}, "Variables"},                        // the whole design
        {{x + pc::scan::right}, {"HI"}, "ABBBBC"},                          // box 0 alone
        {{x + pc::scan::right, x + pc::scan::right}, {"ABBBBC"}, "HI"},     // box 1 alone
        {{x + pc::scan::end}, {"####"}, "ABBBBC"},                          // the last box
        {{x + pc::scan::end, ' '}, {"HI", "ABBBBC", "####"}, ""},           // past the last: the whole design
        {{x + pc::scan::left}, {"####"}, "HI"},                             // back from the whole design
        {{x + pc::scan::end, x + pc::scan::home}, {"HI", "ABBBBC"}, ""},    // Home: the whole design
        {{'+', '+', 'V'}, {"Variables of box 1", "QTY         N    5     2   ITEMS"}, "HI"},
        {{'v'}, {"Variables of the design", "QTY         N    5     2   ITEMS    1"}, ""},
        {{'T'}, {"active indexes:   BYNO, BYNAME", "active relations: ORDERS"}, ""},
        {{'T', 0x1B}, {"HI"}, "active indexes"},                            // Esc closes the window
        {{'T', x + pc::scan::right}, {"HI"}, "ABBBBC"},                     // a stepping key closes it and steps
        {{x + pc::scan::f1}, {"these keys"}, ""},
        {{'+', '+', 'I'}, {"3 x 6 at row 2, column 4, frame ABCDEFGH"}, ""},
    };
    for (const Step& s : steps) {
        for (int k : s.keys) {
            if (k >= x)
                h.ext(std::uint8_t(k - x));
            else
                h.keys(std::string(1, char(k)));
        }
        // The keys run out while the browser waits for the next one: the
        // screen is then what the last key left.
        EXPECT_EQ(h.run([&] { viewer::browse(ws, "X.SD"); }), 0);
        std::string screen = h.screen();
        for (const char* want : s.shows) EXPECT_NE(screen.find(want), std::string::npos) << want << "\n" << screen;
        if (*s.hides) {
            EXPECT_EQ(screen.find(s.hides), std::string::npos) << s.hides << "\n" << screen;
        }
    }
    // Esc on the design returns from the browser.
    h.keys("\x1b");
    EXPECT_EQ(h.run([&] { viewer::browse(ws, "X.SD"); }), -1);
}

TEST(ViewerScreen, StatusLineAndViewOfATallDesign) {
    pc::Config cfg;
    cfg.rows = 30;
    pc::testing::Harness h(cfg);
    Workspace ws;
    // 25 rows on a screen of 30: the status line takes the last row.
    box* a = append_box(ws, new_box(ws));
    a->top = 1, a->left = 1, a->height = 1, a->width = 3;
    a->text_layer.attr = 0x0700;
    a->text_layer.fill = 'a';
    h.ext(pc::scan::end);
    h.run([&] { viewer::browse(ws, "SHORT.SD"); });
    // Which design and which box, the box's record when it has one.
    std::string status = " SHORT.SD  box 1 of 0-1";
    status.resize(72, ' ');
    EXPECT_EQ(h.row(29), status + "F1 keys");
    std::string shade;
    for (int c = 0; c < 76; ++c) shade += "░";
    EXPECT_EQ(h.row(1), "░aaa" + shade);
    a->rec = std::make_unique<boxrec>();
    a->rec->name = "CUSTREC";
    h.ext(pc::scan::end);
    h.run([&] { viewer::browse(ws, "SHORT.SD"); });
    EXPECT_EQ(h.row(29).substr(0, 32), " SHORT.SD  box 1 of 0-1  CUSTREC");
    h.run([&] { viewer::browse(ws, "SHORT.SD"); });
    EXPECT_EQ(h.row(29).substr(0, 36), " SHORT.SD  whole design: boxes 0-1  ");

    // 43 rows on a screen of 30: no status line, and a box below the
    // screen's last row moves the view down to it.
    reset_workspace(ws);
    ws.design_rows = 43;
    reset_root(ws);
    ws.root.height = 43;
    Row& top = ws.root.text_layer.new_row(0, 80);
    top[0] = 0x0700 | 'T';
    box* low = append_box(ws, new_box(ws));
    low->top = 38, low->left = 0, low->height = 2, low->width = 4;
    low->text_layer.attr = 0x0700;
    low->text_layer.fill = 'z';
    h.keys("+");
    h.run([&] { viewer::browse(ws, "TALL.SD"); });
    EXPECT_EQ(h.row(0).substr(0, 1), "T");  // the whole design from its top
    h.ext(pc::scan::end);
    h.run([&] { viewer::browse(ws, "TALL.SD"); });
    // The view ends at the design's last row: rows 13..42 are shown.
    EXPECT_EQ(h.row(38 - 13).substr(0, 4), "zzzz");
    EXPECT_EQ(h.row(29).find("TALL.SD"), std::string::npos);

    // Ctrl-Down moves the whole design's view by a row, and no further
    // than its last row; Ctrl-Up comes back to the top.
    ws.root.text_layer.new_row(1, 80)[0] = 0x0700 | 'U';
    h.ext(0x91);
    h.run([&] { viewer::browse(ws, "TALL.SD"); });
    EXPECT_EQ(h.row(0).substr(0, 1), "U");
    for (int i = 0; i < 20; ++i) h.ext(0x91);
    h.run([&] { viewer::browse(ws, "TALL.SD"); });
    EXPECT_EQ(h.row(38 - 13).substr(0, 4), "zzzz");
    for (int i = 0; i < 20; ++i) h.ext(0x91);
    h.ext(0x8D);
    h.run([&] { viewer::browse(ws, "TALL.SD"); });
    EXPECT_EQ(h.row(38 - 12).substr(0, 4), "zzzz");
}

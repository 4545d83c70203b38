// The reader of the current design layout on hand-made files: blank and
// full text rows, standard and other frame rows, box records, variables,
// the dictionary section, and the refusal of files it cannot hold.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>

#include "design/base/helpers.h"
#include "design/current_format.h"
#include "design/current_reader.h"
#include "design/report.h"
#include "pc/testing/harness.h"
#include "tests/design/design_fixtures.h"

using namespace design;
using fixtures::Bytes;

namespace {

using Cells = std::vector<std::uint16_t>;
using RowList = std::vector<std::optional<Cells>>;  // nullopt: stored as FFFFh

const std::string single = "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3 ";

// Pieces of a current-layout file.
void head(Bytes& o, unsigned top, unsigned left, unsigned h, unsigned w, unsigned style = 0, unsigned flag = 0) {
    o.ws({top, left, h, w, style, flag});
}
void put_layer(Bytes& o, unsigned attr, unsigned fill, unsigned height, const RowList& rows = {}) {
    o.w(attr).byte(fill);
    for (unsigned i = 0; i < height; ++i) {
        if (i < rows.size() && rows[i])
            for (std::uint16_t c : *rows[i]) o.w(c);
        else
            o.w(0xFFFF);
    }
}
// A box without a record, with five empty strings and no variables.
void plain_box(Bytes& o, unsigned top, unsigned left, unsigned h, unsigned w, unsigned attr = 0x1F00,
               const RowList& rows = {}) {
    head(o, top, left, h, w);
    o.byte(0).run("", 10).raw(std::string(5, '\0'));
    put_layer(o, attr, ' ', h, rows);
    o.w(0);
}
// The empty root of 25 x 80 (or of the given size).
void root(Bytes& o, unsigned h = 25, unsigned w = 80) { plain_box(o, 0, 0, h, w, 0x0F00); }

Cells text_cells(const std::string& s, unsigned attr) {
    Cells c;
    for (unsigned char ch : s) c.push_back(std::uint16_t(attr | ch));
    return c;
}

struct ReaderTest : ::testing::Test {
    pc::testing::Harness h;
    Workspace ws;
    std::string why;
    void SetUp() override { set_report_mode({.unattended = true, .console = false}); }
    void TearDown() override { reset_report(); }
    int read(const std::string& bytes) {
        Stream s;
        Stream::from_bytes(s, bytes);
        return read_current(ws, s, &why);
    }
    std::string saved() {
        Stream s;
        s.to_memory();
        save_design(ws, s);
        return s.bytes();
    }
    Cells row(const layer& l, std::size_t i) {
        if (!l.rows[i]) return {};
        return Cells(l.rows[i].data(), l.rows[i].data() + l.rows[i].size());
    }
};

// A design that uses every part of the layout: a dictionary section of two
// tables, a root with a written row, a framed box with a record and
// variables of both tables, and a box without a frame.
std::string rich_design() {
    Bytes o;
    o.w(0x777C).str("ORDERS").w(2);
    o.str("CUST").str("customers").str("").w(3).w(4).str("").str("s4").str("");
    o.w(2).str("CUSTNO").str("CUSTNAME").w(1).str("ORDERS");
    o.str("ITEMS").str("").str("").w(0).w(0).str("").str("").str("").w(0).w(0);
    // root
    head(o, 0, 0, 25, 80);
    o.byte(0).run("", 10).str("main").str("").str("r3").str("").str("five");
    put_layer(o, 0x0F00, ' ', 25, {text_cells(" ORDER ENTRY" + std::string(68, ' '), 0x0F00)});
    o.w(1).str("").str("TODAY").byte('D').w(8).w(0).ws({0, 0, 0, 0}).w(0x7000).raw(std::string(10, '\0'));
    // framed box with a record
    head(o, 3, 5, 4, 12, 1, 1);
    o.byte(1).str("CUSTREC").w(7).w(0x3000).str("browse").str("").str("").str("").str("").str("note");
    o.run(single, 10).str("Customer").str("").str("").str("x").str("");
    put_layer(o, 0x1F00, ' ', 4, {std::nullopt, text_cells(" Name:      ", 0x1F00)});
    Cells side = text_cells("\xB3" + std::string(10, '\0') + "\xB3", 0x1E00);
    side[4] = 0x1E2A;  // a mark inside the frame: stored in full
    put_layer(o, 0x1E00, 0, 4, {std::nullopt, std::nullopt, side});
    o.w(2);
    o.str("CUST").str("CUSTNO").byte('N').w(6).w(0).ws({1, 2, 3, 4}).w(0x7000);
    o.str("").str("").str("9999").raw(std::string(7, '\0'));
    o.str("ITEMS").str("QTY").byte('N').w(5).w(2).ws({0, 0, 0, 0}).w(0x7100).raw(std::string(6, '\0')).str("pic").raw(std::string(3, '\0'));
    // a box without a frame
    plain_box(o, 10, 20, 2, 6, 0x4F00, {text_cells("  OK  ", 0x4F00)});
    o.w(0xFFFF);
    return o.b;
}

}  // namespace

TEST_F(ReaderTest, EmptyDesign) {
    Bytes o;
    o.w(0x777C).byte(0);
    root(o);
    o.w(0xFFFF);
    ASSERT_EQ(read(o), 1) << why;
    EXPECT_EQ(ws.design_rows, 25);
    EXPECT_EQ(ws.design_cols, 80);
    EXPECT_TRUE(ws.boxes.empty());
    EXPECT_TRUE(ws.vars.empty());
    EXPECT_FALSE(ws.dict);
    for (std::size_t i = 0; i < 25; ++i) EXPECT_FALSE(ws.root.text_layer.rows[i]);
    EXPECT_EQ(saved(), o.b);
}

TEST_F(ReaderTest, ScreenSizeComesFromTheRoot) {
    Bytes o;
    o.w(0x777C).byte(0);
    root(o, 43, 132);
    plain_box(o, 40, 100, 3, 32);  // fits only the larger screen
    plain_box(o, 0, 0, 1, 300, 0x0700, {Cells(300, 0x0741)});  // wider than any screen: kept as it is
    o.w(0xFFFF);
    ASSERT_EQ(read(o), 1) << why;
    EXPECT_EQ(ws.design_rows, 43);
    EXPECT_EQ(ws.design_cols, 132);
    ASSERT_EQ(ws.boxes.size(), 2u);
    EXPECT_EQ(ws.boxes[0]->text_layer.rows.size(), 43u);
    EXPECT_EQ(ws.boxes[1]->text_layer.rows[0].size(), 300u);
    EXPECT_EQ(saved(), o.b);
}

TEST_F(ReaderTest, WholeDesign) {
    ASSERT_EQ(read(rich_design()), 1) << why;
    // Dictionary section: the used tables, their lists, a table each in
    // the dictionary, use counted from the variables.
    ASSERT_TRUE(ws.dict);
    EXPECT_EQ(ws.dict->name, "ORDERS");
    ASSERT_EQ(ws.lta.size(), 2u);
    const ltab& cust = ws.lta[0];
    EXPECT_EQ(cust.name, "CUST");
    EXPECT_EQ(cust.str1, "customers");
    EXPECT_EQ(cust.w1, 3);
    EXPECT_EQ(cust.w2, 4);
    EXPECT_EQ(cust.str4, "s4");
    EXPECT_EQ(cust.idx, (std::vector<std::string>{"CUSTNO", "CUSTNAME"}));
    EXPECT_EQ(cust.rel, (std::vector<std::string>{"ORDERS"}));
    EXPECT_EQ(cust.use, 1);
    EXPECT_EQ(ws.lta[1].use, 1);
    ASSERT_EQ(ws.dict->tables.size(), 2u);
    EXPECT_EQ(ws.dict->tables[0]->name, "CUST");
    EXPECT_EQ(ws.dict->tables[0]->w1, 3);
    EXPECT_EQ(ws.dict->tables[0]->str1, "customers");

    // Root: strings, one written row, the others blank.
    EXPECT_EQ(ws.root.str[0], "main");
    EXPECT_EQ(ws.root.str[4], "five");
    EXPECT_EQ(row(ws.root.text_layer, 0)[1], 0x0F00 | 'O');
    EXPECT_FALSE(ws.root.text_layer.rows[1]);

    ASSERT_EQ(ws.boxes.size(), 2u);
    const box& b = *ws.boxes[0];
    EXPECT_EQ(b.top, 3);
    EXPECT_EQ(b.left, 5);
    EXPECT_EQ(b.box_flag, 1);
    EXPECT_EQ(b.compact, 1);
    ASSERT_TRUE(b.rec);
    EXPECT_EQ(b.rec->name, "CUSTREC");
    EXPECT_EQ(b.rec->w1, 7);
    EXPECT_EQ(b.rec->attr, 0x3000);
    EXPECT_EQ(b.rec->str[0], "browse");
    EXPECT_EQ(b.rec->str[5], "note");
    EXPECT_EQ(std::string(b.frame_chars.data(), 10), single + '\0');
    EXPECT_EQ(b.str[0], "Customer");
    EXPECT_EQ(b.str[3], "x");
    EXPECT_EQ(row(b.text_layer, 1), text_cells(" Name:      ", 0x1F00));
    EXPECT_FALSE(b.text_layer.rows[0]);

    // Frame: FFFFh rows are the standard rows of the box's characters, the
    // stored row is kept as it is.
    EXPECT_EQ(row(b.frame_layer, 0), text_cells("\xDA" + std::string(10, '\xC4') + "\xBF", 0x1E00));
    Cells side = text_cells("\xB3" + std::string(10, '\0') + "\xB3", 0x1E00);
    EXPECT_EQ(row(b.frame_layer, 1), side);
    side[4] = 0x1E2A;
    EXPECT_EQ(row(b.frame_layer, 2), side);
    EXPECT_EQ(row(b.frame_layer, 3), text_cells("\xC0" + std::string(10, '\xC4') + "\xD9", 0x1E00));

    // Variables: owned by their box, every field as stored.
    ASSERT_EQ(ws.vars.size(), 3u);
    EXPECT_EQ(ws.vars[0]->owner, &ws.root);
    const var& no = *ws.vars[1];
    EXPECT_EQ(no.owner, &b);
    EXPECT_EQ(no.dad, "CUST");
    EXPECT_EQ(no.name, "CUSTNO");
    EXPECT_EQ(no.type, 'N');
    EXPECT_EQ(no.width, 6);
    EXPECT_EQ(no.w, (std::array<std::uint16_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(no.attr, 0x7000);
    EXPECT_EQ(no.s[2], "9999");
    const var& qty = *ws.vars[2];
    EXPECT_EQ(qty.dec, 2);
    EXPECT_EQ(qty.attr, 0x7100);
    EXPECT_EQ(qty.s[6], "pic");
    EXPECT_EQ(ws.boxes[1]->frame_style, 0);
    EXPECT_FALSE(ws.boxes[1]->rec);

    // The writer gives back the very bytes the reader took.
    EXPECT_EQ(saved(), rich_design());
}

TEST_F(ReaderTest, StandardFrameRowsOfSmallBoxes) {
    box b;
    b.frame_style = 1;
    std::memcpy(b.frame_chars.data(), "ABCDEFGH ", 10);
    struct Case {
        unsigned height, width;
        std::size_t row;
        const char* cells;  // characters; '.' for character 0
    } cases[] = {
        {1, 5, 0, "ABBBC"},  // one row: only the top
        {2, 3, 1, "GFE"},    // two rows: top and bottom, no sides
        {5, 4, 2, "H..D"},
        {3, 2, 1, "HD"},
        {3, 1, 0, "C"},      // one column: the right-hand character
    };
    for (const Case& c : cases) {
        b.height = std::uint16_t(c.height);
        b.width = std::uint16_t(c.width);
        Cells got(c.width);
        fill_standard_frame_row(b, c.row, 0x0700, got.data());
        Cells want;
        for (const char* p = c.cells; *p; ++p) want.push_back(std::uint16_t(0x0700 | (*p == '.' ? 0 : *p)));
        EXPECT_EQ(got, want) << c.height << " x " << c.width << " row " << c.row;
    }
}

TEST_F(ReaderTest, Refusals) {
    auto design = [](auto&& fill_root_and_boxes, bool end = true) {
        Bytes o;
        o.w(0x777C).byte(0);
        fill_root_and_boxes(o);
        if (end) o.w(0xFFFF);
        return o.b;
    };
    std::string long_name(300, 'A');
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"legacy version word", Bytes().w(0x777A).byte(0).b, "not a design of the current layout"},
        {"empty file", "", "ends inside the version word"},
        {"bytes after the end word", design([](Bytes& o) { root(o); }) + "x", "bytes follow its end word"},
        {"no end word", design([](Bytes& o) { root(o); }, false), "ends before its end word"},
        {"root of 101 rows", design([](Bytes& o) { root(o, 101); }), "101 rows, more than 100"},
        {"framed root", design([](Bytes& o) {
             head(o, 0, 0, 1, 1, 1);
             o.byte(0).run("", 10).raw(std::string(5, '\0'));
             put_layer(o, 0x0700, ' ', 1);
             o.w(0);
         }),
         "full-screen box has a frame"},
        {"box higher than the screen", design([](Bytes& o) {
             root(o, 10);
             plain_box(o, 0, 0, 11, 5);
         }),
         "box 1 has 11 rows, more than the screen's 10"},
        {"box-record flag 2", design([](Bytes& o) {
             head(o, 0, 0, 25, 80);
             o.byte(2);
         }),
         "box-record flag of 2"},
        {"box-record name of 9", design([](Bytes& o) {
             head(o, 0, 0, 25, 80);
             o.byte(1).str("NINECHARS");
         }),
         "longer than the layout allows"},
        {"string of 300", design([&](Bytes& o) {
             head(o, 0, 0, 25, 80);
             o.byte(0).run("", 10).str(long_name);
         }),
         "longer than the layout allows"},
        {"row in a box without columns", design([](Bytes& o) {
             root(o);
             head(o, 0, 0, 1, 0);
             o.byte(0).run("", 10).raw(std::string(5, '\0')).w(0x0700).byte(' ').w(0x0741).w(0);
         }),
         "a row of cells but no columns"},
        {"513 variables", design([](Bytes& o) {
             head(o, 0, 0, 1, 1);
             o.byte(0).run("", 10).raw(std::string(5, '\0'));
             put_layer(o, 0x0700, ' ', 1);
             o.w(513);
         }),
         "more than 512 variables"},
        {"129 local tables", Bytes().w(0x777C).str("D").w(129).b, "129 local tables, more than 128"},
        {"33 active indexes",
         Bytes().w(0x777C).str("D").w(1).str("T").str("").str("").w(0).w(0).str("").str("").str("").w(33).b,
         "names 33 active indexes, more than 32"},
        {"33 active relations",
         Bytes().w(0x777C).str("D").w(1).str("T").str("").str("").w(0).w(0).str("").str("").str("").w(0).w(33).b,
         "names 33 active relations"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(c.bytes), 0) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
        EXPECT_TRUE(ws.boxes.empty() && ws.vars.empty() && ws.lta.empty() && !ws.dict) << c.what;
    }
}

TEST_F(ReaderTest, EveryCutFileIsRefused) {
    const std::string full = rich_design();
    for (std::size_t n = 0; n < full.size(); ++n) {
        ASSERT_EQ(read(full.substr(0, n)), 0) << "cut at " << n;
        EXPECT_TRUE(why.find("ends inside") != std::string::npos || why.find("ends before its end word") != std::string::npos)
            << "cut at " << n << ": " << why;
        EXPECT_TRUE(ws.boxes.empty() && ws.vars.empty() && !ws.dict);
    }
    // Nothing the reader took is left allocated after a refusal.
    EXPECT_EQ(read(full.substr(0, full.size() - 3)), 0);
    std::size_t blocks = xalloc_live_blocks();
    EXPECT_EQ(read(full.substr(0, full.size() - 3)), 0);
    EXPECT_EQ(xalloc_live_blocks(), blocks);
}

TEST_F(ReaderTest, DamagedFilesNeverRunAway) {
    // Random damage to a good file: every result is a design or a refusal
    // with a reason, and a design read is one the writer can store again.
    const std::string good = rich_design();
    std::mt19937 rng(8);
    for (int round = 0; round < 3000; ++round) {
        std::string bad = good;
        int hits = 1 + int(rng() % 4);
        for (int i = 0; i < hits; ++i) bad[rng() % bad.size()] = char(rng() % 256);
        if (rng() % 8 == 0) bad.resize(rng() % bad.size());
        if (read(bad)) {
            std::string again = saved();
            Workspace other;
            Stream s;
            Stream::from_bytes(s, again);
            EXPECT_EQ(read_current(other, s, &why), 1) << "round " << round << ": " << why;
        } else {
            EXPECT_FALSE(why.empty()) << "round " << round;
        }
    }
}

TEST_F(ReaderTest, TooLittleMemoryIsARefusal) {
    // A screen of 100 rows by 255 columns with framed boxes: their frame
    // rows, stored in two bytes each, fill the PC's memory when there are
    // many of them.
    auto framed_design = [&](int boxes) {
        Bytes o;
        o.w(0x777C).byte(0);
        root(o, 100, 255);
        for (int i = 0; i < boxes; ++i) {
            head(o, 0, 0, 100, 255, 1);
            o.byte(0).run(single, 10).raw(std::string(5, '\0'));
            put_layer(o, 0x0700, ' ', 100);
            put_layer(o, 0x0700, 0, 100);
            o.w(0);
        }
        o.w(0xFFFF);
        return o;
    };
    EXPECT_EQ(read(framed_design(40)), 0);
    EXPECT_NE(why.find("more memory than the PC has"), std::string::npos) << why;
    EXPECT_TRUE(ws.boxes.empty());
    // With the memory back the same kind of design of two boxes is read.
    EXPECT_EQ(read(framed_design(2)), 1) << why;
}

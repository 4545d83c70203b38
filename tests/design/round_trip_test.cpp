// Legacy design -> workspace -> current layout -> workspace: the reader
// and the writer check each other on the converter's fixtures and on the
// bundled sample designs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "design/current_format.h"
#include "design/current_reader.h"
#include "design/legacy_formats.h"
#include "design/report.h"
#include "pc/testing/harness.h"
#include "tests/design/design_fixtures.h"

using namespace design;

namespace {

// What the current layout keeps of a workspace, in words, so that two
// workspaces compare as text and a difference shows where it is.  A text
// row that is missing or blank is "blank"; a frame row that is missing or
// standard is "standard" (the layout stores both as FFFFh).
std::string describe(const Workspace& ws) {
    std::ostringstream o;
    o << std::hex;
    auto str = [&](const std::string& s) { o << '"' << s << "\" "; };
    auto boxes = std::vector<const box*>{&ws.root};
    for (const auto& b : ws.boxes) boxes.push_back(b.get());
    o << "screen " << ws.root.height << 'x' << ws.root.width << '\n';
    bool in_use = dict_in_use(ws);
    o << "dict " << (in_use ? ws.dict->name : std::string("none")) << '\n';
    for (const ltab& t : ws.lta) {
        if (t.use == 0) continue;
        o << "ltab ";
        for (const std::string* s : {&t.name, &t.str1, &t.str2, &t.str3, &t.str4, &t.str5}) str(*s);
        o << t.w1 << ' ' << t.w2 << " use " << t.use << " idx";
        for (const auto& n : t.idx) str(n);
        o << "rel";
        for (const auto& n : t.rel) str(n);
        o << '\n';
    }
    for (const box* b : boxes) {
        o << "box " << b->top << ',' << b->left << ' ' << b->height << 'x' << b->width << " style " << b->frame_style
          << " flag " << b->box_flag << " chars";
        for (char c : b->frame_chars) o << ' ' << unsigned(static_cast<unsigned char>(c));
        o << " strs ";
        for (const auto& s : b->str) str(s);
        if (b->rec) {
            o << "rec ";
            str(b->rec->name);
            o << b->rec->w1 << ' ' << b->rec->attr << ' ';
            for (const auto& s : b->rec->str) str(s);
        }
        o << '\n';
        auto layer_text = [&](const char* what, const layer& l, bool frame) {
            o << what << ' ' << l.attr << ' ' << (l.fill & 0xFF) << '\n';
            for (std::size_t i = 0; i < b->height; ++i) {
                const Row& r = l.rows[i];
                bool plain = !r;
                if (r && !frame)
                    plain = std::all_of(r.data(), r.data() + std::min<std::size_t>(r.size(), b->width),
                                        [&](cell c) { return c == l.blank(); });
                if (r && frame) plain = standard_frame_row(*b, i);
                if (plain) {
                    o << "  " << i << (frame ? " standard\n" : " blank\n");
                    continue;
                }
                o << "  " << i << ':';
                for (std::size_t c = 0; c < b->width; ++c) o << ' ' << (c < r.size() ? r[c] : 0);
                o << '\n';
            }
        };
        layer_text("text", b->text_layer, false);
        if (b->frame_style) layer_text("frame", b->frame_layer, true);
        for (const auto& v : ws.vars) {
            if (v->owner != b || v->pending) continue;
            o << "  var ";
            str(v->dad);
            str(v->name);
            o << unsigned(static_cast<unsigned char>(v->type)) << ' ' << v->width << ' ' << v->dec << ' ' << v->attr;
            for (auto w : v->w) o << ' ' << w;
            o << ' ';
            for (const auto& s : v->s) str(s);
            o << '\n';
        }
    }
    return o.str();
}

struct RoundTrip : ::testing::Test {
    pc::testing::Harness h;
    void SetUp() override { set_report_mode({.unattended = true, .console = false}); }
    void TearDown() override { reset_report(); }

    // Loads the legacy bytes, saves, reads back; compares.
    void check(const std::string& legacy, const std::string& label) {
        SCOPED_TRACE(label);
        Workspace old;
        Stream in;
        Stream::from_bytes(in, legacy);
        std::string why;
        ASSERT_EQ(load_design(old, in, "C:\\QV\\ORDERS.SD", &why), 1) << why;
        Stream out;
        out.to_memory();
        save_design(old, out);
        const std::string current = out.bytes();
        // The design in words; its memory goes back to the PC before it
        // is read again, as it does between two runs.
        const std::string want = describe(old);
        const std::uint16_t rows = old.root.height, cols = old.root.width;
        reset_workspace(old);

        Workspace back;
        Stream again;
        Stream::from_bytes(again, current);
        ASSERT_EQ(read_current(back, again, &why), 1) << why;
        EXPECT_EQ(describe(back), want);
        EXPECT_EQ(back.design_rows, rows);
        EXPECT_EQ(back.design_cols, cols);

        // And the writer stores the design read back in the same bytes.
        Stream twice;
        twice.to_memory();
        save_design(back, twice);
        EXPECT_TRUE(twice.bytes() == current) << "the second save differs";
    }
};

}  // namespace

TEST_F(RoundTrip, GeneratedDesignsOfEveryLayout) {
    for (int layout = -1; layout <= 4; ++layout)
        for (unsigned seed : {1u, 7u, 42u})
            check(fixtures::sample_design(layout, seed),
                  "layout " + std::to_string(layout) + " seed " + std::to_string(seed));
}

TEST_F(RoundTrip, HandBuiltCorners) {
    using namespace fixtures;
    // Rows written in full although blank, an absent frame row, a side row
    // with a visible character, a box of one column, a variable whose
    // table is not defined, and no trailing attribute words.
    Box root;
    root.height = 25, root.width = 80;
    root.text.rows.resize(25);
    root.text.rows[2] = Cells(80, 0x0720);  // blank, stored in full
    root.text.rows[5] = Cells(80, 0x0741);
    Box a;
    a.top = 2, a.left = 3, a.height = 3, a.width = 1, a.frame_style = 1;
    a.frame_chars = "XXXXXXXX";
    a.frame.attr = 0x0700;
    a.frame.rows = {Cells{0x0758}, std::nullopt, Cells{0x0759}};
    a.vars = {Var{"NOWHERE", "LOST", 'C', 4}};
    Box b;
    b.top = 20, b.left = 70, b.height = 3, b.width = 20, b.frame_style = 1;  // runs off the screen
    b.frame_chars = "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3";
    b.frame.attr = 0x1E00;
    b.frame.rows = {std::nullopt, Cells(20, 0x1E2A), std::nullopt};
    Dbf t{"T.DBF", "", 1, {{"I1", "a"}, {"I1", "b"}}, {{"R1", ""}}, {"", "", ""}};
    b.vars = {Var{"T", "F1", 'N', 3, 1}};
    for (int layout = 0; layout <= 4; ++layout)
        check(legacy_file(layout, {t}, root, {a, b}, 0, 0, false), "layout " + std::to_string(layout));

    // First generation: a box without a frame (eight blank frame
    // characters) with a record and the flag (kind 9F00h), a text byte 0
    // (the cell 0, not a blank), a frame of style 1 (no characters) with
    // an absent row, and a variable of a table named only by it.
    V1Box plain;
    plain.kind0 = 0x9F00;
    plain.rec_str = {"REC", "", "x"};
    plain.text = V1Layer{1, 1, 2, 4, 0x2F00, ' ', {std::string("ab\0d", 4), std::nullopt}};
    plain.vars = {V1Var{"CODE", "B:\\T.DBF", 'C', 4}};
    V1Box bare;
    bare.frame_style = 1;
    bare.frame = V1Layer{5, 5, 2, 3, 0x0700, ' ', {std::string("\xB3\xB3\xB3", 3), std::nullopt}};
    bare.text = V1Layer{5, 5, 2, 3, 0x0700, ' ', {}};
    V1Layer v1root{0, 0, 25, 80, 0x0700, ' ', {std::string(80, 'R')}};
    check(v1_file({plain, bare}, {}, v1root), "first generation");
}

TEST_F(RoundTrip, DesignThatFillsThePCsMemory) {
    // The loader keeps as many boxes as fit in memory; the reader takes
    // rows and boxes by the same rule, so it reads all of them back.
    using namespace fixtures;
    Box root;
    root.height = 25, root.width = 80;
    Box full;
    full.height = 25, full.width = 80;
    full.text.rows.assign(25, Cells(80, 0x1741));
    std::vector<Box> boxes(150, full);
    check(legacy_file(4, {}, root, boxes), "150 full-screen boxes");
}

TEST_F(RoundTrip, BundledSampleDesigns) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(TEST_SOURCE_DIR) / "samples" / "sdconv";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no sample designs";
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), ::toupper);
        if (ext != ".SD") continue;
        std::ifstream f(e.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        if (bytes.size() >= 2 && (static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8) >= 0x777B &&
            (static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8) <= 0x777C)
            continue;  // not converted: layouts 5 and 6
        check(bytes, e.path().filename().string());
        ++n;
    }
    if (n == 0) GTEST_SKIP() << "no legacy sample designs";
}

// Reading every legacy layout: small files per layout with the current
// design file and .DIC they must become, byte for byte; the type lines;
// the refusals; hostile and truncated input.
#include <gtest/gtest.h>

#include "design/base/helpers.h"
#include "design/current_format.h"
#include "design/legacy_formats.h"
#include "design/report.h"
#include "pc/testing/harness.h"
#include "tests/design/design_fixtures.h"

using namespace design;
using fixtures::Bytes;

namespace {

// Feeds byte strings built in memory to load_design and checks the result code, the printed
// report, the workspace and the bytes written back from it. load() fills the one Workspace that
// saved() and dic() then write out, as design file and as dictionary, so it has to be called
// first. Tests that load again after a success empty the workspace in between, while a refused
// load is expected to leave nothing in it.
struct LegacyTest : ::testing::Test {
    pc::testing::Harness h;
    Workspace ws;
    void SetUp() override { set_report_mode({.unattended = true}); }
    void TearDown() override {
        empty_workspace(ws);
        reset_report();
    }
    // Loads bytes as design path C:\X\T1.SD; returns load_design's result.
    int load(const std::string& bytes, std::string* why = nullptr) {
        Stream s;
        Stream::from_bytes(s, bytes);
        // The stem of this path reaches the output: T1 is the string small_current expects right
        // after the version word.
        return load_design(ws, s, "C:\\X\\T1.SD", why);
    }
    std::string saved() {
        Stream s;
        s.to_memory();
        save_design(ws, s);
        return s.bytes();
    }
    std::string dic() {
        Stream s;
        s.to_memory();
        // Without a dictionary the result is an empty string, so a match with small_dic also shows
        // that the load made one.
        if (ws.dict) write_dict(*ws.dict, s);
        return s.bytes();
    }
};

std::string z(int n) { return std::string(std::size_t(n), '\0'); }
std::string sig() { return std::string(dic_signature.begin(), dic_signature.end()); }

// One small design in layout L: a table T with an index and a relation, a
// root of 2 x 3 with a variable of T, and a framed box with a record.
std::string small_legacy(int L) {
    using namespace fixtures;
    Dbf d{"C:\\D\\T.DBF", "s1", 5, {{"I1", "k1"}}, {{"R1", "r"}}, {"a", "", ""}};
    Box root;
    root.height = 2, root.width = 3;
    root.text.attr = 0x0F00;
    // A cell has its character in the low byte and its attribute in the high byte: 0741h is an A
    // in attribute 07h. The absent row is saved as the single word FFFFh.
    root.text.rows = {Cells{0x0741, 0x0742, 0x0F20}, std::nullopt};
    Var v{"T.DBF", "X", 'C', 4, 0, {1, 2, 3, 4}, {}};
    // These strings tell the layouts apart: p2 comes through from each of the five, p1 from layout
    // 1 on, p6 from layout 4 alone.
    v.s[1] = "p1", v.s[2] = "p2", v.s[6] = "p6";
    root.vars = {v};
    Box b;
    b.top = 1, b.left = 1, b.height = 2, b.width = 3, b.frame_style = 1;
    b.rec = Rec{"REC", 9, {"a", "", "", "", "", "f"}};
    b.frame_chars = "12345678";
    b.str = {"b1", "", "", ""};
    b.text.attr = 0x1700;
    b.text.rows = {std::nullopt, std::nullopt};
    b.frame.attr = 0x1E00;
    // Frame characters run clockwise from the top left corner, so the bottom row reads 7, 6, 5.
    // With two rows, 4 and 8 on the sides have no cell here.
    b.frame.rows = {Cells{0x1E31, 0x1E32, 0x1E33}, Cells{0x1E37, 0x1E36, 0x1E35}};
    // Both trailing words have low bytes that must not show in the output, where the attributes
    // are 3000h and 7000h.
    return legacy_file(L, {d}, root, {b}, 0x3012, 0x70FF);
}

// What small_legacy(L) must become.
std::string small_current(int L) {
    Bytes o;
    o.w(0x777C).str("T1").w(1);
    o.str("T").str("s1").str("").w(L == 2 ? 0 : 5).w(0).str("a").str("").str("").w(1).str("I1");
    // Relations begin with layout 2, so the older two give a count of 0. The design file holds
    // just the names; k1 and r go to the .DIC.
    if (L >= 2) o.w(1).str("R1"); else o.w(0);
    // root
    o.ws({0, 0, 2, 3, 0, 0}).byte(0).raw(z(10)).raw(z(5));
    o.w(0x0F00).byte(0x20).ws({0x0741, 0x0742, 0x0F20}).w(0xFFFF);
    o.w(1).str("T").str("X").byte('C').w(4).w(0).ws({1, 2, 3, 4}).w(0x7000);
    o.str("").str(L >= 1 ? "p1" : "").str("p2").raw(z(3)).str(L == 4 ? "p6" : "").raw(z(3));
    // the box
    o.ws({1, 1, 2, 3, 1, 0}).byte(1).str("REC").w(9).w(0x3000).str("a").raw(z(4)).str("f");
    // Ten bytes belong to the frame characters: the eight, a blank and a zero. For the root above
    // the same ten are zero.
    o.raw("12345678 ").raw(z(1)).str("b1").raw(z(4));
    o.w(0x1700).byte(0x20).ws({0xFFFF, 0xFFFF});
    o.w(0x1E00).byte(0x20).ws({0xFFFF, 0xFFFF});
    // The box has no variables; then FFFFh stands where the top row of a further box would be and
    // ends the file.
    o.w(0).w(0xFFFF);
    return o.b;
}

std::string small_dic(int L) {
    Bytes o;
    o.raw(sig()).w(1).str("T").raw(z(5)).w(L == 2 ? 0 : 5);
    o.w(1).str("X").byte('C').w(4).w(0).str("").str(L >= 1 ? "p1" : "").str("p2").raw(z(3));
    o.str(L == 4 ? "p6" : "").raw(z(3));
    o.w(1).str("I1").str("k1").raw(z(4));
    if (L >= 2) o.w(1).str("R1").str("r").raw(z(4)); else o.w(0);
    return o.b;
}

}  // namespace

TEST_F(LegacyTest, EachLayoutBecomesTheCurrentFile) {
    const char* lines[] = {"\n  - type 0: QV 2 beta 1", "\n  - type 1: pre-beta 2 (rare, nightmarish)",
                           "\n  - type 2: pre-beta 2, DBF defs modified (rare)",
                           "\n  - type 3: pre-beta 2, DBF defs remodified (July 88)",
                           "\n  - type 4: QV 2 beta 2 (July 88)"};
    for (int L = 0; L <= 4; ++L) {
        SCOPED_TRACE(L);
        h.clear_output();
        // The previous pass left the design at 2 by 3, so 25 by 80 is restored before reset_root
        // builds the root from it.
        ws.design_rows = 25, ws.design_cols = 80;
        reset_root(ws);
        ASSERT_EQ(load(small_legacy(L)), 1);
        EXPECT_EQ(h.output(), lines[L]);
        EXPECT_EQ(ws.design_rows, 2);  // taken from the root
        EXPECT_EQ(ws.design_cols, 3);
        EXPECT_EQ(saved(), small_current(L));
        EXPECT_EQ(dic(), small_dic(L));
        empty_workspace(ws);
    }
}

TEST_F(LegacyTest, FirstGenerationBecomesTheCurrentFile) {
    using namespace fixtures;
    V1Box a;
    // The strings land in slots 5, 2 and 3 of the current variable's ten. No table is defined
    // separately, so this path alone gives rise to table T, whose other entries stay empty.
    a.vars = {V1Var{"N", "C:\\D\\T.DBF", 'C', 8, 0, 1, 2, 3, 4, "five", "two", "three"}};
    a.frame_style = 2;
    a.frame = V1Layer{1, 2, 2, 3, 0x1E00, ' ', {std::string("\xDA\xC4\xBF"), std::string("\xC0\xC4\xD9")}};
    // The zero byte becomes the cell 0000h without the attribute, while A and B become 1F41h and
    // 1F42h.
    a.text = V1Layer{1, 2, 2, 3, 0x1F00, ' ', {std::string("A\0B", 3), std::nullopt}};
    a.kind0 = 0x9F00;
    a.rec_name = 'Q';
    a.rec_str = {"x", "", "y"};
    // A row of nothing but blanks is expected back as FFFFh, just like the absent row after it.
    V1Layer root{0, 0, 2, 2, 0x0700, ' ', {std::string("  "), std::nullopt}};
    std::string file = v1_file({a}, {V1Var{"R"}}, root);
    ASSERT_EQ(file.substr(0, 2), std::string("\x05\x00", 2));  // N = 5: three records, then the root
    ASSERT_EQ(load(file), 1);
    EXPECT_EQ(h.output(), "\n  - type [QV 1]");

    Bytes o;
    o.w(0x777C).str("T1").w(1).str("T").raw(z(2)).ws({0, 0}).raw(z(3)).ws({0, 0});
    o.ws({0, 0, 2, 2, 0, 0}).byte(0).raw(z(10)).raw(z(5)).w(0x0700).byte(0x20).ws({0xFFFF, 0xFFFF});
    o.w(1).str("").str("R").byte('C').w(8).w(0).ws({0, 0, 0, 0}).w(0x7000).raw(z(10));
    o.ws({1, 2, 2, 3, 2, 1}).byte(1).str("Q").w(0).w(0x3000).str("x").str("").str("y").raw(z(3));
    // Clockwise from the top left again. A two-row frame has no side cells, so both B3h characters
    // have to be supplied by the conversion.
    o.raw("\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3").raw(z(2)).raw(z(5));
    o.w(0x1F00).byte(0x20).ws({0x1F41, 0x0000, 0x1F42, 0xFFFF});
    o.w(0x1E00).byte(0x20).ws({0xFFFF, 0xFFFF});
    o.w(1).str("T").str("N").byte('C').w(8).w(0).ws({1, 2, 3, 4}).w(0x7000);
    o.raw(z(2)).str("two").str("three").str("").str("five").raw(z(4));
    o.w(0xFFFF);
    EXPECT_EQ(saved(), o.b);

    Bytes d;
    d.raw(sig()).w(1).str("T").raw(z(5)).w(0).w(1).str("N").byte('C').w(8).w(0);
    d.raw(z(2)).str("two").str("three").str("").str("five").raw(z(4)).w(0).w(0);
    EXPECT_EQ(dic(), d.b);
}

TEST_F(LegacyTest, FirstGenerationBoxesInReverseOrder) {
    using namespace fixtures;
    V1Box a, b;
    a.text = V1Layer{1, 1, 1, 2, 0x0700, ' ', {}};
    b.text = V1Layer{5, 5, 1, 2, 0x0700, ' ', {}};
    a.vars = {V1Var{"VA"}};
    b.vars = {V1Var{"VB"}};
    ASSERT_EQ(load(v1_file({a, b}, {}, V1Layer{0, 0, 25, 80})), 1);
    ASSERT_EQ(ws.boxes.size(), 2u);
    EXPECT_EQ(ws.boxes[0]->top, 5);  // B, then A
    EXPECT_EQ(ws.boxes[1]->top, 1);
    // Variables keep their file order although the boxes are reversed: vars[0] still belongs to A,
    // which is now boxes[1].
    EXPECT_EQ(ws.vars[0]->owner, ws.boxes[1].get());
    EXPECT_EQ(ws.vars[1]->owner, ws.boxes[0].get());
    EXPECT_EQ(std::string(ws.boxes[0]->frame_chars.data()), "        ");  // no frame: eight blanks
    EXPECT_EQ(ws.dict, nullptr);  // no variable names a table
}

TEST_F(LegacyTest, VersionWordsAndFilesLeftAlone) {
    struct Case {
        unsigned word;
        int rc;
        const char* line;
    } cases[] = {
        {0x777B, 0, "\n  - type 5: QV 2 beta 3 stealth (pre-dictionary)"},
        {0x777C, 0, "\n  - type 6: QV 2 beta 3 -- no conversion necessary"},
        {0x777D, 1, "\n  - type 0: QV 2 beta 1"},
        {0x777F, 1, "\n  - type 0: QV 2 beta 1"},
    };
    for (const Case& c : cases) {
        h.clear_output();
        std::string file = small_legacy(0);
        // The version word is stored low byte first. The body stays that of layout 0, which is why
        // 777Dh and 777Fh, read as type 0, still load.
        file[0] = char(c.word & 0xFF), file[1] = char(c.word >> 8);
        EXPECT_EQ(load(file), c.rc) << std::hex << c.word;
        EXPECT_EQ(h.output(), c.line);
        empty_workspace(ws);
    }
}

TEST_F(LegacyTest, VariableNamesWithArguments) {
    using namespace fixtures;
    Box root;
    root.height = 1, root.width = 1;
    Var total{"", "TOTAL(A)", 'N', 10, 2, {}, {}};
    total.s[1] = "file's";
    Var date{"", "DATE()", 'D', 8, 0, {}, {}};
    date.s[1] = "file's";
    root.vars = {total, date};
    ASSERT_EQ(load(legacy_file(4, {}, root, {})), 1);
    // With something between its parentheses, TOTAL(A) replaces the file's string by the name
    // itself; DATE(), with nothing between them, keeps it.
    EXPECT_EQ(ws.vars[0]->s[1], "TOTAL(A)");
    EXPECT_EQ(ws.vars[1]->s[1], "file's");
}

TEST_F(LegacyTest, TrailerAndMissingTables) {
    using namespace fixtures;
    Box root;
    root.height = 1, root.width = 1;
    // This table is defined nowhere, yet the load succeeds: the complaint names it without its
    // extension and no dictionary is in use.
    root.vars = {Var{"NOWHERE.DBF", "V"}};
    ws.var_attr = 0x1200;  // from an earlier file
    h.clear_output();
    ASSERT_EQ(load(legacy_file(3, {}, root, {}, 0, 0, false)), 1);
    EXPECT_EQ(h.output(), "\n  - type 3: pre-beta 2, DBF defs remodified (July 88)"
                          "\nAUUGH!!: can't find v->dad 'NOWHERE' as LTAB");
    EXPECT_EQ(ws.vars[0]->attr, 0x1200);  // no trailing words: the old attribute stays
    EXPECT_FALSE(dict_in_use(ws));
}

TEST_F(LegacyTest, FirstGenerationCountIsSigned) {
    // The record count N is a signed word: 2 or less, 8000h to FFFFh
    // included, means the root comes right after it.
    using namespace fixtures;
    V1Layer root{0, 0, 1, 2, 0x0700, ' ', {std::string("AB")}};
    // Taken as unsigned, 8000h would announce 32766 records and swallow the root; as a signed word
    // it is -32768 and the root follows at once.
    for (unsigned n : {0x0000u, 0x0002u, 0x8000u, 0xFFFEu, 0xFFFFu}) {
        SCOPED_TRACE(n);
        std::string file = v1_file({}, {}, root);
        file[0] = char(n & 0xFF), file[1] = char(n >> 8);
        h.clear_output();
        ASSERT_EQ(load(file), 1);
        EXPECT_EQ(h.output(), "\n  - type [QV 1]");
        EXPECT_TRUE(ws.boxes.empty());
        EXPECT_EQ(ws.root.text_layer.rows[0][1], 0x0742);
        empty_workspace(ws);
    }
}

TEST_F(LegacyTest, TrashedFirstGenerationFile) {
    // N = 2: no records, then a root word that is not "F".
    for (const std::string& file : {Bytes().w(2).w(0x0001).b, Bytes().w(2).w(0x0046).w(0x0001).b}) {
        h.clear_output();
        EXPECT_EQ(load(file), 0);
        EXPECT_EQ(h.output(), "\n  - type [QV 1]\nThis .SD file looks trashed -- abandoning load");
        EXPECT_TRUE(ws.boxes.empty());
        EXPECT_TRUE(ws.vars.empty());
    }
}

TEST_F(LegacyTest, FilesTheLayoutCannotHoldAreRefused) {
    using namespace fixtures;
    auto root_of = [](unsigned rows, unsigned cols) {
        Box r;
        r.height = rows, r.width = cols;
        return r;
    };
    Box tall = root_of(3, 4);
    tall.top = 1;
    Box framed_root = root_of(2, 2);
    framed_root.frame_style = 1;
    Box many = root_of(1, 1);
    many.vars.resize(513);
    std::vector<Dbf> tables(129, Dbf{"T.DBF"});
    V1Box orphan_frame;  // kind 1 before any "F"
    V1Layer l1{0, 0, 1, 1};
    Bytes frame_first;
    frame_first.w(3).w(0x0001);
    put_v1_layer(frame_first, l1);
    Bytes style4;
    // N = 4 announces two records: an F that opens a box, then a frame whose style is out of
    // range.
    style4.w(4).w(0x0046).w(0x0101);
    put_v1_layer(style4, l1);
    V1Box high;
    high.text = V1Layer{0, 0, 26, 1};
    Bytes long_name;
    // No tables, six words placing the box, a 1 for the record that follows, then its name. The
    // file stops there, yet the reason must be the long string.
    long_name.w(0x777A).w(0).ws({0, 0, 1, 1, 0, 0}).byte(1).str("NINECHARS");

    struct Case {
        std::string name, file, reason;
    } cases[] = {
        {"box higher than the rows", legacy_file(4, {}, root_of(2, 4), {tall}), "a box of 3 rows is higher than the design's 2"},
        {"root over 100 rows", legacy_file(1, {}, root_of(101, 4), {}), "its screen has 101 rows, more than 100"},
        {"root with a frame", legacy_file(2, {}, framed_root, {}), "its full-screen box has a frame"},
        {"513 variables", legacy_file(0, {}, many, {}), "it holds more than 512 variables"},
        {"129 tables", legacy_file(3, tables, root_of(1, 1), {}), "it defines 129 tables, more than the 128 a dictionary holds"},
        {"frame before a box", frame_first.b, "a frame record comes before any box"},
        {"frame style 4", style4.b, "a frame style outside 1 to 3"},
        {"first-generation box too high", v1_file({high}, {}, V1Layer{0, 0, 25, 80}), "a box of 26 rows is higher than the design's 25"},
        {"first-generation root too high", v1_file({}, {}, V1Layer{0, 0, 101, 1}), "its screen has 101 rows, more than 100"},
        {"box record name of 9", long_name.b, "a string is longer than the layout allows"},
        {"root missing", Bytes().w(0x7777).w(0).w(0xFFFF).b, "its full-screen box is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ws.design_rows = 25, ws.design_cols = 80;
        reset_root(ws);
        h.clear_output();
        std::string why;
        EXPECT_EQ(load(c.file, &why), 0);
        EXPECT_EQ(why, c.reason);
        EXPECT_NE(h.output().find("\n  - !C:\\X\\T1.SD cannot be converted: " + c.reason +
                                  " -- the file is left as it was"),
                  std::string::npos)
            << h.output();
        // A refusal must leave nothing half loaded; the loop relies on this and goes on without
        // empty_workspace.
        EXPECT_TRUE(ws.boxes.empty() && ws.vars.empty() && ws.lta.empty() && !ws.dict);
    }
}

TEST_F(LegacyTest, HostileAndTruncatedInputIsBounded) {
    // Every cut of the realistic samples, and pseudo-random garbage behind
    // each version word: the loader returns, and memory comes back.
    std::size_t live = xalloc_live_bytes();
    set_report_mode({.unattended = true, .console = false});
    for (int layout = -1; layout <= 4; ++layout) {
        std::string full = fixtures::sample_design(layout, 7);
        for (std::size_t cut = 0; cut < full.size(); cut += 13) {
            load(full.substr(0, cut));
            empty_workspace(ws);
        }
    }
    std::uint32_t x = 12345;
    // The fixed seed gives the same bytes in each run. Bits 16 to 23 are used because the low bits
    // of such a generator repeat quickly.
    auto rnd = [&x] { return x = x * 1103515245u + 12345u, (x >> 16) & 0xFF; };
    for (int i = 0; i < 300; ++i) {
        std::string f = Bytes().w(0x7777 + unsigned(i % 6)).b;
        // Remainder 5 would give 777Ch, the current version, which is not converted, so a record
        // count from 5 to 299 takes its place.
        if (i % 6 == 5) f = Bytes().w(unsigned(i)).b;  // first generation
        std::size_t n = 20 + rnd() * 4;
        // When i is a multiple of 3 the bytes are 0 to 15, which keeps counts and lengths small
        // and lets the loader get further in.
        for (std::size_t k = 0; k < n; ++k) f.push_back(char(i % 3 ? rnd() : rnd() & 0x0F));
        load(f);
        empty_workspace(ws);
    }
    // This holds only if the loads, taken or refused, and the emptying after them gave back what
    // they took.
    EXPECT_EQ(xalloc_live_bytes(), live);
}

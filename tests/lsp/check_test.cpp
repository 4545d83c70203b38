// QVflow's runs for the server on the disk in memory: an editor run of a
// file put there (run after run in one process, the disk kept between
// them), the reindented copy /E writes of a file's bytes, and the text of
// code page 437 bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyser/analysis/names.h"
#include "lsp/check.h"
#include "lsp/text.h"
#include "pc/disk.h"
#include "pc/testing/harness.h"

namespace {

struct Msg {
    int line, col;
    std::string text;
    bool operator==(const Msg&) const = default;
};

void PrintTo(const Msg& m, std::ostream* os) { *os << m.line << ":" << m.col << " " << m.text; }

std::vector<Msg> messages(const qv::Analysis& a) {
    std::vector<Msg> v;
    for (const qv::Diag& d : a.messages)
        if (d.file == 0) v.push_back({d.line, d.col, d.text});
    return v;
}

TEST(Check, EditorRunsOnTheDiskAsItStands) {
    pc::testing::Harness h(pc::Config{}, pc::DiskSide::memory);
    lsp::start_pc_layer();
    const std::vector<std::string> args{"-CXV", "/TC:\\F1", "/BC:\\F1", "/I3", "C:\\F1\\A.TLB"};
    ASSERT_TRUE(pc::put_file("F1/A.TLB", "<<qvcode>>\r\nFunction F\r\n  Else\r\nx = LOAD_TEM(\"ITEMS\")\r\nReturn\r\n<<endqvcode>>\r\n"));
    lsp::new_run();
    qv::Analysis a = lsp::run_analysis(args);
    EXPECT_EQ(messages(a), (std::vector<Msg>{{3, 2, "Else has no matching If"}}));
    ASSERT_EQ(a.kept.size(), 1u);
    const auto load = [](const qv::Analysis& r) {
        for (const qv::LineRef& ref : r.kept.at(0).refs)
            if (ref.kind == qv::kind_tem_load) return ref;
        return qv::LineRef{};
    };
    EXPECT_EQ(load(a).line, 4);
    EXPECT_EQ(load(a).path, "");  // no ITEMS yet
    // Another file beside it, and the same run again: the load finds it,
    // and the file is analysed on its own (not ITEMS' messages).
    ASSERT_TRUE(pc::put_file("F1/items.tem", "Else\r\n"));
    lsp::new_run();
    a = lsp::run_analysis(args);
    EXPECT_EQ(messages(a), (std::vector<Msg>{{3, 2, "Else has no matching If"}}));
    EXPECT_EQ(load(a).path, "C:\\F1\\ITEMS.TEM");
    ASSERT_TRUE(pc::put_file("F1/A.TLB", "<<qvcode>>\r\nFunction F\r\nReturn\r\n<<endqvcode>>\r\n"));
    lsp::new_run();
    EXPECT_EQ(messages(lsp::run_analysis(args)), std::vector<Msg>{});
}

TEST(Check, ReindentedCopies) {
    pc::testing::Harness h(pc::Config{}, pc::DiskSide::memory);
    lsp::start_pc_layer();
    const std::string lib = "<<qvcode>>\r\nFunction F\r\nIf X\r\nFor I = 1 To 3\r\n  Y = 1\r\nNext\r\nEndif\r\nReturn\r\n<<endqvcode>>\r\n";
    const auto copy = [](const std::string& body) { return "\r\n<<qvcode>>\r\nFunction F\r\nIf X\r\n" + body + "Endif\r\nReturn\r\n<<endqvcode>>\r\n"; };
    struct Case {
        int indent;
        std::optional<std::string> want;
    } cases[] = {
        {3, copy("   For I = 1 To 3\r\n      Y = 1\r\n   Next\r\n")},
        {0, copy("For I = 1 To 3\r\n  Y = 1\r\nNext\r\n")},  // as read
        {9, copy("         For I = 1 To 3\r\n                  Y = 1\r\n         Next\r\n")},
        {1, std::nullopt},
        {10, std::nullopt},
    };
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) EXPECT_EQ(lsp::reindent_file(lib, c.indent, "my lib.tlb"), c.want) << c.indent;
    // Template text keeps its blanks; a LOAD_TEM finds nothing beside the copy.
    EXPECT_EQ(lsp::reindent_file("  Total {x}\r\n<<If A>>\r\n  more\r\n<<Endif>>\r\n{LOAD_TEM(\"RI\")}\r\n", 3, "x.Tem"),
              "\r\n  Total {x}\r\n<<If A>>\r\n  more\r\n<<Endif>>\r\n{LOAD_TEM(\"RI\")}\r\n");
}

TEST(Check, CodePage437Text) {
    // Controls and line ends as they are, one character a byte from 80h.
    EXPECT_EQ(lsp::cp437_text(std::string("a\tb\r\n\x01\x1A\x7F", 9)), std::string("a\tb\r\n\x01\x1A\x7F", 9));
    EXPECT_EQ(lsp::cp437_text("\x82\xC4\xFF"), "é─\xC2\xA0");
    EXPECT_EQ(lsp::utf8_to_cp437(lsp::cp437_text("\x82\xC4\xB3\xDA")), "\x82\xC4\xB3\xDA");
}

}  // namespace

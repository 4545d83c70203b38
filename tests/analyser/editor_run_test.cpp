// An editor's run of QVflow's analysis on the disk in memory: where the
// references, definitions, messages, variables and tokens of a template
// and a library stand on their lines, the structures they open, and
// runs one after another in one process.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "analyser/analysis/names.h"
#include "analyser/analysis/result.h"
#include "analyser/analysis/scanner.h"
#include "analyser/driver.h"
#include "pc/disk.h"
#include "pc/dos.h"
#include "pc/testing/harness.h"

namespace {

using qv::Analysis;
using qv::TokenKind;

// The run's messages, in order: text, line, token and mend.
struct MsgCase {
    const char* text;
    int line, col, len;
    const char* fix;
};

void expect_messages(const qv::Analysis& a, std::initializer_list<MsgCase> msgs) {
    ASSERT_EQ(a.messages.size(), msgs.size());
    std::size_t i = 0;
    for (const MsgCase& m : msgs) {
        const qv::Diag& d = a.messages[i++];
        EXPECT_EQ(d.text, m.text);
        EXPECT_EQ(d.line, m.line) << m.text;
        EXPECT_EQ(d.col, m.col) << m.text;
        EXPECT_EQ(d.len, m.len) << m.text;
        EXPECT_EQ(d.fix, m.fix) << m.text;
    }
}

std::string crlf_lines(std::initializer_list<const char*> ls) {
    std::string s;
    for (const char* l : ls) {
        s += l;
        s += "\r\n";
    }
    return s;
}

const std::string main_tem = crlf_lines({
    "Hello {cust.name} and {qty * price} units",  // 1
    "<<qvcode>>",                                 // 2
    "x = Helper(a, \"str\")",                     // 3
    "LOAD_TEM(\"PARTS\")",                        // 4
    "LOAD_TEM(\"NONE\")",                         // 5
    "LOAD_LIB(\"qvstd\")",                        // 6
    "LOAD_LIB(\"nolib\")",                        // 7
    "Do While x",                                 // 8
    "Endfor",                                     // 9
    "If y",                                       // 10
    "Function Helper",                            // 11
    "Parameters p",                               // 12
    "Private q",                                  // 13
    "q = p + LEN(p) ** note",                     // 14
    "Return",                                     // 15
    "Function Helper",                            // 16
    "Return",                                     // 17
    "<<endqvcode>>",                              // 18
});

// Code page 437 bytes before a call, a tab before a name, and a function
// left without its Return.
const std::string lib_tlb = crlf_lines({
    "<<qvcode>>",                  // 1
    "Function Fmt",                // 2
    "r = \"\x82\x82\" + Fmt2(v)",  // 3
    "\tx = 1",                     // 4
    "Return",                      // 5
    "Function Open",               // 6
    "<<endqvcode>>",               // 7
});

struct EditorRun : ::testing::Test {
    pc::testing::Harness h{pc::Config{}, pc::DiskSide::memory};

    void SetUp() override {
        pc::put_file("W/MAIN.TEM", main_tem);
        pc::put_file("W/PARTS.TEM", "parts\r\n");
        pc::put_file("W/LIB.TLB", lib_tlb);
        pc::put_file("LIBS/QVSTD.TLB", "<<qvcode>>\r\n");
        ASSERT_EQ(pc::dos_chdir("C:\\W"), 0);
    }
    static Analysis run(const std::string& file) { return qv::editor_run({"-CXV", "/BC:\\LIBS", file}); }
};

std::string kind_name(TokenKind k) {
    switch (k) {
    case TokenKind::keyword: return "keyword";
    case TokenKind::function: return "function";
    case TokenKind::builtin: return "builtin";
    case TokenKind::variable: return "variable";
    case TokenKind::comment: return "comment";
    case TokenKind::text: return "text";
    case TokenKind::string: return "string";
    }
    return "?";
}

// The tokens of one line as "kind col len" items.
std::string tokens_of(const Analysis& a, int line) {
    std::ostringstream os;
    for (const qv::Token& t : a.kept.at(0).tokens)
        if (t.at.line == line) os << kind_name(t.kind) << ' ' << t.at.col << ' ' << t.at.len << "; ";
    return os.str();
}

const qv::LineRef* ref_on(const Analysis& a, int line, int kind) {
    for (const qv::LineRef& r : a.kept.at(0).refs)
        if (r.line == line && r.kind == kind) return &r;
    return nullptr;
}

TEST_F(EditorRun, WhereReferencesDefinitionsAndMessagesStand) {
    const Analysis a = run("MAIN.TEM");
    // The loaded template is looked up, not analysed with the file.
    ASSERT_EQ(a.files, std::vector<std::string>{"MAIN.TEM"});
    const int helper = [&] {
        for (std::size_t i = 0; i < a.names.size(); ++i)
            if (a.names[i] == "Helper") return static_cast<int>(i);
        return -2;
    }();

    struct RefCase {
        int line, kind, col, len;
        const char* path;
    } refs[] = {
        {3, qv::kind_call, 4, 6, ""},
        {4, qv::kind_tem_load, 10, 5, "PARTS.TEM"},
        {5, qv::kind_tem_load, 10, 4, ""},
        {6, qv::kind_lib_load, 10, 5, "C:\\LIBS\\QVSTD.TLB"},
        {7, qv::kind_lib_load, 10, 5, ""},
    };
    for (const RefCase& c : refs) {
        const qv::LineRef* r = ref_on(a, c.line, c.kind);
        ASSERT_NE(r, nullptr) << c.line;
        EXPECT_EQ(r->col, c.col) << c.line;
        EXPECT_EQ(r->len, c.len) << c.line;
        EXPECT_EQ(r->path, c.path) << c.line;
        EXPECT_EQ(r->owner, qv::no_name) << c.line;  // the template's own code
    }

    // The template's own code ends before the first function, the first
    // Helper before the second, the second at the file's last line.
    ASSERT_EQ(a.definitions.size(), 3u);
    struct DefCase {
        int line, col, len, end_line;
    } defs[] = {{1, -1, 0, 10}, {11, 9, 6, 15}, {16, 9, 6, 19}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(a.definitions[i].line, defs[i].line) << i;
        EXPECT_EQ(a.definitions[i].col, defs[i].col) << i;
        EXPECT_EQ(a.definitions[i].len, defs[i].len) << i;
        EXPECT_EQ(a.definitions[i].end_line, defs[i].end_line) << i;
    }
    EXPECT_EQ(a.kept[0].line_count, 19);

    expect_messages(a, {
                           {"Endfor disagrees with current structure, substituting Enddo", 9, 0, 6, "Enddo"},
                           {"Unterminated If from line 10", 10, 0, 2, ""},
                           {"Doubly-defined function:Helper", 16, 9, 6, ""},
                       });
    EXPECT_EQ(a.messages[2].text, qv::doubly_defined_message("Helper"));

    // The While closed by the Endfor, the If left open (to the last line)
    // and the code segment.
    std::vector<std::vector<int>> blocks;
    for (const qv::Block& b : a.kept[0].blocks) blocks.push_back({b.kw, b.from, b.to});
    EXPECT_EQ(blocks, (std::vector<std::vector<int>>{{qv::kw_qvcode, 2, 18}, {qv::kw_while, 8, 9}, {qv::kw_if, 10, 19}}));

    // A parameter, a private variable and their uses in the function.
    struct UseCase {
        int line, col;
        const char* name;
        bool declared, parameter;
    } uses[] = {{12, 11, "p", true, true}, {13, 8, "q", true, false}, {14, 0, "q", false, false},
                {14, 4, "p", false, false}, {14, 12, "p", false, false}};
    std::size_t found = 0;
    for (const qv::VarUse& u : a.kept[0].uses) {
        if (u.at.line < 12 || u.at.line > 14) continue;
        ASSERT_LT(found, std::size(uses));
        const UseCase& c = uses[found++];
        EXPECT_EQ(u.at.line, c.line);
        EXPECT_EQ(u.at.col, c.col) << c.line;
        EXPECT_EQ(u.at.len, 1) << c.line;
        EXPECT_EQ(u.name, c.name) << c.line;
        EXPECT_EQ(u.declared, c.declared) << c.line;
        EXPECT_EQ(u.parameter, c.parameter) << c.line;
        EXPECT_EQ(u.owner, helper) << c.line;
    }
    EXPECT_EQ(found, std::size(uses));

    // Tokens of template text, of code lines and of keywords.
    struct TokCase {
        int line;
        const char* tokens;
    } toks[] = {
        {1, "text 0 5; variable 7 4; text 18 3; variable 23 3; variable 29 5; text 36 5; "},
        {2, "keyword 2 6; "},
        {3, "variable 0 1; function 4 6; variable 11 1; string 14 5; "},
        {4, "builtin 0 8; string 9 7; "},
        {6, "builtin 0 8; string 9 7; "},
        {8, "keyword 0 2; keyword 3 5; variable 9 1; "},
        {11, "keyword 0 8; function 9 6; "},
        {14, "variable 0 1; variable 4 1; builtin 8 3; variable 12 1; comment 15 7; "},
    };
    for (const TokCase& c : toks) EXPECT_EQ(tokens_of(a, c.line), c.tokens) << c.line;
}

// The template directory the run is given is where LOAD_TEM looks.
TEST_F(EditorRun, LoadsFoundUnderTheTemplateDirectory) {
    pc::put_file("TEMS/NONE.TEM", "none\r\n");
    const Analysis a = qv::editor_run({"-CXV", "/TC:\\TEMS", "/BC:\\LIBS", "C:\\W\\MAIN.TEM"});
    ASSERT_EQ(a.files, std::vector<std::string>{"C:\\W\\MAIN.TEM"});
    const qv::LineRef* parts = ref_on(a, 4, qv::kind_tem_load);
    const qv::LineRef* none = ref_on(a, 5, qv::kind_tem_load);
    ASSERT_TRUE(parts && none);
    EXPECT_EQ(parts->path, "");
    EXPECT_EQ(none->path, "C:\\TEMS\\NONE.TEM");
    EXPECT_EQ(none->col, 10);
}

TEST_F(EditorRun, ColumnsAreBytesOfTheLineInALibrary) {
    const Analysis a = run("LIB.TLB");
    // Two code page 437 bytes before the call count one column each; a tab
    // is the one byte it is in the file, not the blanks it is read as.
    const qv::LineRef* r = ref_on(a, 3, qv::kind_call);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->col, 11);
    EXPECT_EQ(r->len, 4);
    ASSERT_GE(r->owner, 0);
    EXPECT_EQ(a.name(r->owner), "Fmt");
    EXPECT_EQ(tokens_of(a, 3), "variable 0 1; string 4 4; function 11 4; variable 16 1; ");
    EXPECT_EQ(tokens_of(a, 4), "variable 1 1; ");
    ASSERT_FALSE(a.kept[0].uses.empty());
    EXPECT_EQ(a.kept[0].uses.back().at.col, 1);
    EXPECT_EQ(a.kept[0].uses.back().owner, r->owner);

    // A function without its Return: its opening word, and it runs to the
    // file's last line.
    ASSERT_EQ(a.messages.size(), 1u);
    EXPECT_EQ(a.messages[0].text, "Unterminated Function from line 6");
    EXPECT_EQ(a.messages[0].line, 6);
    EXPECT_EQ(a.messages[0].col, 0);
    EXPECT_EQ(a.messages[0].len, 8);
    ASSERT_EQ(a.definitions.size(), 2u);
    EXPECT_EQ(a.definitions[0].end_line, 5);
    EXPECT_EQ(a.definitions[1].col, 9);
    EXPECT_EQ(a.definitions[1].end_line, 8);
}

TEST_F(EditorRun, RunsAgainAndReindents) {
    const auto summary = [](const Analysis& a) {
        std::ostringstream os;
        os << a.files.size() << ' ' << a.messages.size() << ' ' << a.definitions.size();
        for (const auto& f : a.kept) os << ' ' << f.refs.size() << ' ' << f.uses.size() << ' ' << f.blocks.size() << ' ' << f.tokens.size();
        return os.str();
    };
    const std::string first = summary(run("MAIN.TEM"));
    EXPECT_EQ(summary(run("LIB.TLB")).substr(0, 2), "1 ");
    EXPECT_EQ(summary(run("MAIN.TEM")), first);

    // A reindented copy beside the file, its analysis all the same.
    const Analysis a = qv::editor_run({"-CXVNA", "/I2", "/E.OUT", "LIB.TLB"});
    EXPECT_EQ(a.definitions.size(), 2u);
    const auto copy = pc::file_bytes("W/LIB.OUT");
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(*copy, "\r\n<<qvcode>>\r\nFunction Fmt\r\nr = \"\x82\x82\" + Fmt2(v)\r\nx = 1\r\nReturn\r\nFunction Open\r\n<<endqvcode>>\r\n");
}

// Lines longer than the analysis reads in one (255 characters), each read
// as lines of their own: one of 301, one of exactly 255 (the line end
// right after it belongs to it), one of 601 (three parts), and a structure
// opened on a later part of a line.
const std::string long_tlb = crlf_lines({
    "<<qvcode>>",                                                 // 1
    "Function F",                                                 // 2
    ("x = \"" + std::string(295, 'a') + "\"").c_str(),            // 3: 301
    "Endif",                                                      // 4
    "y = G(x)",                                                   // 5
    ("x = \"" + std::string(250, 'b')).c_str(),                   // 6: 255
    ("x = " + std::string(590, 'c') + " + H(y)").c_str(),         // 7: 601
    "Return",                                                     // 8
    "Function K",                                                 // 9
    (std::string(258, ' ') + "If z").c_str(),                     // 10: 262
    "Return",                                                     // 11
    "<<endqvcode>>",                                              // 12
});

TEST_F(EditorRun, LinesLongerThanTheLineBufferAreTheFilesLines) {
    pc::put_file("W/LONG.TLB", long_tlb);
    const Analysis a = run("LONG.TLB");

    // A message about a later part of a line is about that line, its
    // token where the line has it; the text names the file's line too.
    expect_messages(a, {
                           {"Endif has no matching If", 4, 0, 5, ""},
                           {"Unterminated If from line 10", 10, 258, 2, ""},
                           {"Unterminated Function from line 9", 9, 0, 8, ""},
                       });

    // The calls after a long line and on the third part of one.
    const qv::LineRef* g = ref_on(a, 5, qv::kind_call);
    const qv::LineRef* hr = ref_on(a, 7, qv::kind_call);
    ASSERT_TRUE(g && hr);
    EXPECT_EQ(a.name(g->name), "G");
    EXPECT_EQ(g->col, 4);
    EXPECT_EQ(a.name(hr->name), "H");
    EXPECT_EQ(hr->col, 597);
    EXPECT_EQ(hr->len, 1);
    EXPECT_EQ(tokens_of(a, 7), "variable 0 1; variable 4 251; variable 255 255; variable 510 84; function 597 1; variable 599 1; ");
    EXPECT_EQ(tokens_of(a, 6), "variable 0 1; string 4 251; ");

    ASSERT_EQ(a.definitions.size(), 2u);
    EXPECT_EQ(a.definitions[0].line, 2);
    EXPECT_EQ(a.definitions[0].end_line, 8);
    EXPECT_EQ(a.definitions[1].line, 9);
    EXPECT_EQ(a.definitions[1].end_line, 13);
    EXPECT_EQ(a.kept[0].line_count, 13);
    std::vector<std::vector<int>> blocks;
    for (const qv::Block& b : a.kept[0].blocks) blocks.push_back({b.kw, b.from, b.to});
    EXPECT_EQ(blocks, (std::vector<std::vector<int>>{{qv::kw_qvcode, 1, 12}, {qv::kw_if, 10, 13}}));
    std::vector<std::pair<std::string, int>> sections;
    for (const qv::VarSection& v : a.variables) sections.emplace_back(v.owner, v.line);
    EXPECT_EQ(sections, (std::vector<std::pair<std::string, int>>{{"F", 9}, {"K", 13}}));
    const qv::VarUse& z = a.kept[0].uses.back();
    EXPECT_EQ(z.name, "z");
    EXPECT_EQ(z.at.line, 10);
    EXPECT_EQ(z.at.col, 261);

    // The listing's lines are not kept: the editor has the file's own.
    EXPECT_TRUE(a.kept[0].lines.empty());
}

// A tab before the cut moves it to an earlier byte of the line; a tab on
// the later part is read as blanks to the part's own multiples of 8.
TEST_F(EditorRun, TabsOnALongLine) {
    pc::put_file("W/TABS.TLB", crlf_lines({
                                   "<<qvcode>>",
                                   ("\tx = " + std::string(300, 'a') + "\t+ G(1)").c_str(),
                                   "y = G(2)",
                                   "<<endqvcode>>",
                               }));
    const Analysis a = run("TABS.TLB");
    EXPECT_EQ(tokens_of(a, 2), "variable 1 1; variable 5 243; variable 248 57; function 308 1; ");
    const qv::LineRef* g = ref_on(a, 3, qv::kind_call);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->col, 4);
    EXPECT_EQ(a.kept[0].line_count, 5);
}

}  // namespace

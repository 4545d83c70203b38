// The long options: editor diagnostics on standard error with their exit
// statuses (--gnu), the UTF-8 listing (--utf8), the call graph in DOT read
// back by Graphviz's own parser (--dot), the page (--html), and the
// refusals and write errors of the new outputs.
#include <graphviz/cgraph.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "analyser/analysis/result.h"
#include "analyser/analysis/run_state.h"
#include "analyser/analysis/state.h"
#include "analyser/help.h"
#include "analyser/html_report.h"
#include "pc/cli.h"
#include "pc/cp437.h"
#include "pc/html.h"
#include "qvflow_fixture.h"

namespace {

// A refused command line on standard error: the reason, then the usage.
std::string refused(const std::string& why) { return "QVflow: " + why + "\n" + pc::usage_lines("QVflow", qv::cli_help); }

namespace fs = std::filesystem;
using qvtest::lines;

// Runs inside the scratch directory, so that the host paths of the inputs
// come out relative, as a user in that directory would type them.
struct OutFixture : qvtest::QvFixture {
    // Taken while the fixture is being constructed, so before SetUp changes the directory. The
    // working directory belongs to the whole process, and TearDown goes back to this one so that
    // the next test does not start inside the scratch directory.
    fs::path was = fs::current_path();
    void SetUp() override { fs::current_path(h.dir()); }
    void TearDown() override { fs::current_path(was); }
    // Reads the global run state, so it tells of the latest run; call it after qv() and before the
    // next one.
    std::string err() const { return qv::run_state.err; }
};

// ---- --gnu ---------------------------------------------------------------------

struct GnuCase {
    // Printed with a failed check, to tell which row of the table failed.
    const char* what;
    // Each pair is a name and its text. The name may lead into SUB, which the loop creates
    // beforehand; the files are removed again after their case.
    std::vector<std::pair<const char*, std::string>> files;  // written first
    std::vector<std::string> args;
    // Compared whole, so the order of the messages counts as well as their wording.
    std::string stderr_text;
    // In the cases below 0 means no message, 1 messages about the analysed text, and 2 a refused
    // command line or a file that could not be opened or created. Without --gnu a structure
    // message leaves it at 0.
    int status;
};

const std::string clean = lines({"<<qvcode>>", "Function F", "x = G(1)", "Return x", "<<endqvcode>>"});

TEST_F(OutFixture, GnuDiagnosticsAndStatus) {
    const GnuCase cases[] = {
        {"no message", {{"A.TLB", clean}}, {"--gnu", "A.TLB"}, "", 0},
        {"structure messages at their lines",
         {{"A.TLB", lines({"<<qvcode>>", "Function F", "While a", "Endfor", "Else", "Return",
                           "x = 1", "<<endqvcode>>"})}},
         {"--gnu", "A.TLB"},
         "A.TLB:4: Endfor disagrees with current structure, substituting Enddo\n"
         "A.TLB:5: Else has no matching If\n"
         "A.TLB:7: Unreachable code\n",
         1},
        {"an unterminated structure is reported at its opening line",
         {{"A.TLB", lines({"<<qvcode>>", "Function F(a)", "For i = 1 TO 3", "If a",
                           "Function G", "Return", "<<endqvcode>>"})}},
         {"--gnu", "A.TLB"},
         "A.TLB:2: Garbage on function line\n"
         "A.TLB:4: Unterminated If from line 4\n"
         "A.TLB:3: Unterminated For from line 3\n"
         "A.TLB:2: Unterminated Function from line 2\n",
         1},
        {"a second definition in another file, under its own path, with the first one noted",
         {{"A.TLB", clean}, {"SUB/B.TLB", clean}},
         {"--gnu", "A.TLB", "SUB\\B.TLB"},
         "SUB/B.TLB:2: Doubly-defined function:F\nA.TLB:2: note: first defined here\n",
         1},
        {"qvcode messages",
         {{"T.TEM", lines({"<<endqvcode>>", "<<qvcode>>", "<<If x>>", "Endif", "<<endqvcode>>"})}},
         {"--gnu", "T.TEM"},
         "T.TEM:1: Endqvcode in non-QV code\nT.TEM:3: <<..>> construct in qvcode segment\n",
         1},
        {"a list file that cannot be opened", {}, {"--gnu", "FROM", "NOPE.LST"},
         "NOPE.LST: cannot open: No such file or directory\n", 2},
        {"a pass-2 list that cannot be opened", {{"A.TLB", clean}},
         {"--gnu", "A.TLB", "/M2NOPE.LST", "/OX.TLB"},
         "NOPE.LST: cannot open: No such file or directory\n", 2},
        {"nothing to do is an error", {}, {"--gnu", "NONE.TEM"},
         "NONE.TEM: cannot open: No such file or directory\n", 2},
        {"a file named that is not there, beside one analysed", {{"A.TLB", clean}}, {"--gnu", "NONE", "A.TLB"},
         "NONE.TEM: cannot open: No such file or directory\n", 2},
        {"an output that cannot be created", {{"A.TLB", clean}},
         {"--gnu", "A.TLB", "/ONODIR\\X.LST"}, "QVflow: Cannot create NODIR\\X.LST\n", 2},
        {"without --gnu: nothing on standard error and status 0",
         {{"A.TLB", lines({"<<qvcode>>", "Function F", "Else", "Return", "<<endqvcode>>"})}},
         {"A.TLB"}, "", 0},
        {"an unknown long option", {{"A.TLB", clean}}, {"--gnux", "A.TLB"},
         refused("unknown option '--gnux'"), 2},
        {"--dot without its file", {{"A.TLB", clean}}, {"A.TLB", "--dot"},
         refused("option '--dot' needs a value"), 2},
        {"--html= with an empty file", {{"A.TLB", clean}}, {"--html=", "A.TLB"},
         refused("option '--html' needs a file name"), 2},
        {"--utf8 with a value", {{"A.TLB", clean}}, {"--utf8=yes", "A.TLB"},
         refused("option '--utf8' takes no value"), 2},
    };
    // The cases share one scratch directory and run in table order, so each one writes its inputs
    // first and takes them away last. An A.TLB left behind would still be there for a later case
    // that does not list it.
    for (const auto& c : cases) {
        fs::create_directories(h.path("SUB"));
        for (const auto& [name, text] : c.files) h.write_file(name, text);
        // A copy, because the table is const and -C, which turns the screen listing off, is added
        // to every case.
        std::vector<std::string> args = c.args;
        args.push_back("-C");
        EXPECT_EQ(qv(args), c.status) << c.what;
        EXPECT_EQ(err(), c.stderr_text) << c.what;
        for (const auto& [name, text] : c.files) fs::remove(h.path(name));
    }
}

// The screen and the listing file are the same with and without the new
// options, and a DOS word that begins with "--" keeps its meaning.  Each
// run has a machine of its own, so that all start on the same screen.
struct DosRun {
    std::string screen, listing, err;
    int status;
    // Compares all four members, so equal runs also agree in standard error and exit status, not
    // just in screen and listing.
    bool operator==(const DosRun&) const = default;
};

// Runs QVflow once in a machine and directory of its own and returns what it left behind. The
// arguments are taken by value because the listing file's option is appended here.
DosRun dos_run(std::vector<std::string> args) {
    pc::testing::Harness m;
    fs::path was = fs::current_path();
    fs::current_path(m.dir());
    m.write_file("A.TLB", lines({"<<qvcode>>", "Function F", "For i", "Else", "Next", "Return",
                                 "<<endqvcode>>"}));
    m.keys("    ");  // for the pause after the message
    args.push_back("/OOUT.LST");
    DosRun r;
    r.status = m.run([&] { qv::qvflow_main(args); });
    r.screen = m.output();
    r.listing = m.read_file("OUT.LST");
    // Has to be read before the next run, since run_state is shared by all runs in the process.
    r.err = qv::run_state.err;
    // Goes back before m is destroyed at the end of the function, so that the process is no longer
    // in the machine's directory by then.
    fs::current_path(was);
    return r;
}

TEST(GraphAndPage, LongOptionsLeaveTheDosRunAlone) {
    DosRun plain = dos_run({"A.TLB", "-S"});
    EXPECT_EQ(plain.status, 0);
    EXPECT_NE(plain.screen.find("Else has no matching If"), std::string::npos);
    // Here status and standard error differ by design, 1 and one line against 0 and none, so
    // screen and listing are compared singly and not the whole DosRun.
    DosRun gnu = dos_run({"--gnu", "A.TLB", "-S"});
    EXPECT_EQ(gnu.status, 1);
    EXPECT_EQ(gnu.err, "A.TLB:4: Else has no matching If\n");
    EXPECT_EQ(gnu.screen, plain.screen);
    EXPECT_EQ(gnu.listing, plain.listing);
    // Without --gnu the graph and the page must leave no trace in standard error or the status
    // either, so the whole result is compared.
    EXPECT_EQ(dos_run({"A.TLB", "-S", "--dot=G.DOT", "--html=P.HTML"}), plain);
    EXPECT_EQ(dos_run({"A.TLB", "--S"}), plain);  // two signs, then S off
}

// ---- --utf8 ---------------------------------------------------------------------

TEST_F(OutFixture, Utf8ListingByteForByte) {
    // In code page 437 the byte 82h is é and E9h is Θ, so the quoted text must come out as étΘ.
    // The Loop inside the If has to draw its line from the If's column back to the For's margin.
    h.write_file("A.TLB", lines({"<<qvcode>>", "Function F", "For i = 1 TO 3", "If a", "Loop",
                                 "Else", "x = \"\x82t\xE9\"", "Endif", "Next", "Return",
                                 "<<endqvcode>>"}));
    EXPECT_EQ(qv({"--utf8", "A.TLB", "/OOUT.LST", "-C", "-V", "-X"}), 0);
    // Each entry begins with its newline and a number four wide, and there is no CR. The final 12
    // is the number of the empty line after the eleven lines of input.
    const std::string expected =
        "\n   1 <<qvcode>>"
        "\n   2 Function F"
        "\n   3 ╓For i = 1 TO 3"
        "\n   4 ║  ┌If a"
        "\n   5 ╠═════Loop"
        "\n   6 ║  ├Else"
        "\n   7 ║  │  x = \"étΘ\""
        "\n   8 ║  └Endif"
        "\n   9 ╙Next"
        "\n  10 Return"
        "\n  11 <<endqvcode>>"
        "\n  12 ";
    EXPECT_EQ(h.read_file("OUT.LST"), expected);
    // The same with the screen listing on (the file is written byte by
    // byte then).
    EXPECT_EQ(qv({"--utf8", "A.TLB", "/OOUT.LST", "-V", "-X"}), 0);
    EXPECT_EQ(h.read_file("OUT.LST"), expected);
    // Without --utf8 the same listing in code page 437 with CR LF.
    EXPECT_EQ(qv({"A.TLB", "/OOUT.LST", "-C", "-V", "-X"}), 0);
    std::string dos = h.read_file("OUT.LST");
    std::string back;
    // Turns the DOS listing into the UTF-8 one by dropping each CR and converting the bytes from
    // 80h up. The cast to unsigned char is needed for the comparison: where char is signed, 82h
    // would be -126 and pass for ASCII.
    for (char c : dos)
        if (c != '\r') back += static_cast<unsigned char>(c) >= 0x80 ? std::string(pc::cp437_utf8(static_cast<std::uint8_t>(c))) : std::string(1, c);
    EXPECT_EQ(back, expected);
}

TEST_F(OutFixture, Utf8RefusedForTheProductsFiles) {
    h.write_file("A.TLB", clean);
    // A list for /M2 to read: an empty line, the heading, then the name F, which A.TLB defines.
    h.write_file("MIN.LST", "\r\nMinimal function set for template, X\r\nF");
    struct {
        std::vector<std::string> args;
        const char* file;  // must not be written
    } cases[] = {
        {{"--utf8", "A.TLB", "/M2MIN.LST", "/OLIB.TLB"}, "LIB.TLB"},
        {{"--utf8", "A.TLB", "/ENEW"}, "A.NEW"},
    };
    // Each case names a different output, so a file found at the end can only come from its own
    // run.
    for (const auto& c : cases) {
        auto args = c.args;
        args.push_back("-C");
        // Status 2 and the reason on standard error are expected here although --gnu is not given.
        EXPECT_EQ(qv(args), 2) << c.file;
        EXPECT_NE(err().find("--utf8 refused"), std::string::npos) << c.file;
        EXPECT_FALSE(h.exists(c.file)) << c.file;
    }
}

// ---- --dot ---------------------------------------------------------------------

// A graph as Graphviz reads it: labels (with the label escapes undone),
// edges by label, and which nodes are dashed or grey.
struct ReadGraph {
    // Stays false when the text does not parse, which tells a syntax error from an empty graph.
    bool ok = false;
    // Keyed by label and not by Graphviz's node name, so two nodes with the same label would count
    // as one.
    std::set<std::string> nodes, dashed, grey, clusters;
    std::set<std::pair<std::string, std::string>> edges;
};

// Undoes one level of backslash escapes: \n becomes a newline and any other escaped character
// stands for itself, so two backslashes give one.
std::string unescape_label(const char* raw) {
    std::string s;
    for (const char* p = raw; *p; ++p) {
        // The test of p[1] keeps a lone backslash at the very end as it is; without it the step
        // forward would land on the terminator and the loop would run past the string.
        if (*p == '\\' && p[1]) {
            ++p;
            s += *p == 'n' ? '\n' : *p;
        } else {
            s += *p;
        }
    }
    return s;
}

ReadGraph read_dot(const std::string& text) {
    ReadGraph r;
    // The graph returned belongs to the caller and is closed below, after the labels have been
    // copied into strings.
    Agraph_t* g = agmemread(text.c_str());
    if (!g) return r;
    r.ok = true;
    // The cast is there because agget takes a plain char pointer for the attribute's name.
    auto label = [](void* obj) { return unescape_label(agget(obj, const_cast<char*>("label"))); };
    for (Agnode_t* n = agfstnode(g); n; n = agnxtnode(g, n)) {
        std::string l = label(n);
        r.nodes.insert(l);
        // agget gives null when the graph declares no such attribute for its nodes, as may happen
        // when nothing is dashed or grey, so both results are tested before use.
        const char* st = agget(n, const_cast<char*>("style"));
        if (st && std::string(st) == "dashed") r.dashed.insert(l);
        const char* co = agget(n, const_cast<char*>("color"));
        if (co && std::string(co) == "grey") r.grey.insert(l);
        // Walks the outgoing edges only, so each edge is met once, at its tail, and is stored as
        // caller and callee.
        for (Agedge_t* e = agfstout(g, n); e; e = agnxtout(g, e)) r.edges.insert({l, label(aghead(e))});
    }
    // Visits the direct subgraphs of the root; a subgraph nested deeper would not be counted.
    for (Agraph_t* s = agfstsubg(g); s; s = agnxtsubg(s)) r.clusters.insert(label(s));
    agclose(g);
    return r;
}

TEST_F(OutFixture, DotReadBackByGraphviz) {
    h.write_file("T.TEM", lines({"<<qvcode>>", "x = A(1)", "Do B", "y = LOAD_TEM(\"U\")",
                                 "<<endqvcode>>"}));
    // U.TEM is not on the command line; it comes in through the LOAD_TEM in T.TEM and still gets a
    // node, a cluster and its own calls.
    h.write_file("U.TEM", lines({"<<qvcode>>", "z = C()", "<<endqvcode>>"}));
    h.write_file("L.TLB", lines({"<<qvcode>>", "Function A", "q = B() + A(2) + LEN(q)", "Return q",
                                 "Function B", "Return 1", "Function Lonely", "Do Nowhere",
                                 "Return", "<<endqvcode>>"}));
    ASSERT_EQ(qv({"T", "L.TLB", "--dot=G.DOT", "-C"}), 0) << err();
    std::string dot = h.read_file("G.DOT");
    ReadGraph g = read_dot(dot);
    ASSERT_TRUE(g.ok) << dot;
    // The built-in LEN gets no node, while a name called but not defined gets one with "undefined"
    // on a second label line.
    EXPECT_EQ(g.nodes, (std::set<std::string>{"T.TEM", "U.TEM", "A", "B", "Lonely", "C\nundefined",
                                             "Nowhere\nundefined"}));
    using E = std::pair<std::string, std::string>;
    // A calls itself, so it has an edge to itself; the edge from T.TEM to U.TEM is the template
    // load.
    EXPECT_EQ(g.edges, (std::set<E>{{"T.TEM", "A"}, {"T.TEM", "B"}, {"T.TEM", "U.TEM"},
                                   {"U.TEM", "C\nundefined"}, {"A", "B"}, {"A", "A"},
                                   {"Lonely", "Nowhere\nundefined"}}));
    EXPECT_EQ(g.dashed, (std::set<std::string>{"C\nundefined", "Nowhere\nundefined"}));
    // Lonely is the one function defined here that nothing calls.
    EXPECT_EQ(g.grey, (std::set<std::string>{"Lonely"}));
    EXPECT_EQ(g.clusters, (std::set<std::string>{"T.TEM", "L.TLB", "U.TEM"}));
    // The same run gives the same bytes.
    ASSERT_EQ(qv({"T", "L.TLB", "--dot=G.DOT", "-C"}), 0);
    // The second run also replaces the G.DOT of the first, which is therefore not among the files
    // that --dot refuses to write over.
    EXPECT_EQ(h.read_file("G.DOT"), dot);
}

// Names of every kind the templates allow: backslashes and braces in file
// names, quotes too, code-page-437 bytes and control bytes in function
// names, and names as long as a line.
TEST_F(OutFixture, HostileNamesInDotAndHtml) {
    const std::string long_name(240, 'N');
    const std::string cp = "F\x82\x01\\#$@^~`";  // é, ☺, backslash ...
    const std::string tem = "Q\"{X}'&<B>.TEM";
    // The pointers from c_str() stay good because the temporary strings live until the end of the
    // whole statement.
    h.write_file(tem, lines({"<<qvcode>>", ("x = " + cp + "(1)").c_str(),
                             ("y = " + long_name + "()").c_str(), "<<endqvcode>>"}));
    h.write_file("L.TLB", lines({"<<qvcode>>", ("Function " + cp).c_str(), "Return 1",
                                 ("Function " + long_name).c_str(), "Return 2", "<<endqvcode>>"}));
    ASSERT_EQ(qv({"Q\"{X}'&<B>.TEM", "L.TLB", "--dot=G.DOT", "--html=P.HTML", "-C"}), 0) << err();
    ReadGraph g = read_dot(h.read_file("G.DOT"));
    ASSERT_TRUE(g.ok);
    // The names were written as code page 437 but must be read back as UTF-8, so the expected
    // label is converted first.
    const std::string cp_utf8 = pc::cp437_to_utf8(cp);
    EXPECT_EQ(g.nodes, (std::set<std::string>{tem, cp_utf8, long_name}));
    // Both edges start at the template, one to each function.
    EXPECT_EQ(g.edges.size(), 2u);
    EXPECT_TRUE(g.clusters.count(tem));

    std::string page = h.read_file("P.HTML");
    EXPECT_EQ(page.find("Q\"{X}'&<B>"), std::string::npos) << "a file name written unescaped";
    EXPECT_NE(page.find("Q&quot;{X}'&amp;&lt;B&gt;.TEM"), std::string::npos);
    EXPECT_NE(page.find(pc::html_escape(cp_utf8)), std::string::npos);
    // 82h is also the last byte of │ in UTF-8 (E2 94 82), so this check relies on the inputs
    // having no If, whose margin would put that character on the page.
    EXPECT_EQ(page.find('\x82'), std::string::npos) << "a code-page-437 byte left in the page";
    // Both called names are linked to their definitions.
    EXPECT_NE(page.find(">" + long_name + "</a>"), std::string::npos);
    // Three nodes are few enough for the graph to be laid out and drawn on the page.
    EXPECT_NE(page.find("<svg"), std::string::npos);
}

// ---- --dot and --html: refusals and write errors ------------------------------------

TEST_F(OutFixture, GraphAndPageNeverWriteOverTheRunsFiles) {
    const std::string a = lines({"<<qvcode>>", "x = LOAD_TEM(\"U\")", "<<endqvcode>>"});
    struct {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"an input", {"T.TEM", "--dot=T.TEM"}},
        {"an input by another path", {"T.TEM", "--html=./SUB/../T.TEM"}},
        {"the option-O file", {"T.TEM", "/OOUT.LST", "--html=OUT.LST"}},
        {"a reindented copy", {"T.TEM", "/E.NEW", "--dot=T.NEW"}},
        {"a template loaded during the run", {"T.TEM", "--dot=U.TEM"}},
        {"the other new output", {"T.TEM", "--dot=X.OUT", "--html=./X.OUT"}},
    };
    // SUB must exist for ./SUB/../T.TEM to lead to T.TEM; it makes the second case a different
    // spelling of the same file.
    fs::create_directories(h.path("SUB"));
    for (const auto& c : cases) {
        // Both templates are written afresh, so that damage done in one case cannot show up as a
        // failure of the next.
        h.write_file("T.TEM", a);
        h.write_file("U.TEM", "x");
        fs::remove(h.path("OUT.LST"));
        auto args = c.args;
        args.push_back("-C");
        EXPECT_EQ(qv(args), 2) << c.what;
        EXPECT_NE(err().find("refused"), std::string::npos) << c.what;
        EXPECT_EQ(h.read_file("T.TEM"), a) << c.what;
        // For the case that names U.TEM as output this is the real check: the file becomes part of
        // the run only through the LOAD_TEM in T.TEM.
        EXPECT_EQ(h.read_file("U.TEM"), "x") << c.what;
        EXPECT_FALSE(h.exists("X.OUT")) << c.what;
    }
    // Refused before anything is written: no listing file either.
    EXPECT_EQ(qv({"T.TEM", "/OOUT.LST", "--dot=T.TEM", "-C"}), 2);
    // The last turn of the loop removed OUT.LST and its case has no /O, so a file here could only
    // come from the run just made.
    EXPECT_FALSE(h.exists("OUT.LST"));
}

TEST_F(OutFixture, WriteErrorsGiveStatusTwoAndSpareTheListing) {
    h.write_file("A.TLB", clean);
    ASSERT_EQ(qv({"A.TLB", "/OOUT.LST", "-C"}), 0);
    // The listing of a run without the new options, against which each failing run is compared.
    const std::string listing = h.read_file("OUT.LST");
    // /dev/full can be opened but every write to it fails for want of space, while NODIR does not
    // exist and so fails on opening; the two cover different points of failure.
    for (const char* opt : {"--dot=/dev/full", "--html=/dev/full", "--dot=NODIR/G.DOT"}) {
        // Without this the comparison below could be met by the listing of an earlier run.
        fs::remove(h.path("OUT.LST"));
        EXPECT_EQ(qv({"A.TLB", "/OOUT.LST", "-C", opt}), 2) << opt;
        EXPECT_NE(err().find("cannot"), std::string::npos) << opt;
        EXPECT_EQ(h.read_file("OUT.LST"), listing) << opt;
    }
}

// ---- --html ---------------------------------------------------------------------

TEST_F(OutFixture, PageLinksCallsMessagesAndCallers) {
    h.write_file("T.TEM", lines({"<<qvcode>>", "x = Fa(1)", "Do Fb", "For i = 1 TO 3", "If i", "y = 1",
                                 "Endif", "Next", "<<endqvcode>>"}));
    h.write_file("L.TLB", lines({"<<qvcode>>", "Function Fa", "Private p", "p = Fb() + q",
                                 "Else", "Return p", "Function Fb", "Return 1", "<<endqvcode>>"}));
    ASSERT_EQ(qv({"T", "L.TLB", "--html=P.HTML", "-C", "-L", "-V", "-X"}), 0) << err();
    std::string page = h.read_file("P.HTML");
    auto has = [&](const std::string& s) { return page.find(s) != std::string::npos; };
    // The listing is on the page even with the DOS listing off.
    EXPECT_TRUE(has("<span class=\"def\" id=\"fn-2\">Function Fa</span>"));
    EXPECT_TRUE(has("x = <a class=\"call\" href=\"#fn-2\">Fa</a>(1)"));
    EXPECT_TRUE(has("p = <a class=\"call\" href=\"#fn-3\">Fb</a>() + q"));
    EXPECT_TRUE(has("Do <a class=\"call\" href=\"#fn-3\">Fb</a>"));
    EXPECT_TRUE(has("<span id=\"f2-L5\" class=\"flagged\">"));
    EXPECT_TRUE(has("<span class=\"msg\">Else has no matching If</span>"));
    EXPECT_TRUE(has("called by: <a class=\"call\" href=\"#fn-1\">T.TEM</a>, "
                    "<a class=\"call\" href=\"#fn-2\">Fa</a>"));
    EXPECT_TRUE(has("<td>p</td><td>q</td>"));  // Fa's variables lists
    // The margins move on from line to line without the DOS listing too.
    for (const char* margined : {"\u2553For i = 1 TO 3", "\u2551  \u250cIf i", "\u2551  \u2502  y = 1",
                                 "\u2551  \u2514Endif", "\u2559Next"})
        EXPECT_TRUE(has(margined)) << margined;
    EXPECT_EQ(page.find("<script"), std::string::npos);
}

// A graph too large to lay out quickly is left to the DOT output.
TEST_F(OutFixture, LargeGraphIsNotLaidOut) {
    std::string lib = "<<qvcode>>\r\n";
    // The bound is included, so one function more than the limit is defined. Each calls the next,
    // and the last calls a name that is not defined.
    for (std::size_t i = 0; i <= qv::max_layout_nodes; ++i)
        lib += "Function F" + std::to_string(i) + "\r\nReturn F" + std::to_string(i + 1) + "()\r\n";
    h.write_file("BIG.TLB", lib);
    ASSERT_EQ(qv({"BIG.TLB", "--html=P.HTML", "--dot=G.DOT", "-C", "-L", "-V", "-X"}), 0);
    std::string page = h.read_file("P.HTML");
    EXPECT_EQ(page.find("<svg"), std::string::npos);
    EXPECT_NE(page.find("more than can be laid out quickly"), std::string::npos);
    // With a limit of 3 there would be F0 to F3 and the undefined F4, which makes 5 nodes, the
    // limit plus 2. The DOT output has them all although the page leaves the drawing out.
    EXPECT_EQ(read_dot(h.read_file("G.DOT")).nodes.size(), qv::max_layout_nodes + 2);
}

// A layout that takes longer than its time is given up.
TEST_F(OutFixture, SlowLayoutIsGivenUp) {
    h.write_file("A.TLB", clean);
    // layout_ms is a global that other tests share, so its value is kept and put back.
    const int was_ms = qv::layout_ms;
    qv::layout_ms = 0;
    // EXPECT and not ASSERT, since ASSERT would return on failure before the time is restored. The
    // status stays 0: a page without its drawing is not an error.
    EXPECT_EQ(qv({"A.TLB", "--html=P.HTML", "-C"}), 0);
    qv::layout_ms = was_ms;
    std::string page = h.read_file("P.HTML");
    EXPECT_EQ(page.find("<svg"), std::string::npos);
    // The 0 in the message agrees with the time set above.
    EXPECT_NE(page.find("could not be laid out within 0 seconds"), std::string::npos);
}

}  // namespace

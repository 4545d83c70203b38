// The built program, headless in a scratch directory: patterns (quoted
// and as the shell expands them), a batch that meets every kind of file,
// and messages that would wait for a key while nobody can answer.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/design/design_fixtures.h"

namespace fs = std::filesystem;

namespace {

struct E2E : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        char tmpl[] = "/tmp/sdconv-e2e-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }
    void put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string get(const std::string& name) {
        std::ifstream f(dir / name, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    bool has(const std::string& name) { return fs::exists(dir / name); }
    // Runs sdconv with the argument text (shell syntax) and no input;
    // returns the exit status and keeps standard output.
    int run(const std::string& args, const std::string& env = "") {
        std::string cmd = "cd '" + dir.string() + "' && " + env + " PC_HEADLESS=1 '" TEST_BIN_DIR "/sdconv' " + args +
                          " </dev/null 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        out.clear();
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        int st = ::pclose(p);
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    std::string out;
};

}  // namespace

TEST_F(E2E, BatchOfEveryKindOfFile) {
    for (int l = -1; l <= 4; ++l) put("L" + std::to_string(l + 1) + ".SD", fixtures::sample_design(l, 5));
    using namespace fixtures;
    Box root;
    root.height = 25, root.width = 80;
    Box tall;
    tall.height = 26;
    const std::string bad = legacy_file(3, {}, root, {tall});
    put("BAD.SD", bad);
    put("NEW.SD", Bytes().w(0x777C).raw("current").b);

    EXPECT_EQ(run("'*.SD' NOPE.SD"), 8) << out;
    for (const char* line : {"  - type [QV 1]", "  - type 0: QV 2 beta 1", "  - type 1: pre-beta 2 (rare, nightmarish)",
                             "  - type 2: pre-beta 2, DBF defs modified (rare)",
                             "  - type 3: pre-beta 2, DBF defs remodified (July 88)", "  - type 4: QV 2 beta 2 (July 88)",
                             "  - type 6: QV 2 beta 3 -- no conversion necessary",
                             "  - !BAD.SD cannot be converted: a box of 26 rows is higher than the design's 25",
                             "NOPE.SD : no files match."})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    for (int l = 0; l <= 5; ++l) {
        std::string n = "L" + std::to_string(l);
        EXPECT_EQ(get(n + ".OSD"), fixtures::sample_design(l - 1, 5));
        EXPECT_EQ(get(n + ".SD").substr(0, 2), "\x7C\x77");
        EXPECT_EQ(get(n + ".DIC").substr(0, 5), "QVDC\x1A");
    }
    EXPECT_EQ(get("BAD.SD"), bad);
    EXPECT_FALSE(has("BAD.OSD") || has("NEW.OSD"));

    // Names as the shell expands them: each is a pattern of its own; a
    // directory stands for its files; an overlong name is skipped.
    fs::create_directory(dir / "SUB");
    put("SUB/IN.SD", fixtures::sample_design(1, 9));
    EXPECT_EQ(run("L1.SD l2.sd " + std::string(90, 'Z') + " SUB"), 3) << out;
    EXPECT_NE(out.find("no conversion necessary"), std::string::npos);
    EXPECT_NE(out.find("\n" + std::string(40, 'Z') + "... : name too long."), std::string::npos) << out;
    EXPECT_NE(out.find("\u263C SUB\\IN.SD\n  - type 1"), std::string::npos) << out;
    EXPECT_TRUE(has("SUB/IN.OSD") && has("SUB/IN.DIC"));
}

// A design without an extension in a directory whose name has a dot: the
// backup, the dictionary file and the name stored in the design all take
// the design file's own name.
TEST_F(E2E, ADotInTheDirectoryIsNotTheDesignsExtension) {
    fs::create_directory(dir / "V1.0");
    put("V1.0/DEMO", fixtures::sample_design(1, 9));
    EXPECT_EQ(run("'V1.0\\DEMO'"), 1) << out;
    EXPECT_NE(out.find("  - writing data dictionary file 'V1.0\\DEMO.DIC'"), std::string::npos) << out;
    EXPECT_EQ(get("V1.0/DEMO.OSD"), fixtures::sample_design(1, 9));
    EXPECT_EQ(get("V1.0/DEMO.DIC").substr(0, 5), "QVDC\x1A");
    EXPECT_FALSE(has("V1.0/V1.DIC"));
    EXPECT_EQ(get("V1.0/DEMO").substr(0, 7), std::string("\x7C\x77" "DEMO", 6) + '\0');
}

TEST_F(E2E, WaitingMessagesDoNotStopAnUnattendedBatch) {
    using namespace fixtures;
    Box root;
    root.height = 25, root.width = 80;
    root.vars = {Var{"NOWHERE.DBF", "V"}};
    put("A.SD", legacy_file(4, {}, root, {}));  // its table is not defined: a message and a key
    // Many boxes in a small machine: "Not enough system memory" stops the boxes.
    std::vector<Box> boxes(40);
    for (Box& b : boxes) {
        b.height = 25, b.width = 80;
        b.text.rows.assign(25, Cells(80, 0x0741));  // 4000 bytes of rows each
    }
    put("B.SD", legacy_file(4, {}, Box{0, 0, 25, 80}, boxes));
    put("C.SD", sample_design(2, 1));
    EXPECT_EQ(run("'?.SD'", "PC_MEMORY=100"), 3) << out;
    EXPECT_NE(out.find("\nAUUGH!!: can't find v->dad 'NOWHERE' as LTAB"), std::string::npos) << out;
    EXPECT_NE(out.find("\n  - Not enough system memory to create any more boxes"), std::string::npos) << out;
    EXPECT_TRUE(has("A.OSD") && has("B.OSD") && has("C.OSD") && has("C.DIC")) << out;
}

// A pattern whose matches memory cannot hold a single name of is no
// pattern matching nothing: the run says the list was cut, for designs
// and for JSON files alike.
TEST_F(E2E, AScanThatMemoryCutShortIsNoPatternWithoutMatches) {
    for (int i = 0; i < 300; ++i) {
        put("S" + std::to_string(i) + ".SD", "x");
        put("J" + std::to_string(i) + ".JSN", "[]");
    }
    for (const char* args : {"'*.SD'", "--from-json '*.JSN'"}) {
        run(args, "PC_MEMORY=14");
        EXPECT_NE(out.find("more files match than memory holds"), std::string::npos) << args << "\n" << out;
        EXPECT_EQ(out.find("no files match"), std::string::npos) << args << "\n" << out;
    }
}

// Two host files whose names differ only in case: converting one must not
// write the other over (the new design would land on the twin's name).
TEST_F(E2E, CaseTwinsAreRefusedAndBothStayAsTheyWere) {
    const std::string lower = fixtures::sample_design(4, 1), upper = fixtures::sample_design(3, 2);
    for (const char* arg : {"A.SD", "a.sd", "'*.SD'"}) {
        put("a.sd", lower);
        put("A.SD", upper);
        EXPECT_EQ(run(arg), 1) << arg << "\n" << out;
        EXPECT_NE(out.find("is shared by the host files 'A.SD' and 'a.sd', which differ only in case"),
                  std::string::npos)
            << arg << "\n" << out;
        EXPECT_EQ(get("a.sd"), lower) << arg;
        EXPECT_EQ(get("A.SD"), upper) << arg;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2) << arg;
    }
}

// The names a conversion makes keep the style of the host file's own name,
// whether it was given as it is, in upper case or found by a wildcard
// through its alias; and a name that could not be made refuses the
// conversion before anything is renamed.
TEST_F(E2E, DerivedNamesKeepTheStyleOfTheHostName) {
    const std::string design = fixtures::sample_design(4, 1);  // uses a table: a .DIC is written
    struct Case {
        const char* host;
        const char* arg;
        const char* osd;
        const char* dic;
    } cases[] = {
        {"low00.sd", "low00.sd", "low00.osd", "low00.dic"},
        {"low00.sd", "LOW00.SD", "low00.osd", "low00.dic"},
        {"my design.sd", "'my design.sd'", "my design.osd", "my design.dic"},
        {"my design.sd", "'*.SD'", "my design.osd", "my design.dic"},
        {"longdesignname.sd", "longdesignname.sd", "longdesignname.osd", "longdesignname.dic"},
        {"caf\xc3\xa9.sd", "'CAF_~1.SD'", "caf\xc3\xa9.osd", "caf\xc3\xa9.dic"},
        {"Mixed.SD", "mixed.sd", "Mixed.OSD", "Mixed.DIC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " as " + c.arg);
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        put(c.host, design);
        EXPECT_EQ(run(c.arg), 1) << out;
        EXPECT_TRUE(get(c.osd) == design) << out;
        EXPECT_EQ(get(c.host).substr(0, 2), "\x7C\x77");
        EXPECT_EQ(get(c.dic).substr(0, 5), "QVDC\x1A");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3) << out;
    }

    // 79 characters hold the design's path but not its dictionary's.
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    const std::string longest = std::string(76, 'n') + ".sd";
    put(longest, design);
    EXPECT_EQ(run(longest), 1) << out;
    EXPECT_NE(out.find("!can't convert " + longest + ": the path of its dictionary " + std::string(76, 'n') +
                       ".dic would be longer than 79 characters -- the file is left as it was"),
              std::string::npos)
        << out;
    EXPECT_TRUE(get(longest) == design);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

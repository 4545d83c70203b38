// The minimal function set: pass 1's list and pass 2's library, in process
// and end to end with the built program.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "qvflow_fixture.h"

namespace {

using qvtest::crlf;
using qvtest::QvFixture;

using qvtest::lines;

// A template calling A (which calls B and loads T2, whose own code calls
// C), a name defined nowhere and a function of its own; B and C call each
// other and B itself; C is written in template text; L3 defines A again.
struct Set {
    const char* name;
    std::string text;
};
// Unused is never called, and DUP is called only by the second A in L3. Neither may turn up in a
// list or a library.
const Set sample_set[] = {
    {"T.TEM", lines({"<<qvcode>>", "x = A()", "Missing()", "Do Local", "Function Local", "Return",
                     "<<endqvcode>>"})},
    {"L1.TLB", lines({"<<qvcode>>", "Function A", "B()", "If x", "   z = 1", "Endif",
                      "LOAD_TEM(\"T2\")", "Return", "Function Unused", "Return", "<<endqvcode>>"})},
    {"L2.TLB", lines({"<<qvcode>>", "Function B", "B()", "C()", "Return", "<<endqvcode>>",
                      "<<Function C>>", "text {B()}", "<<Return>>"})},
    {"L3.TLB", lines({"<<qvcode>>", "Function A", "DUP()", "Return", "<<endqvcode>>"})},
    {"T2.TEM", lines({"<<qvcode>>", "C()", "<<endqvcode>>"})},
};

// Names stand in the order they are reached: first the calls in T.TEM itself, then B from A, then
// C. Missing stays in the list although it has no source. Local is left out because the template
// defines it.
const std::string pass1_list = crlf(
    "\nNo source found for Missing\nMinimal function set for template, T.TEM\nA\nMissing\nB\nC");
// Local comes where the template calls it, after Missing and before the names found through A.
const std::string pass1_list_mo = crlf(
    "\nNo source found for Missing\nMinimal function set for template, T.TEM\nA\nMissing\nLocal"
    "\nB\nC");
// A is the version from L1, the first one read, and Missing leaves no trace. C is written in
// template text, so the code section is closed before it and opened again after it.
const std::string pass2_lib = crlf(
    "<<Title Minimal function set library for T.TEM>>\n<<qvcode>>"
    "\n* Warning!  This library can only be loaded by the T.TEM template."
    "\n\n************************** A **************************"
    "\nFunction A\nB()\nIf x\n   z = 1\nEndif\nLOAD_TEM(\"T2\")\nReturn"
    "\n\n************************** B **************************"
    "\nFunction B\nB()\nC()\nReturn"
    "\n<<endqvcode>>\n\n************************** C **************************"
    "\n<<Function C>>\ntext {B()}\n<<Return>>\n<<qvcode>>"
    "\n\n<<endqvcode>>\n");

struct MinimalFixture : QvFixture {
    void write_set() {
        for (const auto& f : sample_set) h.write_file(f.name, f.text);
    }
};

TEST_F(MinimalFixture, PassOneListsTheReachedFunctions) {
    write_set();
    // T2 is not among the arguments. It is reached only through the LOAD_TEM call in A.
    EXPECT_EQ(qv({"T", "L1", "L2", "L3", "/M1", "/OMIN.LST"}), 0);
    EXPECT_EQ(h.read_file("MIN.LST"), pass1_list);
    EXPECT_TRUE(shown("Doubly-defined function:A  at line 2"));
    // Pass 1 reports the second A without these words, which belong to the message of pass 2.
    EXPECT_FALSE(shown("this version ignored"));

    // Writes to the same file name, so the longer list also has to replace the first one
    // completely.
    EXPECT_EQ(qv({"T", "L1", "L2", "L3", "/MO", "/OMIN.LST"}), 0);
    EXPECT_EQ(h.read_file("MIN.LST"), pass1_list_mo);
}

TEST_F(MinimalFixture, PassTwoCopiesExactlyTheListedFunctions) {
    write_set();
    // The list comes from the constant and not from a run of pass 1, so a failure here points to
    // pass 2.
    h.write_file("MIN.LST", pass1_list);
    EXPECT_EQ(qv({"T", "L1", "L2", "L3", "/M2MIN.LST", "/OMIN.TLB"}), 0);
    EXPECT_EQ(h.read_file("MIN.TLB"), pass2_lib);
    EXPECT_TRUE(shown("Doubly-defined function:A, this version ignored.  at line 2"));
}

TEST_F(MinimalFixture, PassTwoTitleComesFirstWhenALibraryLeads) {
    write_set();
    // B calls C, yet C is missing from the expected library. Pass 2 copies what the list names and
    // does not follow calls.
    h.write_file("MIN.LST", "Minimal function set for template, T.TEM\r\nB");
    EXPECT_EQ(qv({"L2", "T", "/M2MIN.LST", "/OMIN.TLB"}), 0);
    EXPECT_EQ(h.read_file("MIN.TLB"),
              crlf("<<Title Minimal function set library for T.TEM>>\n<<qvcode>>"
                   "\n* Warning!  This library can only be loaded by the T.TEM template."
                   "\n\n************************** B **************************"
                   "\nFunction B\nB()\nC()\nReturn\n\n<<endqvcode>>\n"));
}

TEST_F(MinimalFixture, ListFileWithoutNames) {
    write_set();
    // The last line holds only blanks and must not count as a name. The run then ends before an
    // output file is made.
    h.write_file("EMPTY.LST", "\r\nMinimal function set for template, T.TEM\r\n  \r\n");
    EXPECT_EQ(qv({"T", "/M2EMPTY.LST", "/OMIN.TLB"}), 0);
    EXPECT_TRUE(shown("No required function names found"));
    EXPECT_FALSE(h.exists("MIN.TLB"));
}

// ---- End to end: the built program, headless, in a scratch directory -------

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(QvflowProgram, TwoPassesEndToEnd) {
    // Has to be a writable array, because mkdtemp puts the real name in place of the X's. The path
    // is built from it only afterwards.
    char tmpl[] = "/tmp/qvflow-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    std::filesystem::path dir(tmpl);
    // Host names in lower case: the upper-cased command-line words and the
    // template's LOAD_TEM still find them.
    for (const auto& f : sample_set) {
        std::string lower = f.name;
        // tolower is undefined for negative values other than EOF, hence the step through unsigned
        // char.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::ofstream(dir / lower, std::ios::binary) << f.text;
    }
    std::string run = "cd '" + dir.string() + "' && PC_HEADLESS=1 '" TEST_BIN_DIR "/QVflow' ";
    ASSERT_EQ(std::system((run + "t l1 l2 l3 /m1 /omin.lst </dev/null >pass1.out 2>&1").c_str()), 0);
    // The name was typed in lower case, but the file is created on the host in upper case.
    EXPECT_EQ(slurp(dir / "MIN.LST"), pass1_list);
    // Reads the list that the first run left in the directory, so the two passes are tied together
    // here through the disk alone.
    ASSERT_EQ(std::system((run + "t l1 l2 l3 /m2min.lst /omin.tlb </dev/null >pass2.out 2>&1").c_str()), 0);
    EXPECT_EQ(slurp(dir / "MIN.TLB"), pass2_lib);
    std::string screen = slurp(dir / "pass2.out");
    // T2.TEM was named in neither command, so its analysis shows that LOAD_TEM was followed to the
    // lower-case host file.
    EXPECT_NE(screen.find("Analyzing file T2.TEM"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Doubly-defined function:A, this version ignored."), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace

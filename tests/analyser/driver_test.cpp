// Command line, options, file list, help screens and the console.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "analyser/analysis/console.h"
#include "analyser/analysis/minimal.h"
#include "analyser/analysis/names.h"
#include "analyser/analysis/state.h"
#include "qvflow_fixture.h"

namespace {

using qvtest::QvFixture;

// ---- Option words -----------------------------------------------------------

struct OptionCase {
    const char* word;
    const char* expect;  // "LNVXASC indent" after the word, on/off as 1/0
};

// Reads the option globals as they stand, so a case must reset them first. "1100111 3" means V and
// X off, the other five on, and an indentation of 3.
std::string option_state() {
    std::string s;
    for (bool b : {qv::opt_L, qv::opt_N, qv::opt_V, qv::opt_X, qv::opt_A, qv::opt_S, qv::opt_C})
        s += b ? '1' : '0';
    return s + " " + std::to_string(qv::indent);
}

TEST_F(QvFixture, OptionWordsSetTheirOptions) {
    // The expected text covers the options a word does not name too, so a change to one of those
    // also fails. In "+L-N/V" the plus sets L, the minus clears N and the slash sets V again,
    // which gives 1011111 with the indentation still 3.
    const OptionCase cases[] = {
        {"/LN-VX", "1100111 3"},  // sign holds until the next sign
        {"-L", "0111111 3"},
        {"-lnvxasc", "0000000 3"},  // letters in any case
        {"+L-N/V", "1011111 3"},
        {"/I4L", "1111111 4"},
        {"/I9", "1111111 9"},
        {"-I", "1111111 0"},
        {"-IL", "0111111 0"},  // -I takes no digit, the sign goes on
    };
    for (const auto& c : cases) {
        qv::reset_qvflow();
        // The word is put in upper case before do_option gets it, as "-lnvxasc" needs. The -1 says
        // that do_option returned and did not end the program.
        EXPECT_EQ(h.run([&] { qv::do_option(qv::upper(c.word)); }), -1) << c.word;
        EXPECT_EQ(option_state(), c.expect) << c.word;
    }
}

TEST_F(QvFixture, ValueOptions) {
    qv::reset_qvflow();
    h.run([] {
        // A bare drive gets a separator, a directory without one at its end gets it too, and the
        // extension gets its dot. /E also turns on reindentation and the output.
        qv::do_option("/TD:");
        qv::do_option("/BC:\\QV");
        qv::do_option("/EBAK");
    });
    EXPECT_EQ(qv::tem_dir, "D:\\");
    EXPECT_EQ(qv::tlb_dir, "C:\\QV\\");
    EXPECT_EQ(qv::reindent_ext, ".BAK");
    EXPECT_TRUE(qv::reindent);
    EXPECT_TRUE(qv::out_on);

    qv::reset_qvflow();
    h.run([] {
        // With nothing after it, /T leaves just the added separator, which is the root directory.
        qv::do_option("/T");
        qv::do_option("/BC:/QV/");  // already ends in a separator: kept as it is
        qv::do_option("/OX.LST");
        qv::do_option("/M1");
    });
    EXPECT_EQ(qv::tem_dir, "\\");
    EXPECT_EQ(qv::tlb_dir, "C:/QV/");
    EXPECT_EQ(qv::out_name, "X.LST");
    EXPECT_TRUE(qv::pass1);
    EXPECT_TRUE(qv::omit_tem_funcs);

    // These two words differ only in a digit zero and a letter O. Both turn on pass 1, but only
    // the one with the digit sets omit_tem_funcs, as /M1 does above.
    for (const char* w : {"/M0", "/MO"}) {
        qv::reset_qvflow();
        h.run([w] { qv::do_option(w); });
        EXPECT_TRUE(qv::pass1);
        EXPECT_EQ(qv::omit_tem_funcs, w[2] == '0') << w;
    }
}

// ---- Command-line errors ----------------------------------------------------------

struct ErrorCase {
    std::vector<std::string> args;
    const char* message;
    // The exit code expected from the run; most cases leave it at 0 although the run was refused.
    int status = 0;  // 1: an output file could not be made
};

TEST_F(QvFixture, CommandLineErrorsEndTheRun) {
    h.write_file("A.TEM", "x\r\n");
    // A.TEM is the one file there is, so a case that names anything else relies on its absence.
    // The clash of /O and /E is tried in both orders, because the options are read one after
    // another and either may come second.
    const ErrorCase cases[] = {
        {{"/L"}, "Nothing to do "},
        {{"MISSING", "NOFILE.TLB"}, "Nothing to do "},
        {{"A", "FROM"}, "No list file "},
        {{"FROM", "NOLIST.LST"}, "Cannot open list file NOLIST.LST"},
        {{"/I", "A"}, "Bad indentation"},
        {{"/I1", "A"}, "Bad indentation"},
        {{"/E.ABCD", "A"}, "Bad file extension"},
        {{"/OX.LST", "/E.NEW", "A"}, "ERROR.  You cannot have both reindentation and file listings"},
        {{"/E.NEW", "/OX.LST", "A"}, "ERROR.  You cannot have both reindentation and file listings"},
        {{"A", "/ONODIR\\X.LST"}, "Cannot create NODIR\\X.LST", 1},
        {{"A", "/M2"}, "No name supplied for minimal function list file."},
        {{"A", "/M2NOLIST"}, "Cannot open minimal function list file NOLIST"},
        {{"A", "/E.TEM"}, "Bad file extension .TEM: a reindented copy would replace the file"},
        {{"A", "/M1", "/M2A.TEM"}, "A.TEM is not a minimal function list"},
        {{"A", "/Oa.tem"}, "Cannot create A.TEM: A.TEM is the same file as A.TEM, which this run reads", 1},
    };
    for (const auto& c : cases) {
        // Neighbouring cases expect the same message, such as the two for "Bad indentation".
        // Without this the first one's output could pass for the second's.
        h.clear_output();
        EXPECT_EQ(qv(c.args), c.status) << c.message;
        EXPECT_TRUE(shown(c.message)) << c.message << "\n" << h.output();
        EXPECT_FALSE(shown("Analyzing file")) << c.message;
    }
    // A refused run must leave nothing behind: no reindented copy, no listing, and A.TEM with its
    // bytes unchanged even where /E.TEM or /Oa.tem pointed the output at it.
    EXPECT_FALSE(h.exists("A.NEW"));
    EXPECT_FALSE(h.exists("X.LST"));
    EXPECT_EQ(h.read_file("A.TEM"), "x\r\n");
}

TEST_F(QvFixture, PassTwoWithoutOutputFileEndsAfterReadingTheList) {
    h.write_file("A.TEM", "x\r\n");
    // The list begins with an empty line and its last line has no line end. The count of 1 below
    // shows that the empty line and the heading are not taken as functions and that FOO is not
    // lost.
    h.write_file("MIN.LST", "\r\nMinimal function set for template, A.TEM\r\nFOO");
    EXPECT_EQ(qv({"A", "/M2MIN.LST"}), 0);
    EXPECT_TRUE(shown("No output library file specified for Pass2"));
    EXPECT_EQ(qv::req_count(), 1);
    EXPECT_FALSE(shown("Analyzing file"));
}

TEST_F(QvFixture, BothPassesAtOnceAreRefused) {
    h.write_file("A.TEM", "x\r\n");
    h.write_file("MIN.LST", "Minimal function set for template, A.TEM\r\nFOO");
    EXPECT_EQ(qv({"A", "/M1", "/M2MIN.LST", "/OLIB.TLB"}), 0);
    EXPECT_TRUE(shown("You cannot have both pass 1 and pass 2"));
    // The library is named by /O, so its absence shows that the refusal comes before the output
    // file is made.
    EXPECT_FALSE(h.exists("LIB.TLB"));
}

TEST_F(QvFixture, StrangeOptionLeadsToTheHelp) {
    h.write_file("A.TEM", "x\r\n");
    // -I3 is strange because -I takes no digit, which leaves the 3 to be read as an option of its
    // own.
    for (const char* w : {"/Q", "-I3", "/M3"}) {
        h.clear_output();
        // The x answers the prompt after the message, and Esc then leaves the help at its first
        // screen.
        h.keys("x\x1b");
        EXPECT_EQ(qv({"A", w}), 0);
        EXPECT_TRUE(shown("Strange option on command line.  Any key for help.")) << w;
        EXPECT_TRUE(shown("Methods of calling QVflow.")) << w;
        EXPECT_FALSE(shown("Analyzing file")) << w;
    }
}

// ---- Help screens -------------------------------------------------------------------

TEST_F(QvFixture, HelpScreensOneAfterTheOther) {
    // Three screens have two waits between them, so two keys bring up the last one. The check for
    // pending keys at the end shows that both were taken.
    h.keys("xx");
    EXPECT_EQ(qv({}), 0);
    EXPECT_TRUE(shown("For help type QVflow with no parameters."));
    EXPECT_TRUE(shown("3.      QVflow <wildcard filespec1> <wildcard filespec2> .../<options>"));
    EXPECT_TRUE(shown("+I3     Indentation (2 to 9)"));
    EXPECT_TRUE(shown("-M2<lstfile> Create minimal set of functions, pass 2. (Output set by O option)"));
    EXPECT_TRUE(shown("The M0, M1, and M2 options override all other output options."));
    EXPECT_EQ(pc::keys_pending(), 0u);
}

TEST_F(QvFixture, EscEndsTheHelpAtEitherKey) {
    h.keys("\x1b");
    EXPECT_EQ(qv({}), 0);
    EXPECT_TRUE(shown("Any key for explanation of options:"));
    EXPECT_FALSE(shown("Options and defaults are:"));

    h.clear_output();
    // The x passes the first wait and Esc ends the help at the second, so the options are shown
    // but the screen after them is not.
    h.keys("x\x1b");
    EXPECT_EQ(qv({}), 0);
    EXPECT_TRUE(shown("Options and defaults are:"));
    EXPECT_FALSE(shown("M1 and M2 options.  Creating"));
}

// ---- Files, lists and patterns ------------------------------------------------

std::vector<std::string> listed() { return qv::file_list; }

TEST_F(QvFixture, NamesFoundUnderTheDefaultDirectories) {
    h.write_file("TEMS/MYTEM.TEM", "");
    h.write_file("LIBS/MYTEM.TLB", "");
    h.write_file("LIBS/mylib.tlb", "");  // lower-case host name
    h.write_file("LIBS/ONLY.TLB", "");
    qv::reset_qvflow();
    h.run([] {
        // "mytem" exists both as a template and as a library, and the template wins. "ONLY" has no
        // template and falls to the library directory, MISSING adds nothing, and "mytem.tem" leads
        // to a path already listed, so it is not added again.
        qv::scan_args({"/TTEMS", "/BLIBS/", "mytem", "MyLib", "ONLY", "MISSING", "mytem.tem"});
    });
    EXPECT_EQ(listed(), (std::vector<std::string>{"TEMS\\MYTEM.TEM", "LIBS/MYLIB.TLB",
                                                  "LIBS/ONLY.TLB"}));
    EXPECT_EQ(qv::file_count, 3);
}

TEST_F(QvFixture, ListFileTakesFirstWordsOfLinesThatDoNotBeginWithABlank) {
    h.write_file("A.TEM", "");
    h.write_file("B.TEM", "");
    h.write_file("C.TLB", "");
    // The indented B.TEM is passed over, a tab ends a word as a blank does, and a bare line feed
    // ends a line. The second A.TEM is a repeat. Byte 1Ah ends the text, so the B.TEM after it is
    // not read. The literal is split there because the B would otherwise be taken as another hex
    // digit of the escape.
    h.write_file("files.lst", "a.tem and other words\r\n\r\n  B.TEM\r\nc.tlb\tx\nA.TEM\n-L\x1a" "B.TEM\n");
    qv::reset_qvflow();
    h.run([] { qv::scan_args({"from", "FILES.LST"}); });
    EXPECT_EQ(listed(), (std::vector<std::string>{"A.TEM", "C.TLB"}));
    EXPECT_FALSE(qv::opt_L);  // option words in a list file count
}

TEST_F(QvFixture, WildcardsWithAndWithoutDefaultDirectory) {
    h.write_file("X1.TEM", "");
    h.write_file("x2.tem", "");
    h.write_file("X3.TLB", "");
    h.write_file("SUB/Y1.TLB", "");
    h.write_file("SUB/Y2.TLB", "");
    qv::reset_qvflow();
    h.run([] { qv::scan_args({"X*", "sub/*.tlb", "X1.TEM"}); });
    // A pattern without a dot is taken as a template pattern of any
    // extension; with no default directory it is searched in the current
    // directory (the harness's root).
    std::vector<std::string> got = listed();
    std::vector<std::string> want{"C:\\X1.TEM", "C:\\X2.TEM", "C:\\X3.TLB", "C:SUB/Y1.TLB",
                                  "C:SUB/Y2.TLB", "X1.TEM"};
    // Only the matches within one pattern are sorted, as their order is the directory's. The
    // groups stay in the order of the arguments, which the comparison still checks. X1.TEM at the
    // end names the same file as C:\X1.TEM but is spelled differently, and keeps its own entry.
    std::sort(got.begin(), got.begin() + 3);
    std::sort(got.begin() + 3, got.begin() + 5);
    EXPECT_EQ(got, want);

    qv::reset_qvflow();
    // With a default library directory, *.TLB is searched there and not in the current directory,
    // so X3.TLB is not listed. A pattern without matches adds nothing.
    h.run([] { qv::scan_args({"/BSUB", "*.TLB", "NONE*.TEM"}); });
    got = listed();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"C:SUB\\Y1.TLB", "C:SUB\\Y2.TLB"}));
}

TEST_F(QvFixture, WildcardTakesEveryMatch) {
    // The files F0.TLB to F129.TLB must all reach the list, so no smaller bound on the matches may
    // cut it.
    for (int i = 0; i < 130; ++i) h.write_file("F" + std::to_string(i) + ".TLB", "");
    qv::reset_qvflow();
    h.run([] { qv::scan_args({"*.TLB"}); });
    EXPECT_EQ(qv::file_count, 130);
}

TEST_F(QvFixture, PathHelpersTakeBothSeparators) {
    EXPECT_EQ(qv::base_name("C:\\QV\\X.TEM"), "X.TEM");
    EXPECT_EQ(qv::base_name("qv/sub/x.tem"), "x.tem");
    EXPECT_EQ(qv::base_name("C:X.TEM"), "X.TEM");
    EXPECT_EQ(qv::base_name("X.TEM"), "X.TEM");
    // A dot before the last separator belongs to a directory and is no extension, so nothing is
    // cut here.
    EXPECT_EQ(qv::cut_ext("DIR.OLD/FILE"), "DIR.OLD/FILE");
    EXPECT_EQ(qv::cut_ext("DIR.OLD\\FILE.TEM"), "DIR.OLD\\FILE");
    EXPECT_EQ(qv::add_slash(""), "\\");
    EXPECT_EQ(qv::add_slash("C:\\"), "C:\\");
    EXPECT_EQ(qv::add_slash("D:"), "D:\\");
    qv::reset_options();
    qv::tem_dir = "T\\";
    qv::tlb_dir = "L/";
    // The second argument picks the directory and extension, 0 for a template and 1 for a library.
    // The directory is added only to a name without a path or drive, the extension only to one
    // that has none, so "X/A" keeps its directory and gains .TLB.
    EXPECT_EQ(qv::default_path("A", 0), "T\\A.TEM");
    EXPECT_EQ(qv::default_path("A", 1), "L/A.TLB");
    EXPECT_EQ(qv::default_path("X/A", 1), "X/A.TLB");
    EXPECT_EQ(qv::default_path("A.B", 0), "T\\A.B");
    EXPECT_EQ(qv::default_path("D:A", 0), "D:A.TEM");
}

// ---- Console ----------------------------------------------------------------------

TEST(QvConsole, SizeFromBiosAndStartAttributeUnderTheCursor) {
    pc::Config cfg;
    cfg.rows = 43;
    pc::testing::Harness h(cfg);
    pc::set_cursor(5, 3);
    // The cell under the cursor, at byte (5 * 80 + 3) * 2 = 806 of the screen, holds a blank with
    // attribute 1Eh. con_init is to take that attribute for its output.
    pc::pokew(0xB800, static_cast<std::uint16_t>((5 * 80 + 3) * 2), 0x1E20);
    h.run([] {
        qv::con_init();
        // From column 3, a and b fill columns 3 and 4, the tab moves to column 8 for the c, and
        // the carriage return puts Z in column 0 of the same row, leaving the cursor in column 1.
        qv::tty("ab\tc\rZ");
    });
    EXPECT_EQ(qv::con_rows(), 43);
    EXPECT_EQ(qv::con_cols(), 80);
    EXPECT_EQ(qv::con_start_attr(), 0x1E);
    EXPECT_EQ(h.ch(5, 0), 'Z');
    EXPECT_EQ(h.ch(5, 3), 'a');
    EXPECT_EQ(h.at(5, 3), 0x1E);
    EXPECT_EQ(h.ch(5, 8), 'c');
    EXPECT_EQ(qv::con_col(), 1);
}

TEST(QvConsole, MonochromeAdapterIs25By80) {
    pc::Config mono;
    mono.adapter = pc::Adapter::mono;
    // The 43 rows asked for here must not show in con_rows, which is 25 on this adapter.
    mono.rows = 43;
    pc::testing::Harness m(mono);
    m.run([] { qv::con_init(); });
    EXPECT_EQ(qv::con_rows(), 25);
    EXPECT_EQ(qv::con_start_attr(), 0x07);  // an empty cell reads as 07h
}

TEST_F(QvFixture, LineFeedAtTheBottomScrollsAndCtrlCEndsAWait) {
    h.run([] {
        qv::con_init();
        // Row 24 is the last one, so the line feed has no row to go to and "last" moves up to row
        // 23.
        qv::con_goto(24, 0);
        qv::tty("last\nnew");
    });
    EXPECT_EQ(h.row(23), "last");
    EXPECT_EQ(h.row(24), "new");

    h.clear_output();
    h.keys("\x03");
    // Code 0 and not -1 shows that key_wait did not return: Ctrl-C ended the program, after ^C was
    // written on the row below the text.
    EXPECT_EQ(h.run([] {
                  qv::con_init();
                  qv::con_goto(3, 0);
                  qv::tty("waiting");
                  qv::key_wait();
              }),
              0);
    EXPECT_EQ(h.row(3), "waiting");
    EXPECT_EQ(h.row(4), "^C");
}

TEST_F(QvFixture, ExtendedKeysAndPolling) {
    h.ext(pc::scan::f1);
    h.keys("k");
    h.run([] { qv::con_init(); });
    // An extended key comes back as 128 plus its scan code, which keeps it apart from plain ASCII
    // characters. Polling takes the key it finds, so the second poll has none left and gives -1.
    EXPECT_EQ(qv::key_wait(), 128 + pc::scan::f1);
    EXPECT_EQ(qv::key_poll(), 'k');
    EXPECT_EQ(qv::key_poll(), -1);
}

TEST_F(QvFixture, CommonExitBlanksTheRowsBelowTheCursor) {
    h.run([] {
        qv::con_init();
        qv::con_goto(10, 0);
        qv::tty("below");
        qv::con_goto(24, 0);
        qv::tty("bottom");
        // The cursor goes back up to row 2 last, so that the text on rows 10 and 24 lies below it
        // when common_exit runs. Screen and cursor carry over from this run to the next.
        qv::con_goto(2, 0);
        qv::tty("here");
    });
    EXPECT_EQ(h.run([] { qv::common_exit(); }), 0);
    EXPECT_EQ(h.row(2), "here");
    EXPECT_EQ(h.row(10), "");
    EXPECT_EQ(h.row(24), "");

    // On the last row the screen first moves up one line.
    h.run([] {
        qv::con_init();
        qv::con_goto(24, 0);
        qv::tty("on the last row");
    });
    // Moving up first keeps the text: it ends on row 23 and leaves row 24 blank.
    EXPECT_EQ(h.run([] { qv::common_exit(); }), 0);
    EXPECT_EQ(h.row(23), "on the last row");
    EXPECT_EQ(h.row(24), "");
}

// Started in a host directory deeper than DOS's 63 characters, a wildcard
// still finds its matches in the current directory, never in the root.
TEST(QvflowProgram, WildcardInADirectoryTooDeepForDos) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time apart, and the two names of 40 characters
    // alone pass the limit of 63.
    fs::path dir = fs::temp_directory_path() / ("qvflow-deep-" + std::to_string(::getpid())) /
                   std::string(40, 'a') / std::string(40, 'b');
    fs::create_directories(dir);
    std::ofstream(dir / "items.tem", std::ios::binary) << "x = 1\r\n";
    // The pattern is quoted so that the program gets it unexpanded and does the search itself.
    // Input comes from /dev/null and both output streams go to out.txt, which is read back below.
    std::string run = "cd '" + dir.string() + "' && PC_HEADLESS=1 '" TEST_BIN_DIR
                      "/QVflow' 'ITEM*' </dev/null >out.txt 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0);
    std::ifstream in(dir / "out.txt", std::ios::binary);
    std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // C: without a backslash means the current directory of the drive; a search in the root would
    // give C:\ITEMS.TEM.
    EXPECT_NE(out.find("Analyzing file C:ITEMS.TEM"), std::string::npos) << out;
    EXPECT_EQ(out.find("Cannot open"), std::string::npos) << out;
    // Two levels up from the inner directory is the one named after the process, so the whole tree
    // goes.
    fs::remove_all(dir.parent_path().parent_path());
}

}  // namespace

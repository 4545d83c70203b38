// Answers by name: the command line and answers files, and every question
// answered, refused or left without an answer, run in the harness.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/answers.h"
#include "installer/script.h"
#include "pc/dos.h"
#include "pc/testing/harness.h"

namespace {

using pc::testing::Harness;

// Tests answers at two levels: `parse()` hands a word list straight to `install::parse_options`
// and keeps its verdict, error and options, while `run()` puts a script and keys into a `Harness`
// and drives `install::start_install` to its exit status. The option tests compare stored values
// and error texts. The whole-run tests look instead at the status, the screen, the output and
// whether OUT.CFG was written, since a stop shows as lines that never reached that file.
bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

struct parsed {
    bool ok;
    std::string error;
    install::run_options opts;
};

// Takes the words without the program name and puts "install" in front as argv[0]. `args` is a
// copy, so the insertion leaves the caller's list alone.
parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "install");
    // The pointers are collected only after the insertion, which may move the strings and leave
    // earlier `c_str()` results dangling. `argv` has no null at its end, so the count passed below
    // is the only bound.
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    parsed p;
    p.ok = install::parse_options(static_cast<int>(argv.size()), argv.data(), p.opts, p.error);
    return p;
}

TEST(AnswerOptions, CommandLine) {
    // Both spellings of a value are mixed here: the next word ("--answer", "qvdir=...") and the
    // part after '='. "--answer=Lang=4" is cut at its first '=' for the option, then "Lang=4" at
    // its own '=' for the name. The last "--log" stands after "--", so it is a word and needs no
    // value.
    auto p = parse({"b", "--answer", "qvdir=C:\\A B ", "--dry-run", "c:\\x", "--log=run.log",
                    "--answer=Lang=4", "-xyz", "--", "--log"});
    ASSERT_TRUE(p.ok) << p.error;
    // The DOS command line's words keep their places among the options; a
    // word that is no long option stays one of them, as does every word
    // after "--".
    EXPECT_EQ(p.opts.words, (std::vector<std::string>{"b", "c:\\x", "-xyz", "--log"}));
    // Names are stored in capitals whatever case they were given in; values keep their case and
    // their blanks, here the one at the end.
    EXPECT_EQ(p.opts.answers.at("QVDIR"), "C:\\A B ");  // taken as written
    EXPECT_EQ(p.opts.answers.at("LANG"), "4");
    // No option spells out `admin`: it is set here by the presence of options, and the plain
    // command line below leaves it false.
    EXPECT_TRUE(p.opts.dry_run && p.opts.admin && p.opts.answers_given);
    EXPECT_EQ(p.opts.log_path, "run.log");

    auto plain = parse({"a", "c:\\qv"});
    ASSERT_TRUE(plain.ok);
    EXPECT_FALSE(plain.opts.admin);
    EXPECT_EQ(plain.opts.words.size(), 2u);

    struct bad_case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each message is only a piece that the error must contain, so long texts such as the list of
    // names can be cut short. A word beginning with "--" is not taken as a value: "--log",
    // "--dry-run" complains of `--log`. An empty word is a value, but is refused with a message of
    // its own. MULTI and multi count as the same name.
    const std::vector<bad_case> cases = {
        {{"--answer", "FOO=1"}, "--answer FOO=1: unknown name \"FOO\" (the names are QVDIR"},
        {{"--answer", "QVDIR"}, "--answer QVDIR: no '=' (want NAME=VALUE)"},
        {{"--answer"}, "option '--answer' needs a value"},
        {{"--log", "--dry-run"}, "option '--log' needs a value"},
        {{"--xyz", "a"}, "unknown option '--xyz'"},
        {{"--dry-run=yes"}, "option '--dry-run' takes no value"},
        {{"--answer", "MULTI=y", "--answer", "multi=n"}, "MULTI is answered twice (first on the command line)"},
        {{"--answer", "QVDIR=C:\\\tX"}, "the answer QVDIR holds a control character"},
        {{"--answer", "QVDIR=" + std::string(2000, 'x')}, "longer than 1024 characters"},
        {{"--log", ""}, "--log needs a file name"},
        {{"--log", "a", "--log", "b"}, "--log given twice"},
        {{"--answers", "/nonexistent/answers"}, "/nonexistent/answers: cannot read: No such file"},
    };
    for (const auto& c : cases) {
        auto r = parse(c.args);
        EXPECT_FALSE(r.ok) << c.message;
        EXPECT_TRUE(contains(r.error, c.message)) << r.error;
    }
}

TEST(AnswerOptions, AnswersFile) {
    Harness h;
    // Covers the line forms in one file: comment, empty line, line of blanks only, CR LF ending,
    // blanks before and after a name, a value holding '=', an empty value, and a last line without
    // a newline.
    h.write_file("ok.txt",
                 "# answers for the office\n"
                 "\n"
                 "   \t\n"
                 "QVDIR=c:\\apps\\qv\r\n"
                 " lang = 4\n"
                 "NDX=A=B\n"
                 "create=\n"
                 "MULTI=n");
    auto p = parse({"--answers", h.path("ok.txt"), "--answer", "LANG=2"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.opts.answers.at("QVDIR"), "c:\\apps\\qv");
    EXPECT_EQ(p.opts.answers.at("LANG"), "2");  // the command line wins
    EXPECT_EQ(p.opts.answers.at("NDX"), "A=B");  // after the first '='
    EXPECT_EQ(p.opts.answers.at("CREATE"), "");
    EXPECT_EQ(p.opts.answers.at("MULTI"), "n");

    // A UTF-8 byte-order mark before the first line is no part of its name,
    // and the line numbers stay those an editor shows.
    h.write_file("bom.txt", "\xEF\xBB\xBF" "DR=A\nQVDIR=c:\\qv\n");
    p = parse({"--answers", h.path("bom.txt")});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.opts.answers.at("DR"), "A");
    EXPECT_EQ(p.opts.answers.at("QVDIR"), "c:\\qv");
    h.write_file("bom.txt", "\xEF\xBB\xBF# comment\nFOO=1\n");
    p = parse({"--answers", h.path("bom.txt")});
    // The error is cut at " (" to drop the list of known names, leaving path, line number and
    // cause to be compared exactly.
    EXPECT_EQ(p.error.substr(0, p.error.find(" (")), h.path("bom.txt") + ":2: unknown name \"FOO\"");

    struct bad_file {
        std::string bytes, message;
    };
    const std::string f = h.path("bad.txt");
    // The NUL case passes its length, 10, because a string built from the bare literal would end
    // at the NUL after "MULTI=y". The last case has 1100000 bytes against a limit of 1048576, and
    // its message names no line because the file is refused as a whole.
    const std::vector<bad_file> cases = {
        {"QVDIR=c:\\qv\nFOO=1\n", f + ":2: unknown name \"FOO\""},
        {"# x\njust words\n", f + ":2: no '=' (want NAME=VALUE)"},
        {std::string("MULTI=y\0n\n", 10), f + ":1: a NUL byte in the answer"},
        {"QVDIR=" + std::string(5000, 'd') + "\n", f + ":1: longer than 1024 characters"},
        {"QVDIR=a\nLANG=1\nqvdir=b\n", f + ":3: QVDIR is answered twice (first line 1)"},
        {"QVDIR=a\n\xEF\xBB\xBF" "DR=A\n", f + ":2: unknown name \"\xEF\xBB\xBF" "DR\""},  // a mark inside the file is kept
        {std::string(1100000, '#'), f + ": larger than 1 MiB"},
    };
    for (const auto& c : cases) {
        h.write_file("bad.txt", c.bytes);
        auto r = parse({"--answers", f});
        EXPECT_FALSE(r.ok) << c.message;
        // Compared from the first character, unlike the command line cases: an error in a file
        // must begin with the file's path.
        EXPECT_EQ(r.error.substr(0, c.message.size()), c.message);
        EXPECT_EQ(r.error.find('\n'), std::string::npos);  // one line
    }
    EXPECT_FALSE(parse({"--answers", h.dir()}).ok);  // a directory is unreadable
}

// ---- Whole runs in the harness -------------------------------------------------

struct outcome {
    // The status handed to `pc::dos_exit`, as `Harness::run` returns it.
    int code;
    std::string screen, output;
};

// Runs one whole installation: writes the script as INSTALL.CFG, queues the keys, then starts
// install with the given words. What a test needs on the disk beforehand, such as a QV directory,
// must be put into `h` before the call; files can be checked afterwards because the caller keeps
// `h`.
outcome run(Harness& h, const std::string& script, std::vector<std::string> args, const std::string& keys = "") {
    h.write_file("INSTALL.CFG", script);
    h.keys(keys);
    args.insert(args.begin(), "install");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    int code = h.run([&] { pc::dos_exit(install::start_install(static_cast<int>(argv.size()), argv.data(), [] {})); });
    return {code, h.screen(), h.output()};
}

// Asks for QVDIR, LANG, MULTI and NDX, pauses at the bare "?", then writes the values to OUT.CFG.
// The file lists NDX before MULTI, so its fields are not in the order of the questions. It is
// opened after the pause, so its existence proves that every question and the pause were passed.
const std::string ask_all =
    "\"Dir: \n?QVDIR\n\"Lang: \n?LANG\n\"Net: \n?MULTI\n\"Ndx: \n?NDX\n?\n"
    ">\\OUT.CFG\n{QVDIR}|{LANG}|{NDX}|{MULTI}|{DR}\n<\n";

TEST(Answers, EveryQuestionByName) {
    struct answer_case {
        const char* name;
        std::vector<std::string> args;
        std::string keys;
        int code;
        std::string cfg;      // OUT.CFG, or empty when the run stopped before it
        std::string message;  // on standard error
    };
    // The word "a" settles the drive; cases without it need DR. CREATE matters only when the
    // directory is missing, so c:\qv never asks for it. In "unanswered questions take keys", "3\r"
    // picks dBASE IV and "y\r" turns MULTI on, and no key is left for the pause, which goes on by
    // itself because answers were given.
    const std::vector<answer_case> cases = {
        {"all by name, a pause going on",
         {"a", "--answer", "QVDIR=  c:\\qv ", "--answer", "LANG=4", "--answer", "MULTI=yes", "--answer", "NDX=ndx"},
         "", 0, "C:\\QV\\|FoxPro|ndx|ON|A:\r\n", ""},
        {"language by its name, MULTI N",
         {"a", "--answer", "QVDIR=\\qv", "--answer", "LANG=clipper summer 87", "--answer", "MULTI=n",
          "--answer", "NDX="},
         "", 0, "C:\\QV\\|Clipper Summer 87||OFF|A:\r\n", ""},
        {"unanswered questions take keys",
         {"a", "--answer", "QVDIR=c:\\qv", "--answer", "NDX=X"}, "3\ry\r", 0, "C:\\QV\\|dBASE IV|X|ON|A:\r\n", ""},
        {"a new directory created on CREATE=Y",
         {"a", "--answer", "QVDIR=c:\\new", "--answer", "CREATE=y", "--answer", "LANG=1", "--answer", "MULTI=n",
          "--answer", "NDX=n"},
         "", 0, "C:\\NEW\\|Clipper 5.x|n|OFF|A:\r\n", ""},
        {"DR answers the drive question",
         {"--answer", "DR=b", "--answer", "QVDIR=c:\\qv", "--answer", "LANG=8", "--answer", "MULTI=Y",
          "--answer", "NDX=NDX"},
         "", 0, "C:\\QV\\|dBXL|NDX|ON|B:\r\n", ""},
        {"CREATE=N stops", {"a", "--answer", "QVDIR=c:\\new", "--answer", "CREATE=N"}, "", 3, "",
         "install: the answer QVDIR=c:\\new is refused: the directory does not exist and is not to be created"},
        {"a directory that cannot be created", {"a", "--answer", "QVDIR=c:\\no\\such", "--answer", "CREATE=Y"}, "",
         3, "", "install: the answer QVDIR=c:\\no\\such is refused: the directory cannot be created"},
        {"a directory longer than the field",
         {"a", "--answer", "QVDIR=c:\\" + std::string(80, 'd')}, "", 3, "",
         "install: the answer QVDIR=c:\\ddd"},
        {"CREATE neither Y nor N", {"a", "--answer", "QVDIR=c:\\new", "--answer", "CREATE=maybe"}, "", 3, "",
         "install: the answer CREATE=maybe is refused: CREATE takes Y or N"},
        {"no answer for CREATE", {"a", "--answer", "QVDIR=c:\\new"}, "", 3, "",
         "install: no answer for CREATE (directory C:\\NEW)"},
        {"LANG refused", {"a", "--answer", "QVDIR=c:\\qv", "--answer", "LANG=9"}, "", 3, "",
         "install: the answer LANG=9 is refused: LANG takes a digit from 1 to 8 or a language's name"},
        {"LANG not a name of the table", {"a", "--answer", "QVDIR=c:\\qv", "--answer", "LANG=dBASE"}, "", 3, "",
         "install: the answer LANG=dBASE is refused"},
        {"MULTI refused", {"a", "--answer", "QVDIR=c:\\qv", "--answer", "LANG=1", "--answer", "MULTI=T"}, "", 3, "",
         "install: the answer MULTI=T is refused: MULTI takes an answer beginning with Y or N"},
        {"NDX too long",
         {"a", "--answer", "QVDIR=c:\\qv", "--answer", "LANG=1", "--answer", "MULTI=Y", "--answer", "NDX=ABCD"},
         "", 3, "", "install: the answer NDX=ABCD is refused: NDX holds at most 3 characters"},
        {"DR refused", {"--answer", "DR=q"}, "", 3, "", "install: the answer DR=q is refused: DR takes a drive letter"},
        {"no answer and no keys", {"a", "--answer", "QVDIR=c:\\qv", "--answer", "LANG=1"}, "", 3, "",
         "install: no answer for MULTI"},
        {"no answer for the drive", {"--answer", "QVDIR=c:\\qv"}, "", 3, "", "install: no answer for DR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh machine for each case, so that no OUT.CFG or NEW directory from an earlier one
        // can satisfy or spoil the checks.
        Harness h;
        // Writing a file inside QV makes the directory, so that c:\qv exists and no create
        // question comes up.
        h.write_file("QV/x", "");
        auto r = run(h, ask_all, c.args, c.keys);
        EXPECT_EQ(r.code, c.code) << r.output;
        if (!c.cfg.empty())
            EXPECT_EQ(h.exists("OUT.CFG") ? h.read_file("OUT.CFG") : "(none)", c.cfg);
        else
            EXPECT_FALSE(h.exists("OUT.CFG"));
        if (!c.message.empty()) {
            EXPECT_TRUE(contains(r.output, c.message + "")) << r.output;
            // The message comes after the final screen, on a line of its own.
            EXPECT_TRUE(contains(r.output, "\n" + c.message)) << r.output;
        }
        // NEW may exist only in the case whose expected OUT.CFG names it. The cases that stop have
        // an empty `cfg`, so a refused or missing CREATE must leave no directory behind.
        EXPECT_EQ(h.exists("NEW"), c.cfg.find("NEW") != std::string::npos);
        // A refused answer ends the run; it must not fall back to asking again at the field.
        EXPECT_FALSE(contains(r.screen, "Please re-enter."));
    }
}

TEST(Answers, ShownAsTypedAndEndingsWithStatus) {
    // The screen of an answer by name is the screen of the same answer
    // typed (Ctrl-Home, the characters, Enter), cell for cell.
    const std::string script = "\"Dir: \n?QVDIR\n\"Net: \n?MULTI\n\"Ndx: \n?NDX\n";
    std::vector<std::uint16_t> typed_cells;
    {
        Harness h;
        h.write_file("QV/x", "");
        // The length 15 is given because the keys hold NUL bytes: 0 and 0x77 together are
        // Ctrl-Home. The literal is split after \x77 since the 'c' that follows would be read as
        // another hex digit. NDX gets no Ctrl-Home, only "ab" and Enter.
        run(h, script, {"a", "--dry-run"}, std::string("\0\x77" "c:\\qv\r\0\x77y\rab\r", 15));
        for (int row = 0; row < 25; ++row)
            for (int col = 0; col < 80; ++col) typed_cells.push_back(h.cell(row, col));
    }
    Harness h;
    h.write_file("QV/x", "");
    auto r = run(h, script, {"a", "--answer", "QVDIR=c:\\qv", "--answer", "multi=y", "--answer", "NDX=ab"});
    EXPECT_EQ(r.code, 0);
    std::vector<std::uint16_t> cells;
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) cells.push_back(h.cell(row, col));
    // All 25 x 80 = 2000 cells must match, so a prompt, field or colour drawn differently anywhere
    // fails the test.
    EXPECT_EQ(cells, typed_cells);
    EXPECT_EQ(h.row(11), "Dir: c:\\qv");
    // "Dir: " fills columns 0 to 4, so column 5 is the first cell of the answer.
    EXPECT_EQ(h.at(11, 5), 0x70);  // the answer stays in reverse video
    // An answer longer than a short field is drawn in full, then checked.
    Harness hl;
    run(hl, "\"Net: \n?MULTI\n", {"a", "--answer", "multi=yes"});
    EXPECT_EQ(hl.row(11), "Net: yes");

    // With the options, every stop ends with status 3 and what was written
    // before it is in the configuration file.
    struct stop_case {
        const char* name;
        std::string tail, keys, answer;
    };
    // Cases that leave out the last member get an empty `answer` and run with `--log` as their
    // only option. The pause stops there for want of a key, whereas with answers given it would go
    // on. In the last case LANG=1 is an answer to a question never asked; it is there so that
    // MULTI is the one missing.
    const std::vector<stop_case> cases = {
        {"failed line", "?NOSUCH\n", ""},
        {"Esc at a create question", "?TEMDIR\n", "\\nothere\r\x1b"},
        {"Ctrl-C in a field", "?TEMDIR\n", "\x03"},
        {"too little memory", "@MEM 9000 Not enough.\n", ""},
        {"a pause without answers, the input used up", "?\n", ""},
        {"a refused answer", "?LANG\n", "", "LANG=0"},
        {"a missing answer", "?MULTI\n", "", "LANG=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness hs;
        std::vector<std::string> args = {"a", "--log", hs.path("run.log")};
        if (!c.answer.empty()) args.insert(args.end(), {"--answer", c.answer});
        // Every tail sits between "kept" and "lost": the first line must have reached the disk
        // despite the stop, and the second must never be written.
        auto s = run(hs, ">OUT.CFG\nkept\n" + c.tail + "lost\n", args, c.keys);
        EXPECT_EQ(s.code, 3);
        EXPECT_EQ(hs.read_file("OUT.CFG"), "kept\r\n");
    }
    // The endings before the script is read, with an option: status 3.
    Harness hd;
    EXPECT_EQ(run(hd, "", {"q", "--dry-run"}).code, 3);
    Harness hm;
    // `run()` cannot serve here, as it would write the INSTALL.CFG that has to be missing. The 3
    // passed below must match the number of words in this list.
    std::vector<const char*> argv = {"install", "a", "--dry-run"};
    EXPECT_EQ(hm.run([&] { pc::dos_exit(install::start_install(3, argv.data(), [] {})); }), 3);  // no INSTALL.CFG
    EXPECT_TRUE(contains(hm.screen(), "Cannot open installation file A:INSTALL.CFG"));
    Harness hw;
    // The fault is put on once the machine exists and before the run. A failed write keeps its own
    // status, 1, even with an option that turns other stops into 3.
    pc::inject_fault(pc::Op::write, 1);
    EXPECT_EQ(run(hw, ">OUT.CFG\nx\n", {"a", "--dry-run"}).code, 1);
    Harness hu;
    // An unknown name is found while the options are read, before the script starts, hence status
    // 2 with no file and an empty screen.
    auto u = run(hu, ">OUT.CFG\nx\n", {"a", "--answer", "COLOUR=red"});
    EXPECT_EQ(u.code, 2);
    EXPECT_FALSE(hu.exists("OUT.CFG"));
    EXPECT_EQ(u.screen, "");  // nothing shown
}

}  // namespace

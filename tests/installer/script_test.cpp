/*
 * Checks the installer's script interpreter from its smallest parts up to whole runs. The first
 * tests call the word splitter, number reader, keyword search and line reader directly. The rest
 * put a script into a harness as INSTALL.CFG, feed it keys, and look at the exit code, the screen,
 * the cursor and the files left behind. Most of these go through run(), which sets up the script
 * and the keys before the installer starts. Variables and the cursor can still be read after a
 * run, so some tests look at them there, and the last test makes sure that a second run begins
 * with the defaults again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "installer/console.h"
#include "installer/script.h"
#include "pc/dos.h"
#include "installer/vars.h"
#include "pc/testing/harness.h"

namespace {

using pc::testing::Harness;

// A word ends at a blank or at a stop character, and last_delim tells which. Blanks before a stop
// do not hide it: "QVDIR =C:\X" reports '=', while "5 10" reports a blank. The rest loses its
// leading blanks but keeps trailing ones, and a delimiter of 0 means the text ended with the word.
TEST(GetWord, StopsAndRest) {
    struct word_case {
        std::string text, stops, word;
        int delim;
        std::string rest;
    };
    const std::vector<word_case> cases = {
        {"QVDIR=C:\\X", "=", "QVDIR", '=', "C:\\X"},
        {"QVDIR = C:\\X", "=", "QVDIR", '=', "C:\\X"},
        {"QVDIR =C:\\X", "=", "QVDIR", '=', "C:\\X"},
        {"  QVDIR=  C:\\X ", "=", "QVDIR", '=', "C:\\X "},
        {"5 10", "=", "5", ' ', "10"},
        {"CLEAR", "=", "CLEAR", 0, ""},
        {"CLEAR   ", "=", "CLEAR", 0, ""},
        {"", "=", "", 0, ""},
        {"name.cfg extra", "", "name.cfg", ' ', "extra"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string word;
        std::string rest(install::get_word(word, c.text, c.stops));
        EXPECT_EQ(word, c.word);
        // last_delim is shared state that the next get_word call overwrites, so it is compared
        // before another word is taken.
        EXPECT_EQ(install::last_delim, c.delim);
        EXPECT_EQ(rest, c.rest);
    }
    std::string w;
    EXPECT_EQ(install::next_word(w, "  SETUP.BAT   /Q"), "/Q");
    EXPECT_EQ(w, "SETUP.BAT");
}

// Numbers wrap as 16-bit values: 70000 - 65536 = 4464. A character that is no digit gives -32768,
// which callers can tell from an empty word or a lone minus, both 0.
TEST(ToNumber, Values) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"5", 5}, {"79", 79}, {"-1", -1}, {"", 0}, {"  42", 42},
        {"12a", -32768}, {"FOO", -32768}, {"70000", 4464}, {"-", 0},
    };
    for (const auto& [word, want] : cases) EXPECT_EQ(install::to_number(word), want) << word;
}

// The result is the keyword's place counted from 1, with 0 for no match. "C" and "DR" begin
// keywords and "CLEARX" runs past one, and none of them may match.
TEST(FindKeyword, WholeWordsInEitherCase) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"CLEAR", 1}, {"cd", 2}, {"Mem", 3}, {"DOS", 4}, {"drive", 5},
        {"C", 0}, {"CLEARX", 0}, {"", 0}, {"DR", 0},
    };
    for (const auto& [word, want] : cases)
        EXPECT_EQ(install::find_keyword(install::keywords, word), want) << word;
}

// A line holds at most 131 characters after tabs are expanded, and longer text goes on as the next
// line, so 200 characters give 131 and 69. A line end right after a full line adds no empty line.
// A tab at column 128 would reach 136 but is cut to 3 blanks, and the other 5 are not carried
// over.
TEST(ScriptReader, Lines) {
    struct read_case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // The literal after \x1a is split in two because the following c would otherwise be read as
    // another hex digit.
    const std::vector<read_case> cases = {
        {"CR LF, LF and CR", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"empty lines", "\r\n\n\r\r\n", {"", "", "", ""}},
        {"lone CR at the end", "a\r", {"a"}},
        {"Ctrl-Z ends the file", "a\r\nb\x1a" "c\r\nd", {"a", "b"}},
        {"Ctrl-Z at a line start", "a\n\x1a\n", {"a"}},
        {"tabs to multiples of 8", "\tx\ty\t|", {"        x       y       |"}},
        {"200 characters", std::string(200, 'x'), {std::string(131, 'x'), std::string(69, 'x')}},
        {"131 and CR LF", std::string(131, 'x') + "\r\nb", {std::string(131, 'x'), "b"}},
        {"tab cut at 131", std::string(128, 'x') + "\tz", {std::string(128, 'x') + "   ", "z"}},
        // The CR LF pair is split between the first and the second buffer.
        {"longer than the buffer", std::string(4095, '\n') + "\r\nlast", std::vector<std::string>(4096, "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.write_file("S.TXT", c.bytes);
        std::vector<std::string> got;
        h.run([&] {
            install::script_reader r(pc::dos_open("S.TXT"));
            std::string line;
            while (r.read_line(line)) got.push_back(line);
        });
        std::vector<std::string> want = c.lines;
        // The table holds the 4096 empty lines, 4095 from the LFs and one from the CR LF; the text
        // after them is added here. The CR is byte 4096, so a reader that forgot it at the refill
        // would count one empty line too many.
        if (std::string(c.name) == "longer than the buffer") want.push_back("last");
        EXPECT_EQ(got, want);
    }
}

// ---- Whole runs in the harness -------------------------------------------------

struct run_result {
    int code;
    std::string screen;
};

// Plays one whole installation. The default argument "a" names the source drive, so no drive
// question is asked and the keys go to the script alone. The script and keys must be in place
// before the run starts, since a run that finds no more keys ends there.
run_result run(Harness& h, const std::string& script, std::vector<const char*> args = {"install", "a"},
               const std::string& keys = "") {
    h.write_file("INSTALL.CFG", script);
    h.keys(keys);
    // start_install's result goes through dos_exit, so h.run hands back the exit code as a
    // program's caller would see it.
    int code = h.run([&] { pc::dos_exit(install::start_install(static_cast<int>(args.size()), args.data(), [] {})); });
    return {code, h.screen()};
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// The boxes are 76 columns wide, a corner or side at columns 0 and 75 with 74 line characters
// between them. They are compared as raw code page 437 bytes.
TEST(Install, BannerAndDriveQuestion) {
    Harness h;
    auto r = run(h, "", {"install"}, "b\r");
    EXPECT_EQ(r.code, 0);
    const std::string top = "\xDA" + std::string(74, '\xC4') + "\xBF";
    EXPECT_EQ(h.row_bytes(1).substr(0, 76), top);
    EXPECT_EQ(h.row_bytes(3).substr(0, 76), "\xC0" + std::string(74, '\xC4') + "\xD9");
    EXPECT_EQ(h.row_bytes(5).substr(0, 76), top);
    EXPECT_EQ(h.row_bytes(6).substr(0, 76),
              "\xB3     You can stop the installation at any time by typing Ctrl-Break.      \xB3");
    EXPECT_EQ(h.row_bytes(7).substr(0, 6), "\xB3     ");
    EXPECT_EQ(h.ch(7, 75), 0xB3);
    // The question is 37 characters long, so the answer field begins at column 37. Typing b
    // changes the letter and the colon stays.
    EXPECT_EQ(h.row(11), "Enter diskette drive to install from:b:");
    EXPECT_EQ(h.at(11, 37), 0x70);  // the answer stays in reverse video
}

// Just the first letter of the argument counts, so "b:\sub" gives B: and "px" gives P:. Enter
// alone takes A:, and Esc empties the field, which leaves nothing after the dashes of the message.
TEST(Install, SourceDrive) {
    struct drive_case {
        std::vector<const char*> args;
        std::string keys;
        std::string want;  // value of DR written by the script, or the message
    };
    const std::vector<drive_case> cases = {
        {{"install", "b"}, "", "B:"},
        {{"install", "b:\\sub"}, "", "B:"},
        {{"install", "px"}, "", "P:"},
        {{"install"}, "c\r", "C:"},
        {{"install"}, "\r", "A:"},
        {{"install", "q"}, "", "Invalid drive -- Q:"},
        {{"install"}, "\x1b\r", "Invalid drive --"},
        {{"install"}, "1\r", "Invalid drive -- 1:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        Harness h;
        auto r = run(h, ">OUT.CFG\n{DR}\n", c.args, c.keys);
        EXPECT_EQ(r.code, 0);
        // A want of two characters is a drive such as "B:", and a longer one is a message. After a
        // message the script must not have run at all, hence the check that OUT.CFG is absent.
        if (c.want.size() == 2) {
            EXPECT_EQ(h.read_file("OUT.CFG"), c.want + "\r\n");
        } else {
            EXPECT_TRUE(contains(r.screen, c.want)) << r.screen;
            EXPECT_FALSE(h.exists("OUT.CFG"));
        }
    }
}

// The second argument is put in upper case and becomes the starting value of QVDIR, which the
// script may still assign over.
TEST(Install, SecondArgumentStartsQvdir) {
    Harness h;
    std::string long_dir = "c:\\" + std::string(100, 'd');
    auto r = run(h, ">OUT.CFG\n{drive QVDIR}\n@QVDIR=X\n{QVDIR}\n", {"install", "a", "c:\\prog"});
    EXPECT_EQ(h.read_file("OUT.CFG"), "C:\r\nX\r\n");

    Harness h2;
    run(h2, "", {"install", "a", long_dir.c_str()});
    // The variable is read after the run has ended. Its value is cut at 79 characters: the 3 of
    // "C:\" and 76 of the 100 letters.
    EXPECT_EQ(*install::find_var("QVDIR")->value, "C:\\" + std::string(76, 'D'));
}

TEST(Install, StopMessages) {
    struct stop_case {
        std::string script, message;
        int line;
    };
    const std::vector<stop_case> cases = {
        {"* one\n<\n", "No file to close.", 2},
        {"<<\n", "No file to close.", 1},
        {">NODIR\\X.CFG\n", "Cannot create file NODIR\\X.CFG", 1},
        {"\n>a:install.cfg\n", "Cannot create file a:install.cfg", 2},  // never over the script
        {"\n\n?NOSUCH\n", "Varname not found.", 3},
        {"?DR\n", "Varname not found.", 1},
        {"@FOO=1\n", "Assignment to unknown variable: FOO", 1},
        {"CFG line\n", " No output file specified for CFG o/p.", 1},
        {"\n   \n", " No output file specified for CFG o/p.", 2},
        {"*" + std::string(199, 'x') + "\n", " No output file specified for CFG o/p.", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Harness h;
        auto r = run(h, c.script);
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(contains(r.screen, "\n" + c.message + "\n\nInstallation stopped at line " +
                                           std::to_string(c.line) + "."))
            << r.screen;
    }
}

// These endings are quiet: the exit code is 0 and no line number is shown. In the Ctrl-Z case the
// "<" behind the mark would fail with no file open, so the quiet ending shows that it was not
// read.
TEST(Install, EndingsWithoutStopMessage) {
    struct end_case {
        const char* name;
        std::string script, keys, message;
        bool ran_on;  // the line after the ending was carried out
    };
    // The extended key is a zero byte followed by a second one, so its string needs an explicit
    // length.
    const std::vector<end_case> cases = {
        {"pause Esc", "?\n\"AFTER\n", "\x1b", "", false},
        {"pause Ctrl-C", "?\n\"AFTER\n", "\x03", "\n^C", false},
        {"pause other key", "?\n\"AFTER\n", "x", "", true},
        {"pause extended key", "?\n\"AFTER\n", std::string("\0H", 2), "", true},
        {"create question Esc", "?QVDIR\n\"AFTER\n", "\\none\r\x1b", "create it (Y/N)?", false},
        {"create question Ctrl-C", "?QVDIR\n\"AFTER\n", "\\none\r\x03", "create it (Y/N)?\n^C", false},
        {"answer field Ctrl-C", "?QVDIR\n\"AFTER\n", "\x03", "\n^Break", false},
        {"keys run out", "?\n\"AFTER\n", "", "", false},
        {"Ctrl-Z", "\"A\x1a<\n", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        auto r = run(h, c.script, {"install", "a"}, c.keys);
        EXPECT_EQ(r.code, 0);
        EXPECT_FALSE(contains(r.screen, "Installation stopped")) << r.screen;
        EXPECT_EQ(contains(r.screen, "AFTER"), c.ran_on) << r.screen;
        EXPECT_TRUE(contains(r.screen, c.message)) << r.screen;
    }
    // run() would write INSTALL.CFG, so this case starts the installer itself after removing the
    // file. The drive in the message comes from the argument "a".
    Harness h2;
    h2.write_file("INSTALL.CFG", "");
    std::vector<const char*> args = {"install", "a"};
    std::remove(h2.path("INSTALL.CFG").c_str());
    EXPECT_EQ(h2.run([&] { pc::dos_exit(install::start_install(2, args.data(), [] {})); }), 0);
    EXPECT_TRUE(contains(h2.screen(), "\n\nCannot open installation file A:INSTALL.CFG")) << h2.screen();
}

// Without a question the cursor stands on row 10, and each text line first moves to a new row, so
// the first one lands on row 11.
TEST(Install, TextLines) {
    Harness h;
    auto r = run(h, "  \"Hello\n\"quoted\"\n\"\n\"a\tb\n");
    EXPECT_EQ(h.row(11), "Hello");
    EXPECT_EQ(h.row(12), "quoted\"");
    EXPECT_EQ(h.row(13), "");
    // The opening quote takes column 0 and the a column 1, so the tab runs from column 2 to 8 and
    // leaves 6 blanks.
    EXPECT_EQ(h.row(14), "a      b");  // the tab counts from the line's start
}

// Script lines are written with CR LF whatever their own ending was. A file stays open until "<",
// another ">" or the end of the script. Values are cut to the room their variable has: ABCDE in
// NDX becomes ABC and B:\X in DR becomes B:\, which together give "ABCB:\".
TEST(Install, ConfigurationFile) {
    struct cfg_case {
        const char* name;
        std::string script;
        std::string file, want;
    };
    const std::vector<cfg_case> cases = {
        {"lines with blanks and empty lines", ">OUT.CFG\n  indented\n\n   \nlast\n<\n", "OUT.CFG",
         "  indented\r\n\r\n   \r\nlast\r\n"},
        {"doubled markers", ">>OUT.CFG ignored words\nx\n<<\n", "OUT.CFG", "x\r\n"},
        {"open at the end is written", ">OUT.CFG\nx\ny\n", "OUT.CFG", "x\r\ny\r\n"},
        {"reopen writes the first", ">A.CFG\none\n>B.CFG\ntwo\n<\n", "A.CFG", "one\r\n"},
        {"reopen, second file", ">A.CFG\none\n>B.CFG\ntwo\n<\n", "B.CFG", "two\r\n"},
        {"comment placeholder", ">OUT.CFG\n* {QVDIR}\n{QVDIR}\n", "OUT.CFG", "C:QV\r\n"},
        {"assignments", ">O.CFG\n@QVDIR=C:\\X\n{QVDIR}\n@qvdir = C:\\Y  \t \n{QVDIR}\n", "O.CFG",
         "C:\\X\r\nC:\\Y\r\n"},
        {"assignment with placeholder", "@QVDIR=C:\\QV\\\n@TEMDIR={dir QVDIR}\\TEM\n>O.CFG\n{TEMDIR}\n",
         "O.CFG", "C:\\QV\\TEM\r\n"},
        {"short values cut", ">O.CFG\n@NDX=ABCDE\n@DR=B:\\X\n{NDX}{DR}\n", "O.CFG", "ABCB:\\\r\n"},
        {"long assignment cut", ">O.CFG\n@LANG=" + std::string(90, 'L') + "\n{drive LANG}|\n", "O.CFG", "|\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        auto r = run(h, c.script);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(h.read_file(c.file), c.want);
    }
    // Far more than one 4096-byte buffer, written in full and in order.
    std::string script = ">BIG.CFG\n", want;
    // The lines are 121 to 123 characters, below the reader's limit of 131, so none is split. With
    // CR LF they make 37390 bytes, nine full buffers and a part of a tenth.
    for (int i = 0; i < 300; ++i) {
        std::string line = std::to_string(i) + std::string(120, 'x');
        script += line + "\n";
        want += line + "\r\n";
    }
    Harness big;
    run(big, script);
    EXPECT_EQ(big.read_file("BIG.CFG"), want);

    // Opening a file that exists empties it, even when nothing is written before the close.
    Harness h;
    h.write_file("OUT.CFG", "old contents");
    run(h, ">>OUT.CFG\n<\n");
    EXPECT_EQ(h.read_file("OUT.CFG"), "");
}

// "kept" has been accepted but the file is still open when the run ends, so each way out has to
// write and close it. "lost" stands after the ending and must not arrive.
TEST(Install, OutputFileWrittenAtEveryEnding) {
    struct ending_case {
        const char* name;
        std::string tail, keys;
    };
    const std::vector<ending_case> cases = {
        {"Esc at pause", "?\n", "\x1b"},
        {"Ctrl-C at pause", "?\n", "\x03"},
        {"keys run out", "?\n", ""},
        {"failed line", "?NOSUCH\n", ""},
        {"Ctrl-C in field", "?MULTI\n", "\x03"},
        {"MEM too small", "@MEM 9000 Not enough.\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        auto r = run(h, ">OUT.CFG\nkept\n" + c.tail + "lost\n", {"install", "a"}, c.keys);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(h.read_file("OUT.CFG"), "kept\r\n");
    }
}

// The three scripts close the file in different ways: by "<", by the end of the script and by
// opening another file. A failing write or close must be noticed in each, and it ends the run with
// code 1 where the script's own failures give 0.
TEST(Install, DiscWriteError) {
    for (pc::Op op : {pc::Op::write, pc::Op::close}) {
        for (const std::string& script : {std::string(">O.CFG\nx\n<\n\"AFTER\n"), std::string(">O.CFG\nx\n"),
                                          std::string(">O.CFG\nx\n>P.CFG\n\"AFTER\n")}) {
            SCOPED_TRACE(script);
            Harness h;
            pc::inject_fault(op, 1);
            auto r = run(h, script);
            EXPECT_EQ(r.code, 1);
            EXPECT_TRUE(contains(r.screen, "\nDisc write error")) << r.screen;
            EXPECT_FALSE(contains(r.screen, "AFTER")) << r.screen;
        }
    }
}

TEST(Install, AtCommandsMoveTheCursor) {
    struct pos_case {
        std::string line;
        int row, col;
    };
    // Without a prompt the cursor stands at row 10 after the banner.
    const std::vector<pos_case> cases = {
        {"@5 10", 5, 10}, {"@ 0 79", 0, 79}, {"@49 0", 24, 0}, {"@", 0, 0},
        {"@3 81", 10, 0}, {"@-1 5", 10, 0}, {"@FOO", 10, 0}, {"@5", 5, 0}, {"@5 x", 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Harness h;
        run(h, c.line + "\n");
        // The cursor is read after the run, so this also relies on quitting leaving it where the
        // command put it. A column past 79, a negative row or a word that is no number moves
        // nothing, while a missing number counts as 0.
        int row = -1, col = -1;
        pc::get_cursor(row, col);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(col, c.col);
    }
}

// Text goes to the row after the one set, so "below" lands on row 21 and "kept" on row 13.
// Quitting blanks what is under row 13 and leaves the cursor right behind "kept", at column 4.
TEST(Install, QuitBlanksBelowTheCursor) {
    Harness h;
    auto r = run(h, "@20 0\n\"below\n@12 0\n\"kept\n");
    EXPECT_EQ(h.row(13), "kept");
    EXPECT_EQ(h.row(21), "");
    int row = -1, col = -1;
    pc::get_cursor(row, col);
    EXPECT_EQ(row, 13);
    EXPECT_EQ(col, 4);

    // On the last row the screen scrolls up one line first.
    Harness h2;
    run(h2, "@23 0\n\"last\n");
    EXPECT_EQ(h2.row(23), "last");
    EXPECT_EQ(h2.row(24), "");
    pc::get_cursor(row, col);
    EXPECT_EQ(row, 24);
}

// The file SUB/x is there to make the directory that CD enters. After CLEAR the text starts on row
// 1, and the answer field follows it on the same row. The field ends up holding just a backslash,
// which is completed with the drive set by DRIVE to "D:\".
TEST(Install, ClearCdDrive) {
    Harness h;
    h.write_file("SUB/x", "");
    auto r = run(h, "\"gone\n@CLEAR\n\"top\n@CD sub\n>IN.CFG\nx\n<\n@cd \\\n@DRIVE d\n?QVDIR\n>O.CFG\n{QVDIR}\n",
                 {"install", "a"}, std::string("\0w\\\r", 4));
    EXPECT_EQ(h.row(0), "");
    EXPECT_EQ(h.row(1), "top\\");
    EXPECT_EQ(h.read_file("SUB/IN.CFG"), "x\r\n");
    EXPECT_EQ(h.read_file("O.CFG"), "D:\\\r\n");
    EXPECT_FALSE(contains(r.screen, "gone"));
}

TEST(Install, Memory) {
    struct mem_case {
        std::uint32_t free_kib;
        std::string line;
        bool stops;
    };
    // With 300 KiB free, 307200 - 4096 = 303104 bytes are below the 409600 asked for, so the run
    // stops quietly. With 500 KiB, 507904 are enough. A demand of 1024 wraps to zero and is met by
    // any amount.
    const std::vector<mem_case> cases = {
        {300, "@MEM 400 Please free more memory.", true},
        {500, "@MEM 400 Please free more memory.", false},
        {300, "@MEM 1024 Wraps to nothing.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        pc::Config cfg;
        cfg.free_memory = c.free_kib * 1024;
        Harness h(cfg);
        auto r = run(h, c.line + "\n\"AFTER\n");
        EXPECT_EQ(r.code, 0);
        // The script's 4096-byte buffer is taken from the free memory.
        std::string avail = "Available memory is " + std::to_string(c.free_kib * 1024 - 4096) + " bytes.";
        EXPECT_EQ(h.row(11), avail);
        if (c.stops) {
            EXPECT_EQ(h.row(12), "");
            EXPECT_EQ(h.row(13), "Please free more memory.");
        }
        EXPECT_EQ(contains(r.screen, "AFTER"), !c.stops) << r.screen;
        EXPECT_FALSE(contains(r.screen, "Installation stopped"));
    }
}

// A shell script stands in for the command processor and logs its first three arguments. One word
// is passed on after /c, so /Q does not appear in the log. The exit code 3 does not stop the
// installer, as the second log line shows.
TEST(Install, DosCommand) {
    Harness h;
    const std::string log = h.path("args.log");
    h.write_file("comspec.sh", "#!/bin/sh\necho \"[$1] [$2] [$3]\" >> '" + log + "'\nexit 3\n");
    std::string sh = h.path("comspec.sh");
    ::chmod(sh.c_str(), 0755);
    ::setenv("COMSPEC", sh.c_str(), 1);
    auto r = run(h, "\"before\n@DOS SETUP.BAT /Q\n\"after\n@DOS\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(h.read_file("args.log"), "[/c] [SETUP.BAT] []\n[/c] [] []\n");
    EXPECT_EQ(h.row(0), "");  // cleared after the command
    EXPECT_FALSE(contains(r.screen, "before"));

    ::setenv("COMSPEC", h.path("missing.exe").c_str(), 1);
    // COMSPEC now names a file that does not exist, so the command cannot be started at all. That
    // ends the run, unlike a command that returns an error code.
    Harness h2;
    r = run(h2, "@DOS SETUP.BAT\n\"AFTER\n");
    ::unsetenv("COMSPEC");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(contains(r.screen, "\n\nSETUP.BAT file failed.")) << r.screen;
    EXPECT_FALSE(contains(r.screen, "AFTER"));
}

// The variables live as long as the process, so a run has to set them back before it reads its
// script. The second run must see the default QVDIR, an empty NDX and its own drive.
TEST(Install, RunsTwiceInOneProcess) {
    Harness h;
    run(h, "@QVDIR=C:\\CHANGED\n@NDX=X\n");
    Harness h2;
    run(h2, ">O.CFG\n{QVDIR}|{NDX}|{DR}\n", {"install", "b"});
    EXPECT_EQ(h2.read_file("O.CFG"), "C:QV||B:\r\n");
}

}  // namespace

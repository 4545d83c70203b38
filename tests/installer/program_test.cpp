// End-to-end runs of the built program: headless, keys piped to standard
// input, in a scratch directory that is every drive the scripts use.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "pc/testing/harness.h"

namespace {

namespace fs = std::filesystem;

class InstallProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/install-e2e-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        char* real = ::realpath(tmpl, nullptr);
        ASSERT_NE(real, nullptr);
        dir_ = real;
        std::free(real);
        fs::create_directories(dir_ + "/floppy");
        fs::create_directories(dir_ + "/hd");
        // The command interpreter of the tests records its arguments and the
        // directory it runs in.
        write("comspec.sh", "#!/bin/sh\necho \"$1|$2|$3|$(pwd -P)\" >> '" + dir_ + "/comspec.log'\nexit 0\n");
        ::chmod((dir_ + "/comspec.sh").c_str(), 0755);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    void write(const std::string& rel, const std::string& bytes) {
        // The temporary stream is closed at the end of this statement, so the bytes are written
        // out before a program is started. The folder must exist already.
        std::ofstream(dir_ + "/" + rel, std::ios::binary) << bytes;
    }
    std::string read(const std::string& rel) {
        // A file that cannot be opened reads as "", the same as an empty one; exists tells the two
        // apart.
        std::ifstream in(dir_ + "/" + rel, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool exists(const std::string& rel) { return fs::exists(dir_ + "/" + rel); }

    // Runs install with the keys (printf format) on standard input; returns
    // its exit status.  Drive A is the floppy folder, C the hd folder.
    int run(const std::string& printf_keys, const std::string& args = "", bool comspec = true) {
        // Keys pass through the C++ literal and then printf, so "\\r" reaches the program as one
        // carriage return and "\\\\" as one backslash. args stand outside the quotes, where the
        // shell takes backslashes away, so they too need four in the source for one. Both are
        // pasted in unescaped: neither may hold a stray single quote, nor the keys a percent sign.
        std::string cmd = "cd '" + dir_ + "' && printf '" + printf_keys + "' | env " +
                          (comspec ? "COMSPEC='" + dir_ + "/comspec.sh' " : "-u COMSPEC ") +
                          "PC_HEADLESS=1 PC_DRIVES='A=" + dir_ + "/floppy;C=" + dir_ + "/hd' '" +
                          TEST_BIN_DIR "/install' " + args + " > stdout.txt 2> stderr.txt";
        // system returns a wait status, which has to be unpacked. The -1 for a shell that did not
        // exit normally cannot be mistaken for an exit status, which is 0 to 255.
        int st = std::system(cmd.c_str());
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }

    // Host path without a closing slash. The expected reports and logs are built from it, as they
    // name host paths beside the DOS ones.
    std::string dir_;
};

// QVDIR must be answered before TEMDIR and the output name are built from it. Its value ends in a
// backslash, which {QVDIR}QV.CFG relies on and {dir QVDIR} leaves off. NDX is neither asked for
// nor assigned, yet comes out as NTX after language 2: it follows from the LANG answer.
const char* const full_script =
    "* A whole installation\n"
    "\"Where shall QV go? \n"
    "?QVDIR\n"
    "\"Language (1-8): \n"
    "?LANG\n"
    "\"Network (Y/N): \n"
    "?MULTI\n"
    "@TEMDIR={dir QVDIR}\\TEM\n"
    "@DOS SETUP.BAT /Q\n"
    ">{QVDIR}QV.CFG\n"
    "; written by install\n"
    "QV={dir QVDIR}\n"
    "  DRIVE={drive QVDIR}\n"
    "TEM={TEMDIR}\n"
    "\n"
    "LANG={LANG} NDX={NDX} MULTI={MULTI} FROM={DR}\n"
    "<\n"
    "\"Done.\n";

// The QV.CFG full_script writes for QV in C:\APPS\QV, Clipper Summer 87 and
// multi-user off.
const char* const full_script_cfg =
    "; written by install\r\n"
    "QV=C:\\APPS\\QV\r\n"
    "  DRIVE=C:\r\n"
    "TEM=C:\\APPS\\QV\\TEM\r\n"
    "\r\n"
    "LANG=Clipper Summer 87 NDX=NTX MULTI=OFF FROM=A:\r\n";

TEST_F(InstallProgram, WholeInstallationUnattended) {
    write("floppy/INSTALL.CFG", full_script);
    // Drive question: Enter keeps A:.  QVDIR: Ctrl-Home empties the field,
    // then c:\apps\qv is not found and created... one level only, so \apps
    // exists already.
    fs::create_directories(dir_ + "/hd/APPS");
    int code = run("\\r\\0\\167c:\\\\apps\\\\qv\\ry2\\rn\\r");
    EXPECT_EQ(code, 0) << read("stderr.txt");
    EXPECT_TRUE(fs::is_directory(dir_ + "/hd/APPS/QV"));
    EXPECT_EQ(read("hd/APPS/QV/QV.CFG"), full_script_cfg);
    EXPECT_EQ(read("comspec.log"), "/c|SETUP.BAT||" + dir_ + "/hd\n");  // C:'s current directory
    std::string out = read("stdout.txt");
    EXPECT_NE(out.find("Where shall QV go? c:\\apps\\qv"), std::string::npos) << out;
    EXPECT_NE(out.find("Directory not found, create it (Y/N)? Y -- directory created"), std::string::npos) << out;
    EXPECT_NE(out.find("Done."), std::string::npos) << out;
}

TEST_F(InstallProgram, ArgumentsAndExistingDirectory) {
    write("floppy/INSTALL.CFG", "?QVDIR\n>C:\\OUT.CFG\n{QVDIR}|{DR}\n");
    fs::create_directories(dir_ + "/hd/PROG");
    // The second argument is the starting answer; Enter accepts it.
    int code = run("\\r", "a c:\\\\prog");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(read("hd/OUT.CFG"), "C:\\PROG\\|A:\r\n");
    EXPECT_FALSE(exists("comspec.log"));
}

TEST_F(InstallProgram, KeysRunningOutKeepWhatWasWritten) {
    write("floppy/INSTALL.CFG", ">C:\\OUT.CFG\nfirst\n?MULTI\nsecond\n");
    // The word a settles the drive question, so the first read from the empty input is at ?MULTI.
    // The run ends there with status 0, and the line written to the still open file is kept.
    int code = run("", "a");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(read("hd/OUT.CFG"), "first\r\n");
}

TEST_F(InstallProgram, StopMessageAndExitStatus) {
    write("floppy/INSTALL.CFG", "\"one\n<\n\"never\n");
    int code = run("", "a");
    // A script line that fails stops the run but still gives status 0; a refused answer, by
    // contrast, gives 3.
    EXPECT_EQ(code, 0);
    std::string out = read("stdout.txt");
    EXPECT_NE(out.find("one\nNo file to close.\n\nInstallation stopped at line 2."), std::string::npos) << out;
    EXPECT_EQ(out.find("never"), std::string::npos);
}

TEST_F(InstallProgram, AnswersByName) {
    write("floppy/INSTALL.CFG", full_script);
    fs::create_directories(dir_ + "/hd/APPS");
    // This text goes straight into a file, not through the shell, so two backslashes in the source
    // are enough. CREATE answers the question whether to make a directory that is not found.
    write("answers.txt", "# the office's answers\nQVDIR=c:\\apps\\qv\nCREATE=Y\nLANG=2\nMULTI=N\n");
    // No key at all: every question has its answer, the drive is the word a.
    int code = run("", "--answers answers.txt a");
    EXPECT_EQ(code, 0) << read("stderr.txt");
    EXPECT_EQ(read("hd/APPS/QV/QV.CFG"), full_script_cfg);
    EXPECT_EQ(read("stderr.txt"), "");
    std::string out = read("stdout.txt");
    EXPECT_NE(out.find("Where shall QV go? c:\\apps\\qv"), std::string::npos) << out;

    // A refused answer: the message after the screen, status 3.
    fs::remove_all(dir_ + "/hd/APPS/QV");
    // LANG=0 on the command line wins over LANG=2 from the file. It is refused when the script
    // reaches ?LANG, before QV.CFG is opened.
    code = run("", "a --answers answers.txt --answer LANG=0");
    EXPECT_EQ(code, 3);
    EXPECT_EQ(read("stderr.txt"),
              "install: the answer LANG=0 is refused: LANG takes a digit from 1 to 8 or a language's name "
              "(Clipper 5.x, Clipper Summer 87, dBASE IV, FoxPro, FoxBASE+ 2.x, dBASE III PLUS, QuickSilver, "
              "dBXL)\n");
    EXPECT_FALSE(exists("hd/APPS/QV/QV.CFG"));
    // QVDIR was answered before the refusal, so its directory may exist again; it has to go for
    // the last check of this test to mean anything.
    fs::remove_all(dir_ + "/hd/APPS/QV");

    // A wrong answers file: one line on standard error, nothing shown or done.
    write("answers.txt", "QVDIR=c:\\apps\\qv\nCOLOUR=blue\n");
    code = run("", "a --answers answers.txt");
    EXPECT_EQ(code, 2);
    EXPECT_EQ(read("stdout.txt"), "");
    std::string err = read("stderr.txt");
    // rfind with position 0 tests for a prefix. The message names the file and the line, here 2,
    // of the unknown name.
    EXPECT_EQ(err.rfind("install: answers.txt:2: unknown name \"COLOUR\"", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_FALSE(exists("hd/APPS/QV"));
}

// The host folders the runs may change: every entry and a file's bytes.
std::map<std::string, std::string> tree_of(const std::string& root) {
    // Only the two drive folders are compared, because stdout.txt and stderr.txt beside them
    // change with every run. Keys are full host paths, so entries of the two folders cannot clash
    // in the merge.
    std::map<std::string, std::string> t = pc::testing::tree_bytes(root + "/floppy");
    t.merge(pc::testing::tree_bytes(root + "/hd"));
    return t;
}

// The @CD makes the relative answer tem land below QVDIR, and QV.CFG too. QV.CFG is written twice,
// so that the second contents must replace the first, and LANG is never set, so that it comes out
// empty.
const char* const dirs_script =
    "\"Where shall QV go? \n"
    "?QVDIR\n"
    "@CD {dir QVDIR}\n"
    "\"Templates: \n"
    "?TEMDIR\n"
    "@DOS SETUP.BAT\n"
    ">QV.CFG\n"
    "first lines, replaced\n"
    "<\n"
    ">QV.CFG\n"
    "QV={QVDIR}\n"
    "TEM={TEMDIR}\n"
    "<\n"
    ">{TEMDIR}TEM.CFG\n"
    "LANG={LANG}\n"
    "<\n";

TEST_F(InstallProgram, DryRunChangesNothingAndSaysWhatTheRealRunDoes) {
    write("floppy/INSTALL.CFG", dirs_script);
    fs::create_directories(dir_ + "/hd/APPS");
    const std::string args = "a --answer QVDIR=c:\\\\apps\\\\qv --answer TEMDIR=tem --answer CREATE=y";
    const auto before = tree_of(dir_);
    int code = run("", args + " --dry-run");
    EXPECT_EQ(code, 0) << read("stderr.txt");
    EXPECT_EQ(tree_of(dir_), before);
    EXPECT_FALSE(exists("comspec.log"));

    // The report, after the screen: what a real run would do, in order.
    std::string out = read("stdout.txt");
    const std::string head = "Dry run: nothing on the host was changed.  A real run would:\n";
    ASSERT_NE(out.find(head), std::string::npos) << out;
    const std::string report = out.substr(out.find(head) + head.size());
    const std::string hd = dir_ + "/hd";
    EXPECT_EQ(report,
              "  create directory C:\\APPS\\QV  (" + hd + "/APPS/QV)\n"
              "  create directory C:\\APPS\\QV\\TEM  (" + hd + "/APPS/QV/TEM)\n"
              "  run " + dir_ + "/comspec.sh /c SETUP.BAT  (in " + hd + "/APPS/QV)\n"
              "  write C:\\APPS\\QV\\QV.CFG  (" + hd + "/APPS/QV/QV.CFG, 28 bytes, new file):\n"
              "    | QV=C:\\APPS\\QV\\\n"
              "    | TEM=C:TEM\\\n"
              "  write C:\\APPS\\QV\\TEM\\TEM.CFG  (" + hd + "/APPS/QV/TEM/TEM.CFG, 7 bytes, new file):\n"
              "    | LANG=\n");

    // The real run does exactly that.
    code = run("", args);
    EXPECT_EQ(code, 0) << read("stderr.txt");
    auto after = tree_of(dir_);
    std::map<std::string, std::string> changed;
    for (const auto& [path, bytes] : after)
        if (!before.count(path) || before.at(path) != bytes) changed[path] = bytes;
    EXPECT_EQ(changed, (std::map<std::string, std::string>{
                           {hd + "/APPS/QV", "<dir>"},
                           {hd + "/APPS/QV/TEM", "<dir>"},
                           {hd + "/APPS/QV/QV.CFG", "QV=C:\\APPS\\QV\\\r\nTEM=C:TEM\\\r\n"},
                           {hd + "/APPS/QV/TEM/TEM.CFG", "LANG=\r\n"},
                       }));
    EXPECT_EQ(read("comspec.log"), "/c|SETUP.BAT||" + hd + "/APPS/QV\n");  // after @CD, where the report said
    EXPECT_EQ(read("stdout.txt").find("Dry run"), std::string::npos);

    // Over the files a run left, the dry run tells a replaced file from a
    // new one.
    write("floppy/INSTALL.CFG", ">C:\\APPS\\QV\\QV.CFG\nQV=1\n<\n>C:\\APPS\\NEW.CFG\n<\n");
    code = run("", "a --dry-run");
    EXPECT_EQ(code, 0) << read("stderr.txt");
    out = read("stdout.txt");
    EXPECT_EQ(out.substr(out.find(head) + head.size()),
              "  write C:\\APPS\\QV\\QV.CFG  (" + hd + "/APPS/QV/QV.CFG, 6 bytes, replaces the file there of 28 bytes):\n"
              "    | QV=1\n"
              "  write C:\\APPS\\NEW.CFG  (" + hd + "/APPS/NEW.CFG, 0 bytes, new file)\n");
    write("floppy/INSTALL.CFG", dirs_script);

    // A dry run that stops says what would have been done up to the stop.
    code = run("", "a --dry-run --answer QVDIR=c:\\\\apps\\\\new --answer CREATE=y");
    EXPECT_EQ(code, 3);
    EXPECT_NE(read("stdout.txt").find("A real run would:\n  create directory C:\\APPS\\NEW  ("), std::string::npos);
    EXPECT_EQ(read("stderr.txt"), "install: no answer for TEMDIR\n");
    EXPECT_FALSE(exists("hd/APPS/NEW"));
}

// The log's lines without their time stamps, which must all be local ISO
// 8601 times.
std::vector<std::string> log_lines(const std::string& text) {
    static const std::regex stamp("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{4} ");
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        EXPECT_TRUE(std::regex_search(line, stamp)) << line;
        // The stamp is 19 characters of date and time, 5 of zone offset and a blank, 25 in all.
        lines.push_back(line.substr(25));
    }
    return lines;
}

TEST_F(InstallProgram, LogOfEveryEvent) {
    write("floppy/INSTALL.CFG", full_script);
    fs::create_directories(dir_ + "/hd/APPS");
    write("run.log", "an earlier line\n");
    int code = run("y\\r", "a --log run.log --answer QVDIR=c:\\\\apps\\\\qv --answer CREATE=Y --answer LANG=FoxPro");
    EXPECT_EQ(code, 0) << read("stderr.txt");
    const std::string fl = dir_ + "/floppy", hd = dir_ + "/hd";
    std::string text = read("run.log");
    ASSERT_EQ(text.rfind("an earlier line\n", 0), 0u);  // appended
    // The earlier line is 15 characters and its newline, so the new entries start at 16.
    EXPECT_EQ(log_lines(text.substr(16)),
              (std::vector<std::string>{
                  "start: drives A=" + fl + " C=" + hd,
                  "script A:INSTALL.CFG (" + fl + "/INSTALL.CFG)",
                  "question QVDIR: by name \"c:\\apps\\qv\"",
                  "directory C:\\APPS\\QV not found",
                  "question CREATE: by name \"Y\"",
                  "directory C:\\APPS\\QV (" + hd + "/APPS/QV) created",
                  "QVDIR = \"C:\\APPS\\QV\\\"",
                  "question LANG: by name \"FoxPro\"",
                  "LANG = \"FoxPro\"",
                  "question MULTI: typed \"y\"",
                  "MULTI = \"ON\"",
                  "command " + dir_ + "/comspec.sh /c \"SETUP.BAT\": exit status 0",
                  "file C:\\APPS\\QV\\QV.CFG (" + hd + "/APPS/QV/QV.CFG) written, 109 bytes",
                  "end: the script ran to its end, exit status 0",
              }));
    // The logged size is the real one: the first five lines take 71 bytes and the last 38, with a
    // three-letter NDX.
    EXPECT_EQ(fs::file_size(hd + "/APPS/QV/QV.CFG"), 109u);

    // A refused answer and a stop: their lines and the status.
    fs::remove(dir_ + "/run.log");
    // No CREATE answer is needed, since the first run left the directory in place.
    code = run("", "a --log run.log --answer QVDIR=c:\\\\apps\\\\qv --answer LANG=9");
    EXPECT_EQ(code, 3);
    auto lines = log_lines(read("run.log"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2],
              "answer LANG=9 refused: LANG takes a digit from 1 to 8 or a language's name (Clipper 5.x, "
              "Clipper Summer 87, dBASE IV, FoxPro, FoxBASE+ 2.x, dBASE III PLUS, QuickSilver, dBXL)");
    EXPECT_EQ(lines.back(), "end: the installation stopped at line 5, exit status 3");

    // A run that is killed leaves every line written up to that point.
    write("kill.sh", "#!/bin/sh\nkill -KILL $PPID\n");
    ::chmod((dir_ + "/kill.sh").c_str(), 0755);
    write("floppy/INSTALL.CFG", "?MULTI\n@DOS X\n\"never\n");
    fs::remove(dir_ + "/run.log");
    // run always points COMSPEC at the recording stub, so this command is put together by hand.
    // kill.sh kills its parent, the process that started it.
    std::string cmd = "cd '" + dir_ + "' && printf 'n\\r' | env COMSPEC='" + dir_ +
                      "/kill.sh' PC_HEADLESS=1 PC_DRIVES='A=" + dir_ + "/floppy;C=" + dir_ + "/hd' '" +
                      TEST_BIN_DIR "/install' a --log run.log > stdout.txt 2> stderr.txt";
    int st = std::system(cmd.c_str());
    EXPECT_FALSE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    lines = log_lines(read("run.log"));
    ASSERT_FALSE(lines.empty());
    // The command's entry carries an exit status and so can only follow its return. The last line
    // on disk is therefore the assignment made before it.
    EXPECT_EQ(lines.back(), "MULTI = \"OFF\"");

    // A log that cannot be opened is a wrong command line.
    EXPECT_EQ(run("", "a --log no/such/dir/run.log"), 2);
    EXPECT_EQ(read("stdout.txt"), "");
    EXPECT_EQ(read("stderr.txt"), "install: --log no/such/dir/run.log: cannot open: No such file or directory\n");
}

TEST_F(InstallProgram, HostShellWithoutComspec) {
    write("hd/mark.sh", "#!/bin/sh\necho ran > marked.txt\n");
    ::chmod((dir_ + "/hd/mark.sh").c_str(), 0755);
    write("floppy/INSTALL.CFG", "@DOS ./mark.sh\n");
    int code = run("", "a", false);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(read("hd/marked.txt"), "ran\n");  // run in C:\, the current directory
}

}  // namespace

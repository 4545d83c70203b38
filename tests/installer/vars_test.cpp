/*
 * Checks how the installer looks up its variables, expands {NAME} placeholders in a line, and asks
 * the user for values at the console. The variables are program-wide state, so tests that use them
 * call reset_vars first and then store the values they need through find_var. Tests that read keys
 * or the screen run inside a Harness: keys are queued first, init_console comes before any prompt
 * or message, and results are checked after run returns. The ask helper wraps that order for one
 * variable's handler.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/console.h"
#include "installer/vars.h"
#include "pc/testing/harness.h"

namespace {

using pc::testing::Harness;

// ASSERT_NE can only stand in a function returning void. On an unknown name it leaves this helper,
// not the calling test, which carries on with the value unset.
void set(const char* name, const std::string& value) {
    install::install_var* v = install::find_var(name);
    ASSERT_NE(v, nullptr) << name;
    *v->value = value;
}

// The name must be one that find_var knows, because the result is dereferenced directly.
std::string get(const char* name) { return *install::find_var(name)->value; }

TEST(FindVar, NamesInEitherCase) {
    install::reset_vars();
    EXPECT_STREQ(install::find_var("qvdir")->name, "QVDIR");
    EXPECT_STREQ(install::find_var("QvDir")->name, "QVDIR");
    EXPECT_STREQ(install::find_var("genlibdir")->name, "GENLIBDIR");
    EXPECT_EQ(install::find_var("QVDIRX"), nullptr);
    EXPECT_EQ(install::find_var(""), nullptr);
    // Only the first 39 characters take part.
    EXPECT_EQ(install::find_var("DR" + std::string(40, ' ')), nullptr);
    EXPECT_EQ(get("QVDIR"), "C:QV");
    EXPECT_EQ(get("DR"), "A:");
    // DR reads its value from src_drive, so assigning the drive shows at the next lookup without
    // going through set.
    install::src_drive = "B:";
    EXPECT_EQ(get("DR"), "B:");
}

TEST(ExpandLine, Placeholders) {
    struct expand_case {
        std::string line, want;
    };
    const std::vector<expand_case> cases = {
        {"{QVDIR}", "C:\\QV\\"},
        {"{dir QVDIR}", "C:\\QV"},
        {"{drive QVDIR}", "C:"},
        {"{dir DR}", "B:"},
        {"{drive DR}={DR}", "B:=B:"},
        {"{dir SDDIR}", "D:\\"},
        {"[{TEMDIR}][{drive TEMDIR}]", "[][]"},
        {"{dir QVDIR}{DBFDIR}", "C:\\QVC:\\QV\\DBF"},
        {"{drive QVDIR}{dir DBFDIR}", "C:C:"},
        {"{qvdir}|{QvDir}", "C:\\QV\\|C:\\QV\\"},
        {"{Dir QVDIR}", "{Dir QVDIR}"},
        {"{NOSUCH} x", "{NOSUCH} x"},
        {"{QVDIR dir}", "{QVDIR dir}"},
        {"{  dir   QVDIR}", "C:\\QV"},
        {"PATH={QVDIR", "PATH=C:\\QV\\"},
        {"a{QVDIR}b{QVDIR}c", "aC:\\QV\\bC:\\QV\\c"},
        {"{{QVDIR}}", "{C:\\QV\\}"},
        {"{dir NDXDIR}", "\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The drive is assigned after the reset, since a fresh table has DR at A: and the cases
        // expect B:.
        install::reset_vars();
        set("QVDIR", "C:\\QV\\");
        set("DBFDIR", "C:\\QV\\DBF\\");
        set("SDDIR", "D:\\");
        set("NDXDIR", "\\");
        install::src_drive = "B:";
        std::string line = c.line;
        // An unknown name is no error: the result is 1 there too, with the line unchanged.
        EXPECT_EQ(install::expand_line(line), 1);
        EXPECT_EQ(line, c.want);
    }
}

TEST(ExpandLine, RefusesWhatWouldNotFit) {
    struct limit_case {
        std::string value, line;
        int want;
        std::string message;
    };
    // 3 characters of drive and root, 35 letters and the closing backslash make 39, the longest
    // value that is accepted.
    const std::string v39 = "C:\\" + std::string(35, 'A') + "\\";  // 39
    const std::string v40 = v39 + "B";                                // 40
    // The 40-character value passes with drive, which inserts only C:, and fails when inserted
    // whole. Adding a backslash makes 41, and dir takes it back to 40, still one too many. For the
    // whole line, 92 + 39 = 131 fits and 93 + 39 = 132 does not.
    const std::vector<limit_case> cases = {
        {v39, "{QVDIR}", 1, ""},
        {v40, "{QVDIR}", 0, "Value of QVDIR too long for a line (over 39 characters)."},
        {v40, "{drive QVDIR}", 1, ""},
        {v40 + "\\", "{dir QVDIR}", 0, "Value of QVDIR too long for a line (over 39 characters)."},
        {v39, std::string(92, 'x') + "{QVDIR}", 1, ""},  // 131
        {v39, std::string(93, 'x') + "{QVDIR}", 0, "Line too long after substitution (over 131 characters)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Harness h;
        std::string line = c.line;
        int got = 0;
        h.run([&] {
            install::init_console();
            install::reset_vars();
            set("QVDIR", c.value);
            got = install::expand_line(line);
        });
        EXPECT_EQ(got, c.want);
        if (c.want == 0) {
            // A refused line must come back as it went in, not partly substituted.
            EXPECT_EQ(line, c.line);
            EXPECT_EQ(h.row(1), c.message);
        }
    }
}

// Runs one ask handler on `var` with the keys, from row 5 column 20.
struct ask_run {
    // -1 when the handler returned, otherwise the exit code with which the program ended.
    int code;
    std::string value;
};
ask_run ask(Harness& h, const char* var, const std::string& start, const std::string& keys) {
    h.keys(keys);
    ask_run r{};
    r.code = h.run([&] {
        install::init_console();
        install::reset_vars();
        install::install_var* v = install::find_var(var);
        *v->value = start;
        install::move_to(5, 20);
        EXPECT_EQ(v->ask(*v->value), 1);
    });
    // The variable outlives the run, so it can be read once the console work is over.
    r.value = get(var);
    return r;
}

TEST(AskDir, AnswersAreStoredWithDriveAndBackslash) {
    struct dir_case {
        std::string keys, want;
        std::vector<std::string> made;  // directories that must exist afterwards
    };
    // Answers are trimmed, put in upper case and given the drive C: if they name none. A bare d:
    // gets no backslash, as that would turn the drive's current directory into its root. Both y
    // and t agree to creating a directory.
    const std::vector<dir_case> cases = {
        {"c:qv\r", "C:QV\\", {}},
        {"  c:\\qv  \r", "C:\\QV\\", {}},
        {"d:\r", "D:", {}},
        {"\\\r", "C:\\", {}},
        {"\\qv\\tem\r", "C:\\QV\\TEM\\", {}},
        {"\\tools\ry", "C:\\TOOLS\\", {"TOOLS"}},
        {"\\tools\rt", "C:\\TOOLS\\", {"TOOLS"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Harness h;
        // Creates QV and QV\TEM on the way, so the answers naming them raise no create question.
        h.write_file("QV/TEM/x", "");
        auto r = ask(h, "QVDIR", "", c.keys);
        EXPECT_EQ(r.code, -1);
        EXPECT_EQ(r.value, c.want);
        for (const auto& d : c.made) EXPECT_TRUE(h.exists(d)) << d;
    }
}

TEST(AskDir, RefusedAnswersAreAskedAgain) {
    Harness h;
    h.write_file("QV/x", "");
    // No at the create question, then a create that fails (two levels), then
    // an existing directory typed over the last answer.
    const std::string chome = std::string(1, '\0') + static_cast<char>(pc::scan::ctrl_home);
    // chome is an extended key, sent as a zero byte and then its scan code, and lets the next
    // answer replace the refused one.
    auto r = ask(h, "TEMDIR", "", "\\nope\rn" + chome + "\\a\\b\ry" + chome + "qv\r");
    EXPECT_EQ(r.value, "C:QV\\");
    EXPECT_FALSE(h.exists("NOPE"));
    // The failed create of \a\b must not leave its first level behind.
    EXPECT_FALSE(h.exists("A"));
    std::string screen = h.screen();
    EXPECT_NE(screen.find("Directory not found, create it (Y/N)? N\nPlease re-enter."),
              std::string::npos) << screen;
    EXPECT_NE(screen.find("Directory not found, create it (Y/N)? Y\nCannot create this directory\nPlease re-enter."),
              std::string::npos) << screen;
    // The field of the last try opens right after the prompt.
    EXPECT_NE(screen.find("\nPlease re-enter.qv"), std::string::npos) << screen;
}

TEST(AskDir, AnswerTooLongWithDriveIsRefused) {
    Harness h;
    // 78 characters fit the field at column 1; with the drive and the
    // backslash they would be 81.
    const std::string chome = std::string(1, '\0') + static_cast<char>(pc::scan::ctrl_home);
    h.keys(std::string(78, 'x') + "\r" + chome + "\\\r");
    std::string value;
    h.run([&] {
        install::init_console();
        install::reset_vars();
        install::move_to(0, 1);
        install::ask_dir(value);
    });
    EXPECT_EQ(value, "C:\\");
    EXPECT_EQ(h.beeps(), 1);
    EXPECT_EQ(h.row(1), "Please re-enter.\\");
}

TEST(AskCreate, Keys) {
    struct create_case {
        std::string keys;
        int want_code;     // -1 returned, 0 ended the program
        int want_answer;   // when returned
        std::string want_row;  // the question's row afterwards
        int want_bels;     // BEL bytes written through DOS
    };
    // Esc and Ctrl+C end the program only as the first key. After the wrong key x they are refused
    // like it, so x, Esc and Ctrl+C give three BELs before n answers.
    const std::vector<create_case> cases = {
        {"y", -1, 1, "Q? Y", 0},
        {"t", -1, 1, "Q? T", 0},
        {"N", -1, 0, "Q? N", 0},
        {"f", -1, 0, "Q? F", 0},
        {"x\x1b\x03n", -1, 0, "Q? N", 3},
        {"\x1b", 0, 0, "Q?", 0},
        {"\x03", 0, 0, "Q?", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Harness h;
        h.keys(c.keys);
        int answer = -1;
        int code = h.run([&] {
            install::init_console();
            // The leading newline moves the question to row 1, where the checks look for it.
            answer = install::ask_create("\nQ? ");
        });
        EXPECT_EQ(code, c.want_code);
        // When the program ended inside ask_create, answer was never assigned and has nothing to
        // compare.
        if (code == -1) {
            EXPECT_EQ(answer, c.want_answer);
        }
        EXPECT_EQ(h.row(1), c.want_row);
        EXPECT_EQ(std::count(h.output().begin(), h.output().end(), '\x07'), c.want_bels);
        if (c.keys == "\x03") {
            EXPECT_EQ(h.row(2), "^C");
        }
    }
}

TEST(AskHandlers, OnOffLangNdx) {
    struct handler_case {
        const char* var;
        std::string start, keys, want;
        int want_beeps;
        std::string want_ndx;
    };
    // MULTI refuses T, although the create question takes it as yes. For LANG, 0 and 9 are refused
    // with a beep each, then 4 stores FoxPro and also sets NDX to IDX. NDX keeps the case typed
    // and drops the fourth character of abcd with a beep. An empty want_ndx means NDX is not
    // checked.
    const std::vector<handler_case> cases = {
        {"MULTI", "", "yes\r", "ON", 1, ""},
        {"MULTI", "", "n\r", "OFF", 0, ""},
        {"MULTI", "OFF", " y\r", "ON", 0, ""},
        {"MULTI", "", "T\rn\r", "OFF", 1, ""},
        {"LANG", "", "0\r9\r4\r", "FoxPro", 2, "IDX"},
        {"LANG", "", "1\r", "Clipper 5.x", 0, "NTX"},
        {"LANG", "", "2\r", "Clipper Summer 87", 0, "NTX"},
        {"LANG", "", "8\r", "dBXL", 0, "NDX"},
        {"LANG", "Clipper 5.x", "6\r", "dBASE III PLUS", 0, "NDX"},
        {"NDX", "", "nTx\r", "nTx", 0, ""},
        {"NDX", "", "abcd\r", "abc", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.var) + " " + c.keys);
        Harness h;
        auto r = ask(h, c.var, c.start, c.keys);
        EXPECT_EQ(r.code, -1);
        EXPECT_EQ(r.value, c.want);
        EXPECT_EQ(h.beeps(), c.want_beeps);
        if (!c.want_ndx.empty()) {
            EXPECT_EQ(get("NDX"), c.want_ndx);
        }
    }
}

TEST(AskHandlers, RefusedAnswerIsEditedInTheSamePlace) {
    Harness h;
    auto r = ask(h, "MULTI", "", "x\rn\r");
    EXPECT_EQ(r.value, "OFF");
    // The ask helper starts the field at column 20 of row 5. The n stands where the x was and row
    // 6 stays blank, unlike ask_dir, which asks again on a new line.
    EXPECT_EQ(h.row(5).substr(20), "n");
    EXPECT_EQ(h.row(6), "");
}

}  // namespace

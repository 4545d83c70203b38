// The scanner and structure checker: keywords, structures and their
// messages, function definitions and ends, unreachable code, template loads.
#include <gtest/gtest.h>

#include "analyser/analysis/names.h"
#include "analyser/analysis/scanner.h"
#include "analyser/analysis/state.h"
#include "qvflow_fixture.h"

namespace {

using qvtest::QvFixture;

using qvtest::lines;

// Messages shown: "  at line " followed by a digit.
int message_count(const std::string& out) {
    const std::string at_line = "  at line ";
    int n = 0;
    for (std::size_t p = out.find(at_line); p != std::string::npos; p = out.find(at_line, p + 1)) {
        std::size_t d = p + at_line.size();
        if (d < out.size() && out[d] >= '0' && out[d] <= '9') ++n;
    }
    return n;
}

// A template file with the complete list of messages it must raise. The texts are searched for and
// their total is compared, so an empty list demands that no message appears.
struct MessageCase {
    const char* name;
    std::string text;
    std::vector<std::string> messages;  // each with its " at line n"
};

TEST_F(QvFixture, StructureMessages) {
    const MessageCase cases[] = {
        {"keywords in any case, abbreviated, never longer",
         lines({"<<qvcode>>", "Function F", "IF a", "if b", "If c", "ENDI", "Endif", "endif",
                "Ifx = 1", "Endi", "Return", "<<endqvcode>>"}),
         {"Endif has no matching If  at line 10"}},
        {"closers and middles",
         lines({"<<qvcode>>", "Function F", "While a", "Next", "While b", "Endfor", "Else",
                "For i", "If c", "Else", "Endif", "Case 1", "Exit", "Next", "Loop", "Endif",
                "Return", "<<endqvcode>>"}),
         {"Endfor disagrees with current structure, substituting Enddo  at line 6",
          "Else has no matching If  at line 7", "Case has no matching DoCase or Switch  at line 12",
          "Loop is not in a For or While  at line 15", "Endif has no matching If  at line 16"}},
        {"the forms of Do",
         lines({"<<qvcode>>", "Function F", "Do While x", "Enddo", "DO CASE", "Case 1",
                "Otherwise", "Endcase", "DoCase", "End", "Do Report", "Return", "<<endqvcode>>"}),
         {}},
        {"Switch closes with Endsw, End closes anything",
         lines({"<<qvcode>>", "Function F", "Switch x", "Case 1", "Endcase", "Switch y", "End",
                "Return", "<<endqvcode>>"}),
         {"Endcase disagrees with current structure, substituting Endsw  at line 5"}},
        {"returns, the end of a function and unreachable code",
         lines({"<<qvcode>>", "Function F", "If a", "Return 1", "Endif", "Return 2", "",
                "* comment", "x = 1", "y = 2", "Function G", "Return", "Return",
                "<<endqvcode>>"}),
         {"Unreachable code  at line 9",
          "Return is not in a FunctionUnreachable code  at line 13"}},
        {"structures left open",
         lines({"<<qvcode>>", "Function F", "If a", "For i = 1 TO 3", "Function G", "While x",
                "<<endqvcode>>"}),
         {"Unterminated For from line 4  at line 5", "Unterminated If from line 3  at line 5",
          "Unterminated Function from line 2  at line 5",
          "Unterminated While from line 6  at line 8",
          "Unterminated Function from line 5  at line 8"}},
        {"function lines",
         lines({"<<qvcode>>", "Function F(a, b)", "Function ()", "Return", "Function G  * G",
                "Return", "<<endqvcode>>"}),
         {"Garbage on function line  at line 2",
          "Function name missing -- line ignored  at line 3"}},
        {"constructs in template text and in code",
         lines({"Text line", "<<endqvcode>>", "<<If x>>", "<<* comment", "<<Endif>>", "<<qvcode>>",
                "<<If y>>", "Endif", "<<endqvcode>>"}),
         {"Endqvcode in non-QV code  at line 2",
          "<<..>> construct in qvcode segment  at line 7"}},
        {"a function defined twice",
         lines({"<<qvcode>>", "Function F", "Return", "Function f", "Return", "<<endqvcode>>"}),
         {"Doubly-defined function:f  at line 4"}},
    };
    for (const auto& c : cases) {
        h.write_file("T.TLB", c.text);
        h.clear_output();
        EXPECT_EQ(qv({"T.TLB", "/OOUT.LST", "-C"}), 0) << c.name;
        const std::string& out = h.output();
        for (const auto& m : c.messages) EXPECT_TRUE(shown(m)) << c.name << ": " << m << "\n" << out;
        EXPECT_EQ(message_count(out), static_cast<int>(c.messages.size())) << c.name << "\n" << out;
        // Messages never reach the output file.
        std::string file = h.read_file("OUT.LST");
        EXPECT_EQ(file.find("at line"), std::string::npos) << c.name;
        // Clear the screen between cases: the final screen is captured.
        for (int r = 0; r < 25; ++r)
            for (int col = 0; col < 80; ++col) pc::pokew(0xB800, static_cast<std::uint16_t>((r * 80 + col) * 2), 0x0720);
        pc::set_cursor(0, 0);
    }
}

TEST_F(QvFixture, MessagesAreShownInReverseVideoBeforeTheirLine) {
    h.write_file("T.TLB", lines({"<<qvcode>>", "Function F", "Else", "Return", "<<endqvcode>>"}));
    EXPECT_EQ(qv({"T.TLB", "-V", "-X", "-S"}), 0);
    int row = -1;
    for (int r = 0; r < 25; ++r)
        if (h.row(r).find("Else has no matching If") != std::string::npos) row = r;
    // Stops when no row matched, as row is still -1 then and serves as an index below.
    ASSERT_GE(row, 0) << h.screen();
    std::string text = h.row(row);
    // The message has 23 characters at offsets 0 to 22. Of the two blanks before "at line", the
    // one at 23 is still reversed and the one at 24 is normal.
    auto col = static_cast<int>(text.find("Else"));
    EXPECT_EQ(h.at(row, col), 0x70);
    EXPECT_EQ(h.at(row, col + 23), 0x70);  // the blank after the message
    EXPECT_EQ(h.at(row, col + 24), 0x07);  // " at line"
    EXPECT_NE(text.find("  at line 3"), std::string::npos);
    EXPECT_EQ(h.row(row + 1), "   3 Else");
}

// A message that would reach past column 63 starts a row of its own after a
// tab; a shorter one follows the cursor after five blanks.
TEST_F(QvFixture, MessagePlacementByItsLength) {
    // "   2 While b" ends at column 12; five blanks and the 59 characters of the Endfor message
    // would reach 76, past 63, so it gets its own row. "   3 Endfor" ends at 11, and 11 + 5 + 23
    // is 39, so the Else message stays on that row.
    h.write_file("T.TLB", lines({"<<qvcode>>", "While b", "Endfor", "Else", "<<endqvcode>>"}));
    EXPECT_EQ(qv({"T.TLB", "-V", "-X", "-S", "-A"}), 0);
    std::string screen = h.screen();
    EXPECT_NE(screen.find("\n   2 While b\n        Endfor disagrees with current structure, "
                          "substituting Enddo  at line 3\n   3 Endfor     Else has no matching "
                          "If  at line 4\n   4 Else\n"),
              std::string::npos)
        << screen;
}

TEST_F(QvFixture, DoublyDefinedAcrossFiles) {
    h.write_file("A.TLB", lines({"<<qvcode>>", "Function Fn", "Return", "<<endqvcode>>"}));
    h.write_file("B.TLB", lines({"<<qvcode>>", "* other", "Function FN", "Return", "<<endqvcode>>"}));
    EXPECT_EQ(qv({"A.TLB", "B.TLB", "-L", "-V", "-X", "-C"}), 0);
    EXPECT_TRUE(shown("Doubly-defined function:FN  at line 3"));
    EXPECT_EQ(message_count(h.output()), 1);
}

TEST_F(QvFixture, LoadTemAddsTheTemplateOrLibraryToTheFileList) {
    h.write_file("TEMS/MAIN.TEM",
                 lines({"<<qvcode>>", "x = LOAD_TEM(\"parts\")", "y = load_tem(\"other\")",
                        "z = LOAD_TEM(\"NONE\")", "w = LOAD_TEM(\"Parts\")", "<<endqvcode>>"}));
    h.write_file("TEMS/Parts.tem", lines({"part"}));
    h.write_file("LIBS/OTHER.TLB", lines({"other"}));
    EXPECT_EQ(qv({"/TTEMS", "/BLIBS", "MAIN", "-L", "-V", "-X", "-C"}), 0);
    // The comparison is exact, so order counts too: the main template, then the loaded names as
    // they are met. NONE matches no file in either directory and adds nothing.
    EXPECT_EQ(qv::file_list,
              (std::vector<std::string>{"TEMS\\MAIN.TEM", "TEMS\\parts.TEM", "LIBS\\other.TLB"}))
        << h.output();
    // The names stand as the template writes them; the same name in
    // other letters is not added again.
    EXPECT_TRUE(shown("Analyzing file TEMS\\parts.TEM"));
    EXPECT_TRUE(shown("Analyzing file LIBS\\other.TLB"));
}

// A result of 0 means no keyword. Four letters are enough to abbreviate a longer keyword, but "Fo"
// is too short for For, and a word that runs on past a keyword, such as "Ifx", does not match.
TEST_F(QvFixture, KeywordLookup) {
    EXPECT_EQ(qv::kw_lookup("If"), qv::kw_if);
    EXPECT_EQ(qv::kw_lookup("ENDI"), qv::kw_endif);
    EXPECT_EQ(qv::kw_lookup("othe"), qv::kw_otherwise);
    EXPECT_EQ(qv::kw_lookup("Func"), qv::kw_function);
    EXPECT_EQ(qv::kw_lookup("Para"), qv::kw_parameters);
    EXPECT_EQ(qv::kw_lookup("Endc"), qv::kw_endcase);
    EXPECT_EQ(qv::kw_lookup("Ifx"), 0);
    EXPECT_EQ(qv::kw_lookup("Forx"), 0);
    EXPECT_EQ(qv::kw_lookup("Fo"), 0);
    EXPECT_EQ(qv::kw_lookup("End"), qv::kw_end);
    EXPECT_EQ(qv::kw_lookup("Endq"), qv::kw_endqvcode);  // the first keyword it abbreviates
    // Past the eighth character too.
    EXPECT_EQ(qv::kw_lookup("endQVcode"), qv::kw_endqvcode);
    EXPECT_EQ(qv::kw_lookup("PARAMETERS"), qv::kw_parameters);
    EXPECT_EQ(qv::kw_lookup("Parameterz"), 0);
    EXPECT_EQ(qv::kw_lookup("Parameterss"), 0);
    EXPECT_EQ(qv::kw_lookup("Otherwis"), qv::kw_otherwise);
    EXPECT_EQ(qv::kw_lookup("Otherwiso"), 0);
    EXPECT_EQ(qv::kw_name(qv::kw_docase), "DoCase");
    EXPECT_EQ(qv::list_find(qv::lang_words, "dbfs"), 7);
    // Positions count from 1 and 0 means not found. An empty word ends the list, so EF behind the
    // double NUL is out of reach. The length 10 is given because a view made from the bare literal
    // would stop at the first NUL.
    EXPECT_EQ(qv::list_find(std::string_view("AB\0CD\0\0EF\0", 10), "cd"), 2);
    EXPECT_EQ(qv::list_find(std::string_view("AB\0CD\0\0EF\0", 10), "EF"), 0);
}

TEST_F(QvFixture, LineReaderEnds) {
    // CR, LF and CR LF end a line; tabs go to the next multiple of 8;
    // Ctrl-Z ends the file; the text after the last line end is a line.
    h.write_file("R.TXT", "a\rb\nc\r\n\td\tx\r\n\r\nlast\x1a" "gone");
    int fd = pc::dos_open("R.TXT");
    ASSERT_GE(fd, 0);
    qv::LineReader rd;
    rd.start(fd);
    std::vector<std::string> got;
    std::string l;
    while (rd.read_line(l, 256)) got.push_back(l);
    pc::dos_close(fd);
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c", "        d       x", "", "last"}));

    std::string longline(300, 'x');
    // With a limit of 256 a line holds at most 255 characters: the 300 come back as 255 and 45. A
    // line of exactly 255 must not leave an extra empty line behind when its CR LF is read.
    h.write_file("L.TXT", longline + "\r\n" + std::string(255, 'y') + "\r\nz");
    fd = pc::dos_open("L.TXT");
    // The same reader is started again after it reached the end of R.TXT, so start must drop the
    // old state.
    rd.start(fd);
    got.clear();
    while (rd.read_line(l, 256)) got.push_back(l);
    pc::dos_close(fd);
    EXPECT_EQ(got, (std::vector<std::string>{std::string(255, 'x'), std::string(45, 'x'),
                                             std::string(255, 'y'), "z"}));
}

}  // namespace

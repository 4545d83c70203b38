// The listing: line numbers, margins of blanks or action-diagram
// characters, the output file's bytes, reindented copies, the screen's
// pauses, its right edge and the function header.
#include <gtest/gtest.h>

#include "analyser/analysis/state.h"
#include "qvflow_fixture.h"

namespace {

using qvtest::crlf;
using qvtest::QvFixture;

using qvtest::lines;

// Two nested structures with a Loop inside the If, so the jump has to cross a level to reach its
// For. The blanks after "x > 2" must not show up in a listing.
const std::string loop_in_if = lines({"<<qvcode>>", "Function F", "For i = 1 TO n", "   x = i",
                                      "   If x > 2  ", "      Loop", "   Endif", "Next", "Return",
                                      "<<endqvcode>>"});

struct ListingCase {
    const char* name;
    std::string text;
    // Appended after the -V and -X that all cases share.
    std::vector<std::string> options;
    std::string expect;  // written with "\n", compared with CR LF
};

TEST_F(QvFixture, ListingFiles) {
    // With the default indentation of 3, Loop sits two levels deep and its line fills 6 columns:
    // CCh at the For's bar and five CDh. With /I5 it is 10 columns, so nine CDh. The literals are
    // split after a hex escape wherever the next letter, as in For or Endif, would be read as part
    // of it.
    const ListingCase cases[] = {
        {"action diagram", loop_in_if, {},
         "\n   1 <<qvcode>>\n   2 Function F\n   3 \xD6" "For i = 1 TO n\n   4 \xBA  x = i"
         "\n   5 \xBA  \xDAIf x > 2\n   6 \xCC\xCD\xCD\xCD\xCD\xCDLoop\n   7 \xBA  \xC0" "Endif"
         "\n   8 \xD3Next\n   9 Return\n  10 <<endqvcode>>\n  11 "},
        {"indentation with blanks", loop_in_if, {"-A"},
         "\n   1 <<qvcode>>\n   2 Function F\n   3 For i = 1 TO n\n   4    x = i"
         "\n   5    If x > 2\n   6       Loop\n   7    Endif\n   8 Next\n   9 Return"
         "\n  10 <<endqvcode>>\n  11 "},
        {"indentation 5", loop_in_if, {"/I5", "-N"},
         "\n<<qvcode>>\nFunction F\n\xD6" "For i = 1 TO n\n\xBA    x = i\n\xBA    \xDAIf x > 2"
         "\n\xCC\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCDLoop\n\xBA    \xC0" "Endif\n\xD3Next\nReturn"
         "\n<<endqvcode>>\n"},
        {"no margin: template text keeps its leading blanks, << lines lose them",
         lines({"  Hello {name}   ", "   <<If x>>", "  text  ", "<<Endif>>", "<<qvcode>>",
                "   y = 1  ", "<<endqvcode>>"}),
         {"-I", "-N"},
         "\n  Hello {name}\n<<If x>>\n  text\n<<Endif>>\n<<qvcode>>\n   y = 1\n<<endqvcode>>\n"},
        {"without action characters template text has no margin",
         lines({"<<If x>>", "  text  ", "<<Endif>>"}), {"-A", "-N"},
         "\n<<If x>>\n  text\n<<Endif>>\n"},
        {"with action characters template text is trimmed and gets the margin",
         lines({"<<If x>>", "  text  ", "<<Endif>>"}), {"-N"},
         "\n\xDA<<If x>>\n\xB3  text\n\xC0<<Endif>>\n"},
        {"return inside two structures, closers, middles",
         lines({"<<qvcode>>", "Function F", "If a", "While b", "Return", "Enddo", "Else",
                "Switch c", "Case 1", "Otherwise", "Endsw", "Endif", "Return", "<<endqvcode>>"}),
         {"-N"},
         "\n<<qvcode>>\nFunction F\n\xDAIf a\n\xB3  \xD6While b\n<\xC4\xC4\xC4\xC4\xC4Return"
         "\n\xB3  \xD3" "Enddo\n\xC3" "Else\n\xB3  \xD5Switch c\n\xB3  \xC6" "Case 1"
         "\n\xB3  \xC6Otherwise\n\xB3  \xD4" "Endsw\n\xC0" "Endif\nReturn\n<<endqvcode>>\n"},
        {"exit marks from its loop's level; Do While and Do Case",
         lines({"<<qvcode>>", "Function F", "Do While a", "If b", "Exit", "Endif", "Enddo",
                "Do Case", "Case 1", "Endcase", "Return", "<<endqvcode>>"}),
         {"-N"},
         "\n<<qvcode>>\nFunction F\n\xD6" "Do While a\n\xBA  \xDAIf b\n<\xCD\xCD\xCD\xCD\xCD" "Exit"
         "\n\xBA  \xC0" "Endif\n\xD3" "Enddo\n\xD5" "Do Case\n\xC6" "Case 1\n\xD4" "Endcase"
         "\nReturn\n<<endqvcode>>\n"},
        {"a middle without match and a disagreeing closer",
         lines({"<<qvcode>>", "Function F", "For i", "Else", "Endif", "Return", "<<endqvcode>>"}),
         {"-N"},
         "\n<<qvcode>>\nFunction F\n\xD6" "For i\n\xBA  Else\n\xD3" "Endif\nReturn\n<<endqvcode>>\n"},
        {"Function as the last word of its line takes the next line",
         lines({"<<qvcode>>", "Function", "Foo", "Return", "<<endqvcode>>"}), {},
         "\n   1 <<qvcode>>\n   3 Foo\n   4 Return\n   5 <<endqvcode>>\n   6 "},
        // The second "<" is the delimiter of an empty token and the token
        // after it ends the line: a lone "<<" finds no keyword and the next
        // line stands on its own.  Do, like Function, reads on.
        {"Do at the end of its line takes the next line, a lone << does not",
         lines({"<<", "If x>>", "  text", "<<qvcode>>", "Do", "While y", "Enddo", "<<endqvcode>>"}),
         {"-N"},
         "\n<<\nIf x>>\ntext\n<<qvcode>>\n\xD6While y\n\xD3" "Enddo\n<<endqvcode>>\n"},
        {"the margin is emptied at each function",
         lines({"<<qvcode>>", "Function F", "If a", "Function G", "x = 1", "Return",
                "<<endqvcode>>"}),
         {"-N"}, "\n<<qvcode>>\nFunction F\n\xDAIf a\nFunction G\nx = 1\nReturn\n<<endqvcode>>\n"},
        {"a file without a last line end", "<<qvcode>>\r\nx\r\ny", {}, "\n   1 <<qvcode>>\n   2 x\n   3 y"},
        {"tabs and lone CR or LF", "a\tb\rc\nd", {}, "\n   1 a       b\n   2 c\n   3 d"},
    };
    for (const auto& c : cases) {
        h.write_file("T.TLB", c.text);
        // The variables lists and the cross-reference are switched off, so the file holds nothing
        // but the listing.
        std::vector<std::string> args{"T.TLB", "-V", "-X"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // Each listing opens with a line end, and each further line is preceded by one. An input
        // that ends in CR LF therefore yields one more, empty line with its own number, such as
        // the 11 after ten lines. An input without a last line end does not.
        EXPECT_EQ(listing(args), crlf(c.expect)) << c.name;
    }
}

TEST_F(QvFixture, DeepMarginGrowsPast80Columns) {
    std::string text = "<<qvcode>>\r\nFunction F\r\n", expect = "\n<<qvcode>>\nFunction F";
    // The Ifs are never closed, so number i starts at column 9 * i. The tenth, with i = 9, already
    // begins at column 81, and the x after all twelve at column 108.
    for (int i = 0; i < 12; ++i) {
        text += "If " + std::to_string(i) + "\r\n";
        expect += "\n" + std::string(9u * static_cast<unsigned>(i), ' ') + "If " + std::to_string(i);
    }
    text += "x\r\n";
    expect += "\n" + std::string(108, ' ') + "x\n" + std::string(108, ' ');  // the last, empty line
    h.write_file("T.TLB", text);
    EXPECT_EQ(listing({"T.TLB", "/I9", "-N", "-A", "-V", "-X"}), crlf(expect));
}

TEST_F(QvFixture, LineTenThousandIsNumberedWithItsLastFourDigits) {
    std::string text;
    for (int i = 0; i < 10000; ++i) text += "x\r\n";
    h.write_file("BIG.TLB", text);
    std::string out = listing({"BIG.TLB", "-V", "-X"});
    EXPECT_EQ(out.substr(out.size() - 23), "\r\n9999 x\r\n0000 x\r\n0001 ");
}

TEST_F(QvFixture, ListingOffListsNothing) {
    h.write_file("T.TLB", loop_in_if);
    // Not even the line end that opens the other listings may be written.
    EXPECT_EQ(listing({"T.TLB", "-L", "-V", "-X"}), "");
}

TEST_F(QvFixture, ReindentedCopyBesideEachInput) {
    h.write_file("SUB/T.TLB", loop_in_if);
    h.write_file("U.TEM", lines({"<<qvcode>>", "If a", "x", "Endif", "<<endqvcode>>"}));
    // U is given without an extension and found as U.TEM. Each copy takes its input's path and
    // base name with the new extension, so SUB/T.TLB gives SUB/T.NEW and not a file in the current
    // directory.
    EXPECT_EQ(qv({"SUB/T.TLB", "U", "/E.NEW", "-N", "-A", "-V", "-C"}), 0);
    // The source must keep its trailing blanks, which the copy drops.
    EXPECT_EQ(h.read_file("SUB/T.TLB"), loop_in_if);
    EXPECT_EQ(h.read_file("SUB/T.NEW"),
              crlf("\n<<qvcode>>\nFunction F\nFor i = 1 TO n\n   x = i\n   If x > 2\n      Loop"
                   "\n   Endif\nNext\nReturn\n<<endqvcode>>\n"));
    // The cross-reference (option X is on) reaches no copy.
    EXPECT_EQ(h.read_file("U.NEW"), crlf("\n<<qvcode>>\nIf a\n   x\nEndif\n<<endqvcode>>\n"));
}

TEST_F(QvFixture, ReindentedCopyGetsTheVariablesLists) {
    h.write_file("T.TLB", lines({"<<qvcode>>", "Function F", "a = b", "Return"}));
    // V stays on while X is off. The variables lists therefore go into the copy, after the
    // function they describe.
    EXPECT_EQ(qv({"T.TLB", "/EBAK", "-N", "-A", "-X", "-C"}), 0);
    EXPECT_EQ(h.read_file("T.BAK"),
              crlf("\n<<qvcode>>\nFunction F\na = b\nReturn"
                   "\n\n* ------------------------------------------------ *"
                   "\n    0 variables declared private in F"
                   "\n* ------------------------------------------------ *\n"
                   "\n\n* ------------------------------------------------ *"
                   "\n    2 variables not declared in F"
                   "\n* ------------------------------------------------ *"
                   "\n  a  b\n* ================================================ *\n\n\n"));
}

TEST_F(QvFixture, DiscWriteErrorEndsTheRun) {
    h.write_file("T.TLB", loop_in_if);
    // The first write of the run fails, which must end it with status 1.
    pc::inject_fault(pc::Op::write, 1);
    EXPECT_EQ(qv({"T.TLB", "/OOUT.LST", "-C"}), 1);
    EXPECT_TRUE(shown("Disc write error"));
}

// ---- The screen -----------------------------------------------------------------------

std::string numbered(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "line" + std::to_string(i) + "\r\n";
    return s;
}

TEST_F(QvFixture, RegularPausesEvery16Lines) {
    h.write_file("T.TLB", numbered(40));
    EXPECT_EQ(qv({"T.TLB", "-V", "-X"}), 0);  // no key: the first pause ends the run
    EXPECT_TRUE(shown("  15 line15"));
    EXPECT_FALSE(shown("  16 line16"));
    // The three bytes are the UTF-8 form of the shaded block around the word, because the output
    // is compared as UTF-8.
    EXPECT_TRUE(shown("\xE2\x96\x92PAUSE\xE2\x96\x92 (C for no regular pauses)..."));

    h.clear_output();
    h.keys("c");  // no more regular pauses
    EXPECT_EQ(qv({"T.TLB", "-V", "-X"}), 0);
    EXPECT_TRUE(shown("  40 line40"));
    EXPECT_EQ(pc::keys_pending(), 0u);

    h.clear_output();
    h.keys("\x1b");
    EXPECT_EQ(qv({"T.TLB", "-V", "-X"}), 0);
    EXPECT_FALSE(shown("  16 line16"));
}

TEST_F(QvFixture, EscAtAPauseKeepsWhatWasListedInTheFile) {
    h.write_file("T.TLB", numbered(40));
    h.keys("\x1b");
    EXPECT_EQ(qv({"T.TLB", "-V", "-X", "/OOUT.LST"}), 0);
    std::string expect;
    for (int i = 1; i <= 15; ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "\n%4d line%d", i, i);
        expect += buf;
    }
    EXPECT_EQ(h.read_file("OUT.LST"), crlf(expect + "\n"));
}

TEST_F(QvFixture, ContinuousListingPausesAfterAMessageOrAnS) {
    h.write_file("T.TLB", numbered(40));
    EXPECT_EQ(qv({"T.TLB", "-V", "-X", "-S"}), 0);
    EXPECT_TRUE(shown("  40 line40"));

    // A message asks for a pause at the next multiple of 16 lines.
    std::string text = numbered(40);
    text.replace(text.find("line20"), 6, "<<qvcode>>\r\nElse\r\n<<endqvcode>>");
    h.write_file("T.TLB", text);
    h.clear_output();
    EXPECT_EQ(qv({"T.TLB", "-V", "-X", "-S"}), 0);
    EXPECT_TRUE(shown("Else has no matching If  at line 21"));
    EXPECT_TRUE(shown("  31 line29"));
    EXPECT_FALSE(shown("  32 line30"));
    EXPECT_TRUE(shown("PAUSE\xE2\x96\x92 (S for regular pauses)..."));

    // An s pressed meanwhile: the prompt comes and goes at line 16 and the
    // listing steps from then on (pausing at line 32).
    h.write_file("T.TLB", numbered(40));
    h.clear_output();
    h.keys("s");
    EXPECT_EQ(qv({"T.TLB", "-V", "-X", "-S"}), 0);
    EXPECT_EQ(pc::keys_pending(), 0u);
    EXPECT_TRUE(shown("  31 line31"));
    EXPECT_FALSE(shown("  32 line32"));
    EXPECT_TRUE(shown("PAUSE\xE2\x96\x92 (C for no regular pauses)..."));
}

TEST_F(QvFixture, PromptVanishesAndTheListingGoesOnInItsPlace) {
    // With 20 lines there is one pause, at 16. The next would come at 32, so a single key takes
    // the run to its end.
    h.write_file("T.TLB", numbered(20));
    h.keys("x");
    EXPECT_EQ(qv({"T.TLB", "-V", "-X"}), 0);
    std::string screen = h.output();
    EXPECT_NE(screen.find("  15 line15\n  16 line16\n"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("PAUSE"), std::string::npos);
}

TEST_F(QvFixture, LongLineCutOnTheScreenWholeInTheFile) {
    std::string longline(100, 'w');
    h.write_file("T.TLB", longline + "\r\nnext");
    EXPECT_EQ(qv({"T.TLB", "-V", "-X", "/OOUT.LST"}), 0);
    EXPECT_EQ(h.read_file("OUT.LST"), "\r\n   1 " + longline + "\r\n   2 next");
    // The number and its blank take 5 of the 80 columns, which leaves 75 for the text. The next
    // line follows at once, so the rest of the long line has not wrapped onto a row of its own.
    EXPECT_TRUE(shown("   1 " + longline.substr(0, 75) + "\n   2 next"));
}

TEST_F(QvFixture, FunctionHeaderOnTheScreen) {
    h.write_file("LIBRARY1.TLB",
                 lines({"<<qvcode>>", "Function A_VERY_LONG_FUNCTION_NAME_INDEED", "Return"}));
    // With -L no source lines are shown, but the header for the function still appears.
    EXPECT_EQ(qv({"LIBRARY1", "-L", "-V", "-X"}), 0);
    int row = -1;
    for (int r = 0; r < 25; ++r)
        if (h.row(r).rfind("  File:", 0) == 0) row = r;
    ASSERT_GE(row, 0);
    // The function name is cut to 24 characters and fills columns 45 to 68.
    EXPECT_EQ(h.row(row), "  File: LIBRARY1.TLB  at line   2, function: A_VERY_LONG_FUNCTION_NAM");
    // Attribute 07h is normal and 70h is reversed. The cells on both sides of each border are
    // checked, which pins the reversed fields to columns 7 to 20 for the file and 44 to 69 for the
    // function.
    EXPECT_EQ(h.at(row, 6), 0x07);
    EXPECT_EQ(h.at(row, 7), 0x70);   // the blank before the file name
    EXPECT_EQ(h.at(row, 20), 0x70);  // the padding to 13
    EXPECT_EQ(h.at(row, 21), 0x07);
    EXPECT_EQ(h.at(row, 43), 0x07);
    EXPECT_EQ(h.at(row, 44), 0x70);
    EXPECT_EQ(h.at(row, 69), 0x70);  // the blank after the name
    EXPECT_EQ(h.at(row, 70), 0x07);
}

}  // namespace

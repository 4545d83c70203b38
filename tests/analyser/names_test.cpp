// Variables lists after each section and the cross-reference after the
// last file, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "analyser/analysis/names.h"
#include "pc/machine.h"
#include "qvflow_fixture.h"

namespace {

using qvtest::crlf;
using qvtest::QvFixture;

using qvtest::lines;

// The expected texts are put together with plain line feeds and go through crlf() only in the
// comparison. These bars are fixed text, so their width does not follow the title between them.
const char* const bar = "* ------------------------------------------------ *";
const char* const end_bar = "\n* ================================================ *\n\n";

// Builds one list: two line ends, the title between two bars, then the items. The number is passed
// apart from the items, so a test states both and a wrong count shows even when the names are
// right. With no items the text simply ends after the second bar's line end.
std::string var_list(int n, const std::string& title, const std::string& owner,
                     const std::string& items) {
    return std::string("\n\n") + bar + "\n    " + std::to_string(n) + title + owner + "\n" + bar +
           "\n" + items;
}

// The private list comes before the undeclared one, and a single closing bar ends the pair. A
// section without variables still gets both lists, with 0 in their titles.
std::string vars(const std::string& owner, int np, const std::string& priv, int nu,
                 const std::string& undecl) {
    return var_list(np, " variables declared private in ", owner, priv) +
           var_list(nu, " variables not declared in ", owner, undecl) + end_bar;
}

TEST_F(QvFixture, VariablesListsOfEachSection) {
    // Names sort by character code, so Xyz stands before a. XYZ and xyz fall together with Xyz,
    // and a later Private line adds q to the same list. Max, the member after the dot, both
    // strings, %e and 9f are no variables, while the name after Do is listed.
    h.write_file("T.TEM",
                 lines({"<<qvcode>>", "* comment", "", "Function F", "Private a, Xyz",
                        "x = a + XYZ + b.member + \"str c\" + 'd' + %e + 9f + Count + Len",
                        "Do Report", "xyz = Max(1, 2)", "Private q", "Return", "Function G",
                        "Return", "<<endqvcode>>", "more text", "Total: {qty * price} units {n.f}"}));
    // The text after the qvcode segment makes a second section that still carries the owner G.
    // Only names inside braces are taken from it, and {n.f} gives n alone.
    EXPECT_EQ(listing({"T.TEM", "-L", "-X"}),
              crlf(vars("F", 3, "  Xyz  a  q", 4, "  Len  Report  b  x") + vars("G", 0, "", 0, "") +
                   vars("G", 0, "", 3, "  n  price  qty")));
}

TEST_F(QvFixture, NameUsedBeforeItsPrivateLineStandsInBothLists) {
    // The first k comes before any declaration and is listed as undeclared; the k after the
    // Private line adds nothing more. Parameters count as private, which makes three. The lists
    // are written although the file ends without Return or endqvcode.
    h.write_file("T.TLB", lines({"<<qvcode>>", "Function F", "k = 1", "Private k", "k = 2",
                                 "Parameters p1, p2"}));
    EXPECT_EQ(listing({"T.TLB", "-L", "-X"}), crlf(vars("F", 3, "  k  p1  p2", 1, "  k")));
}

TEST_F(QvFixture, TemplateSectionWithTextCountsAndListsWrap) {
    // Each item takes two spaces and ten letters, so six fill 72 columns and a seventh would reach
    // 84; it goes to the next line. Text outside any function has the file name as its owner.
    h.write_file("T.TEM", lines({"Hello {abcdefghi1 + abcdefghi2 + abcdefghi3 + abcdefghi4}",
                                 "{abcdefghi5 + abcdefghi6 + abcdefghi7}"}));
    EXPECT_EQ(listing({"T.TEM", "-L", "-X"}),
              crlf(vars("T.TEM", 0, "", 7,
                        "  abcdefghi1  abcdefghi2  abcdefghi3  abcdefghi4  abcdefghi5  abcdefghi6"
                        "\n  abcdefghi7")));
}

// A name holding a backslash is written as its last part, and the line's
// width still counts it whole.
TEST_F(QvFixture, ListItemsWriteTheFileNamePartAndCountTheWholeName) {
    // The first name has ten characters, so it counts 12 columns with its spaces though only "b"
    // is written. Six items count 72 and the seventh would make 84; counted as written the seven
    // would take 75. The whole name also decides the order, as "b" alone would sort last.
    h.write_file("T.TEM", lines({"{aaaaaaaa\\b + abcdefghi1 + abcdefghi2 + abcdefghi3 + abcdefghi4"
                                 " + abcdefghi5 + abcdefghi6}"}));
    EXPECT_EQ(listing({"T.TEM", "-L", "-X"}),
              crlf(vars("T.TEM", 0, "", 7,
                        "  b  abcdefghi1  abcdefghi2  abcdefghi3  abcdefghi4  abcdefghi5"
                        "\n  abcdefghi6")));
}

TEST_F(QvFixture, NoMemoryForTheVariablesList) {
    h.write_file("T.TLB", lines({"<<qvcode>>", "Function F", "a = b", "Return"}));
    // The limit has to be set before the run starts. The listing then stays empty, without even a
    // title, and the message appears on the screen.
    pc::set_free_memory(2);
    EXPECT_EQ(listing({"T.TLB", "-L", "-X"}), "");
    EXPECT_TRUE(shown("Not enuf core for vars listing"));
}

TEST_F(QvFixture, CrossReference) {
    // Each entry gives the callers above its arrow line and the callees below. Beta is called
    // twice from Alpha but named once, and Alpha, calling itself, stands on both sides of its own
    // entry. The LOAD_TEM file counts as a callee and gets an entry, whereas the LOAD_LIB name
    // appears nowhere.
    h.write_file("T.TEM", lines({"<<qvcode>>", "x = Alpha(1)", "LOAD_LIB(\"mylib\")",
                                 "y = LOAD_TEM(\"SUB\")", "Function Local", "Return",
                                 "<<endqvcode>>"}));
    h.write_file("SUB.TEM", lines({"<<qvcode>>", "Do Beta", "<<endqvcode>>"}));
    h.write_file("L.TLB", lines({"<<qvcode>>", "Function Alpha", "Beta()", "Alpha()", "Do Beta",
                                 "Return", "Function Beta", "Return", "<<endqvcode>>"}));
    EXPECT_EQ(listing({"T.TEM", "L.TLB", "-L", "-V"}),
              crlf("\n\n  T.TEM  Alpha\n--------> Alpha in L.TLB ---------->\n  Alpha  Beta"
                   "\n\n  Alpha  SUB.TEM\n--------> Beta in L.TLB ---------->"
                   "\n  * Nothing *\n\n  * Nothing * \n--------> Local in T.TEM ---------->"
                   "\n  * Nothing *\n\n  T.TEM\n--------> SUB.TEM ---------->\n  Beta"
                   "\n\n  * Nothing * \n--------> T.TEM ---------->\n  Alpha  SUB.TEM\n"));
}

TEST_F(QvFixture, LongNamesBuiltinNamesAndLinesWithoutOwner) {
    // The two long names differ only in their 34th character. The call on the line before the
    // first function gives variables to B.TLB but no cross-reference entry, and Len() is not
    // counted as a call although the file defines Len.
    h.write_file("B.TLB",
                 lines({"<<qvcode>>", "x = Foo(y)", "Function LONG_FUNCTION_NAME_OF_THIRTY_ONE_A",
                        "LONG_FUNCTION_NAME_OF_THIRTY_ONE_B()", "Len()", "Return",
                        "Function LONG_FUNCTION_NAME_OF_THIRTY_ONE_B", "Return", "Function Len",
                        "Return"}));
    EXPECT_EQ(listing({"B.TLB", "-L"}),
              crlf(vars("B.TLB", 0, "", 2, "  x  y") +
                   vars("LONG_FUNCTION_NAME_OF_THIRTY_ONE_A", 0, "", 0, "") +
                   vars("LONG_FUNCTION_NAME_OF_THIRTY_ONE_B", 0, "", 0, "") +
                   vars("Len", 0, "", 0, "") +
                   "\n\n  * Nothing * \n--------> LONG_FUNCTION_NAME_OF_THIRTY_ONE_A in B.TLB "
                   "---------->\n  LONG_FUNCTION_NAME_OF_THIRTY_ONE_B"
                   "\n\n  LONG_FUNCTION_NAME_OF_THIRTY_ONE_A"
                   "\n--------> LONG_FUNCTION_NAME_OF_THIRTY_ONE_B in B.TLB ---------->"
                   "\n  * Nothing *\n\n  * Nothing * \n--------> Len in B.TLB ---------->"
                   "\n  * Nothing *\n"));
    EXPECT_FALSE(shown("Doubly-defined"));
}

// The cross-reference orders the functions by their whole names, also
// names alike in their first eight characters, whatever order they were
// defined in.
TEST_F(QvFixture, CrossReferenceOrdersByTheWholeName) {
    // By character code E comes before F and F before a, so LONGNAMa is last; without regard to
    // case it would be first. LONGNAME precedes the longer names that begin with it.
    h.write_file("C.TLB", lines({"<<qvcode>>", "Function LONGNAME_B", "Return", "Function LONGNAMF", "Return",
                                 "Function LONGNAME_A", "Return", "Function LONGNAME", "Return",
                                 "Function LONGNAMa", "Return"}));
    const std::string out = listing({"C.TLB", "-L", "-V"});
    std::vector<std::size_t> at;
    for (const char* n : {"LONGNAME", "LONGNAME_A", "LONGNAME_B", "LONGNAMF", "LONGNAMa"}) {
        // The " in C.TLB" part keeps LONGNAME from matching the entry of LONGNAME_A. A missing
        // name must stop the test here, since npos is the largest value and could pass as sorted
        // at the end.
        at.push_back(out.find(std::string("--------> ") + n + " in C.TLB"));
        ASSERT_NE(at.back(), std::string::npos) << n;
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << out;
}

TEST_F(QvFixture, InternKeepsOneCopyPerName) {
    // Names outlive a single run, so the table is emptied first; otherwise an earlier Alpha could
    // make known true at once.
    qv::reset_names();
    bool known = true;
    int a = qv::intern("Alpha", &known);
    EXPECT_FALSE(known);
    EXPECT_EQ(qv::intern("ALPHA", &known), a);
    EXPECT_TRUE(known);
    // The spelling met first is kept, whatever case later uses have.
    EXPECT_EQ(qv::name_text(a), "Alpha");
    // A built-in's name gets no number of its own, yet is reported as known.
    EXPECT_EQ(qv::intern("substr", &known), qv::no_name);
    EXPECT_TRUE(known);
    EXPECT_EQ(qv::intern("", &known), qv::no_name);
    std::string longer(40, 'n');
    int l = qv::intern(longer);
    EXPECT_NE(qv::intern(longer + "x"), l);
    EXPECT_EQ(qv::intern(longer), l);
    EXPECT_EQ(qv::name_text(l), longer);
}

}  // namespace

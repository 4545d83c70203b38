// The built QVflow over a large generated set of templates and libraries:
// every output byte (the files, the screen as standard output, the exit
// status) of several runs goes into one digest, kept here.  Any change to
// what the program writes shows, however deep in a large run it lies; the
// generator meets every kind of line, structure error, name and reference
// the analysis knows.  On a difference the outputs are kept and named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/output_digest.h"

namespace {

// Lines of a generated file, with the file's own line end.
struct Text {
    std::string s;
    const char* eol = "\r\n";
    Text& operator<<(const std::string& line) {
        s += line;
        s += eol;
        return *this;
    }
};

std::string num(int i) { return std::to_string(i); }

// One library function; the shape is picked by the index, so that every
// kind of body recurs throughout the file.
void function(Text& t, int i, int functions, const std::string& prefix) {
    const std::string n = prefix + num(i);
    const std::string callee = prefix + num((i * 7 + 3) % functions);
    const std::string next = prefix + num((i + 1) % functions);
    switch (i % 9) {
    case 0:  // loops, branches, a case selection, calls and built-ins
        t << "Function " + n << "Parameters p1, p2" << "Private a" + num(i) + ", b";
        t << "For j = 1 TO p1" << "   If a" + num(i) + " > j";
        t << "      b = " + callee + "(j) + SUBSTR(p2, 1, 3)" << "      Loop" << "   Else";
        t << "      Do " + next << "   Endif" << "   total = total + j" << "Next";
        t << "While b > 0" << "   b = b - 1" << "Enddo" << "Do Case" << "Case b = 1";
        t << "   c = LEN(p2)" << "Otherwise" << "   c = 0" << "Endcase" << "Return c";
        break;
    case 1:  // structure errors of every kind, unreachable code
        t << "Func " + n << "Private x, X, Total";
        t << "Endif" << "Else" << "Case 1" << "Exit" << "Loop";
        t << "For k = 1 TO 3" << "   If k > 1" << "   Next" << "Endfor";
        t << "While .T." << "   Endsw" << "End" << "Return x" << "   dead = " + callee + "()";
        t << "x = 1";
        break;
    case 2:  // quotes, macros, members, digits, comments, abbreviations
        t << "Function " + n << "Para q";
        t << "s = \"text {in} quotes\" + 'single {q}' + %macro + obj.member + 12abc";
        t << "* a comment line " + num(i) << "&& not a comment" << "Othe";
        t << "If q = \"x\"" << "   r = " + callee + "(\"arg\", q) ; continued" << "   r2 = r * 2";
        t << "Endi" << "Retu r";
        break;
    case 3:  // nesting deeper than the screen is wide, Switch and End
        t << "Function " + n;
        for (int d = 0; d < 30; ++d) t << std::string(std::size_t(d), ' ') + "If lvl" + num(d) + " > 0";
        t << "Switch v" << "Case 1" << "   w = " + next + "(1)" << "Otherwise" << "Endsw";
        for (int d = 29; d >= 0; --d) t << std::string(std::size_t(d), ' ') + (d % 2 ? "End" : "Endif");
        t << "Return";
        break;
    case 4:  // a long name, names in mixed case, a use before the declaration
        t << "Function A_function_name_much_longer_than_thirty_characters_" + num(i);
        t << "Total = TOTAL + total + Zeta + alpha + Alpha";
        t << "Private Zeta, alpha" << "Zeta = " + callee + "(alpha)";
        t << "Do " + callee << "Return Zeta";
        break;
    case 5:  // tabs and a line longer than the line buffer
        t << "Function " + n << "\tIf\ta\t>\tb" << "\t\tc = d\t+\t" + callee + "(e)";
        t << "\tEndif";
        t << "x = " + std::string(300, 'y') + " + " + callee + "(1)";
        t << "Return";
        break;
    case 6:  // no Return: the next definition ends it; a template load
        t << "Function " + n << "t = LOAD_TEM(\"SUB\")" << "u = LOAD_LIB(\"EXTRA\")";
        t << "v = UNDEFINED" + num(i % 40) + "(t) + NOWHERE(u)";
        t << "While u" << "   Exit" << "   u = 0" << "Next";
        break;
    case 7:  // a doubly defined function, and a built-in's name as a function
        t << "Function " + prefix + num(i / 2) << "Return " + next + "()";
        if (i % 63 == 7) t << "Function SUBSTR" << "Return LEN(x)";
        t << "Function " + n << "Do While a" << "Enddo" << "Return";
        break;
    default:  // a plain short function
        t << "Function " + n << "Return " + callee + "(1) + " + next + "(2)";
        break;
    }
    t << "";
}

std::string library(int functions, const std::string& prefix, const char* eol) {
    Text t;
    t.eol = eol;
    t << "<<Title Generated library " + prefix + ">>" << "<<qvcode>>";
    for (int i = 0; i < functions; ++i) {
        function(t, i, functions, prefix);
        if (i % 997 == 500) t << "<<endqvcode>>" << "Text between segments {" + prefix + num(i) + "(1)}"
                              << "<<Function In_text_" + num(i) + ">>" << "text {" + prefix + "1(2)}"
                              << "<<Return>>" << "<<qvcode>>";
    }
    t << "<<endqvcode>>";
    return t.s;
}

std::string tem() {
    Text t;
    t << "<<Title Generated template>>" << "<<* a comment construct>>";
    t << "* Program for {app_name} with {NUMBER_OF_BOXES()} boxes";
    t << "Text {F1(x)} and {LOAD_LIB(\"LIBA\")} and {G2(y)}";
    t << "<<If cond>>" << "  body {name_a.member} {\"quoted\"}" << "<<Else>>" << "<<Endif>>";
    t << "<<Endqvcode>>" << "<<For i = 1 TO 3>>" << "line {i}" << "<<Next>>";
    t << "<<qvcode>>" << "LOAD_LIB(\"libb\")" << "x = LOAD_TEM(\"SUB\")" << "y = F3(x) + G4(x)";
    t << "Do F5" << "<<Title>>" << "Function Tem_Func" << "Return F6(1)" << "<<endqvcode>>";
    t << "<<Function In_template>>" << "text {F7(1)}" << "<<Return>>" << "trailing text";
    return t.s;
}

std::string sub_tem() {
    Text t;
    t << "<<qvcode>>" << "s = F8(1) + G9(2)" << "For i = 1 TO 2" << "<<endqvcode>>";
    t.s += "last line without an end\x1A" "after the end of file";
    return t.s;
}

// The keys of the screen runs: every pause is answered, by turns to go on
// with regular pauses and without.
std::string keys() {
    std::string k;
    for (int i = 0; i < 4000; ++i) k += i % 5 ? 'C' : 'S';
    return k;
}

}  // namespace

TEST(QVflowDigest, LargeGeneratedRunsKeepEveryOutputByte) {
    digest::Scratch s("qvflow-digest");
    ASSERT_FALSE(s.dir.empty());
    digest::write(s.dir / "GEN.TEM", tem());
    digest::write(s.dir / "SUB.TEM", sub_tem());
    digest::write(s.dir / "LIBA.TLB", library(1500, "F", "\r\n"));
    digest::write(s.dir / "libb.tlb", library(400, "G", "\n"));
    digest::write(s.dir / "KEYS", keys());

    const std::string qv = "PC_HEADLESS=1 PC_DRIVES=\"C=" + s.dir.string() + "\" '" TEST_BIN_DIR "/QVflow' ";
    const struct {
        const char* args;
        const char* input;
    } runs[] = {
        {"GEN.TEM LIBA LIBB /OALL.LST -C", ""},
        {"'*.TLB' GEN /I4 -A -N /OPLAIN.LST -C", ""},
        {"GEN LIBA.TLB LIBB -I -V /OX.LST -C", ""},
        {"GEN LIBA LIBB /M1 /OMIN1.LST", ""},
        {"GEN LIBA LIBB /MO /OMINO.LST", ""},
        {"GEN LIBA LIBB /M2MIN1.LST /OMINLIB.TLB", ""},
        {"SUB LIBB /E.RE", "KEYS"},
        {"LIBB GEN -X /I2", "KEYS"},
    };
    digest::Fnv f;
    std::vector<std::string> outs;
    for (const auto& r : runs) {
        digest::Run got = digest::run(s.dir, qv + r.args, r.input);
        EXPECT_EQ(got.status, 0) << r.args << "\n" << got.out.substr(0, 2000);
        f.bytes(r.args);
        digest::add(f, got);
        outs.push_back(got.out);
    }
    digest::tree(f, s.dir);
    // The digest of the outputs as the program writes them; a change that
    // means to alter an output states it here.
    const std::string expected = "d228bed7555172d2";
    if (f.hex() != expected) {
        s.keep = true;
        for (std::size_t i = 0; i < outs.size(); ++i) digest::write(s.dir / ("run" + std::to_string(i) + ".out"), outs[i]);
    }
    EXPECT_EQ(f.hex(), expected) << "outputs kept in " << s.dir;
}

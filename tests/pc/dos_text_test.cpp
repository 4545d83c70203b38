// DOS text lines as both the analyser and the installer read them: the
// line ends, Ctrl-Z, tabs, the length limit, and what the end of the file
// gives in each of the two ways of taking it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/dos_text.h"
#include "pc/testing/harness.h"

namespace {

using Lines = std::vector<std::string>;
using pc::DosLineReader;

Lines read_all(const std::string& bytes, std::size_t max_chars, DosLineReader::AtEnd at_end) {
    pc::testing::Harness h;
    h.write_file("T.TXT", bytes);
    pc::File f(pc::dos_open("T.TXT"));
    DosLineReader rd(f.handle(), at_end);
    Lines got;
    std::string line;
    while (rd.read_line(line, max_chars) && got.size() < 10000) got.push_back(line);
    return got;
}

TEST(DosText, LinesOfEveryEndingAndTheEndOfTheFile) {
    const std::string x8(8, 'x');
    const struct {
        const char* name;
        std::size_t max_chars;
        std::string bytes;
        Lines nothing, empty_line;  // the lines of each way of taking the end
    } cases[] = {
        {"CR, LF, CR LF", 8, "a\rb\nc\r\nd", {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
        {"line end last", 8, "a\r\n", {"a"}, {"a", ""}},
        {"empty file", 8, "", {}, {""}},
        {"Ctrl-Z inside a line", 8, "ab\x1a" "cd\r\n", {"ab"}, {"ab"}},
        {"Ctrl-Z after a line end", 8, "ab\r\n\x1a" "cd", {"ab"}, {"ab", ""}},
        {"tabs to multiples of 8", 80, "\tx\ty|", {"        x       y|"}, {"        x       y|"}},
        {"a long line goes on", 8, x8 + "yz", {x8, "yz"}, {x8, "yz"}},
        {"a line end right after a full line", 8, x8 + "\r\nb\n", {x8, "b"}, {x8, "b", ""}},
        {"LF right after a full line", 8, x8 + "\nb", {x8, "b"}, {x8, "b"}},
        {"a tab cut at the end", 8, "xxxxxx\tz", {"xxxxxx  ", "z"}, {"xxxxxx  ", "z"}},
        {"CR LF across two buffers", 5000, std::string(4095, 'q') + "\r\nlast",
         {std::string(4095, 'q'), "last"}, {std::string(4095, 'q'), "last"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_all(c.bytes, c.max_chars, DosLineReader::AtEnd::nothing), c.nothing) << c.name;
        EXPECT_EQ(read_all(c.bytes, c.max_chars, DosLineReader::AtEnd::empty_line), c.empty_line) << c.name;
    }
}

}  // namespace

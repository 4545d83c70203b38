// DOS text files as both the analyser and the installer read and write
// them: lines read with their line ends, Ctrl-Z, tabs, the length limit and
// what the end of the file gives in each of the two ways of taking it; and
// the buffered output file with its disc write errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/dos_out_file.h"
#include "pc/dos_text.h"
#include "pc/testing/harness.h"

namespace {

using Lines = std::vector<std::string>;
using pc::DosLineReader;

Lines read_all(const std::string& bytes, std::size_t max_chars, DosLineReader::AtEnd at_end,
               std::size_t buffer = 4096) {
    pc::testing::Harness h(pc::Config{}, pc::DiskSide::memory);  // the bytes matter, not where they are
    h.write_file("T.TXT", bytes);
    pc::File f(pc::dos_open("T.TXT"));
    DosLineReader rd(f.handle(), at_end, buffer);
    Lines got;
    std::string line;
    while (rd.read_line(line, max_chars) && got.size() < 10000) got.push_back(line);
    // Read as views (into the buffer, or the reader's own string), the
    // lines are the same.
    pc::File again(pc::dos_open("T.TXT"));
    DosLineReader view_rd(again.handle(), at_end, buffer);
    Lines views;
    std::string_view view;
    while (view_rd.read_line(view, max_chars) && views.size() < 10000) views.emplace_back(view);
    EXPECT_EQ(views, got);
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

// The line ends, tabs and Ctrl-Z are found wherever they stand in a line
// (the reader looks at eight bytes at a time), among other control
// characters and bytes of 80h and above, which stay in the line; also
// with a buffer of a few bytes.
TEST(DosText, LineEndsAmongOtherBytesAtEveryPlace) {
    const std::string other = "a\x01\x80\x1f\xff b\x7f\x19\x1b\x0b";
    for (std::size_t buffer : {4096u, 5u}) {
        for (std::size_t n = 0; n < 20; ++n) {
            std::string filler;
            for (std::size_t i = 0; i < n; ++i) filler += other[i % other.size()];
            SCOPED_TRACE("buffer " + std::to_string(buffer) + ", " + std::to_string(n) + " bytes before");
            const auto read = [&](const std::string& bytes) {
                return read_all(bytes, 255, DosLineReader::AtEnd::nothing, buffer);
            };
            EXPECT_EQ(read(filler + "\r\nz"), (Lines{filler, "z"}));
            EXPECT_EQ(read(filler + "\nz"), (Lines{filler, "z"}));
            EXPECT_EQ(read(filler + "\rz"), (Lines{filler, "z"}));
            EXPECT_EQ(read(filler + "\x1az"), (n ? Lines{filler} : Lines{}));
            EXPECT_EQ(read(filler + "\tz"), (Lines{filler + std::string(8 - n % 8, ' ') + "z"}));
            EXPECT_EQ(read(filler), (n ? Lines{filler} : Lines{}));
        }
    }
}

}  // namespace

namespace {

// The buffered output file: blocks go out once `block` bytes are buffered,
// the rest at the close; a short write or a failed close is told, and the
// bytes that reached the file are counted.
TEST(DosOutFile, BlocksCloseAndDiscWriteErrors) {
    {
        pc::testing::Harness h;
        pc::DosOutFile f(4);
        ASSERT_TRUE(f.create("OUT.TXT"));
        EXPECT_TRUE(f.put("abc"));
        EXPECT_EQ(h.read_file("OUT.TXT"), "");  // under a block: still buffered
        EXPECT_TRUE(f.put('d'));
        EXPECT_EQ(h.read_file("OUT.TXT"), "abcd");
        EXPECT_TRUE(f.put("ef"));
        EXPECT_TRUE(f.close());
        EXPECT_FALSE(f.is_open());
        EXPECT_EQ(h.read_file("OUT.TXT"), "abcdef");
        EXPECT_EQ(f.written(), 6u);
        EXPECT_TRUE(f.close()) << "none open";

        ASSERT_TRUE(f.create("OUT.TXT"));
        EXPECT_TRUE(f.put("xy"));
        f.drop();
        EXPECT_EQ(h.read_file("OUT.TXT"), "") << "dropped without writing out";
    }
    {
        pc::testing::Harness h;
        pc::DosOutFile f(4);
        ASSERT_TRUE(f.create("OUT.TXT"));
        pc::inject_fault(pc::Op::write, 1);
        EXPECT_FALSE(f.put("abcd"));
        EXPECT_TRUE(f.is_open());
        EXPECT_TRUE(f.close());
        EXPECT_EQ(f.written(), 0u);
    }
    {
        pc::testing::Harness h;
        pc::DosOutFile f(4);
        ASSERT_TRUE(f.create("OUT.TXT"));
        EXPECT_TRUE(f.put("ab"));
        pc::inject_fault(pc::Op::close, 1);
        EXPECT_FALSE(f.close());
        EXPECT_FALSE(f.is_open());
    }
}

}  // namespace

// The record stream: item encodings, reading past the end, and write
// failures that a plain buffered stream would hide.
#include <gtest/gtest.h>

#include "design/stream.h"
#include "pc/testing/harness.h"

using namespace design;

namespace {

std::string written(void (*fn)(Stream&)) {
    Stream s;
    s.to_memory();
    fn(s);
    return s.bytes();
}

}  // namespace

TEST(DesignStream, ItemEncodings) {
    EXPECT_EQ(written([](Stream& s) { wr_word(0x1234, s); }), std::string("\x34\x12", 2));
    EXPECT_EQ(written([](Stream& s) { wr_word(0xFFFF, s); }), std::string("\xFF\xFF", 2));
    // Absent and empty optional strings are the same lone zero byte.
    EXPECT_EQ(written([](Stream& s) { wr_ostr("", s); }), std::string(1, '\0'));
    EXPECT_EQ(written([](Stream& s) { wr_str("AB", s); }), std::string("AB\0", 3));
    EXPECT_EQ(written([](Stream& s) { wr_bytes("xyz", 2, s); }), "xy");
}

TEST(DesignStream, ReadsPastTheEndAsFF) {
    Stream s;
    Stream::from_bytes(s, std::string("\x01\x02\x03", 3));
    EXPECT_EQ(rd_word(s), 0x0201);
    EXPECT_FALSE(s.eof());
    EXPECT_EQ(rd_word(s), 0xFF03);  // one byte left: high half FFh
    EXPECT_TRUE(s.eof());
    EXPECT_EQ(rd_word(s), 0xFFFF);
    unsigned char run[3];
    rd_bytes(run, 3, s);
    EXPECT_EQ(run[0], 0xFF);
    EXPECT_EQ(run[2], 0xFF);
    EXPECT_EQ(rd_byte(s), -1);

    Stream t;
    Stream::from_bytes(t, "ABC");  // the end inside a string ends it
    std::string str;
    EXPECT_EQ(rd_str(str, t), 3u);
    EXPECT_EQ(str, "ABC");
}

TEST(DesignStream, StringLimits) {
    std::string s255(255, 'x');
    Stream w;
    w.to_memory();
    wr_str(s255, w);
    ASSERT_EQ(w.bytes().size(), 256u);
    Stream r;
    Stream::from_bytes(r, w.bytes() + std::string(1, '\0'));
    EXPECT_EQ(rd_ostr(r), s255);
    EXPECT_EQ(rd_ostr(r), "");  // the empty string reads as absent
    EXPECT_EQ(r.flaw(), nullptr);

    // 256 characters do not fit the staging buffer: noted, tail skipped,
    // and the next item is read from the right place.
    Stream l;
    Stream::from_bytes(l, std::string(256, 'y') + std::string("\0Z", 3));
    EXPECT_EQ(rd_ostr(l).size(), 255u);
    EXPECT_NE(l.flaw(), nullptr);
    EXPECT_EQ(rd_ostr(l), "Z");

    // Counted string: the word, the bytes; a zero byte ends the C string.
    Stream c;
    Stream::from_bytes(c, std::string("\x04\x00" "AB\0C" "\x00\x00" "Q", 9));
    EXPECT_EQ(rd_cstr(c), "AB");
    EXPECT_EQ(rd_cstr(c), "");
    EXPECT_EQ(rd_byte(c), 'Q');
}

TEST(DesignStream, FileWriteFailuresAreReported) {
    pc::testing::Harness h;
    {
        Stream s;
        ASSERT_TRUE(s.create("OK.BIN"));
        for (int i = 0; i < 10000; ++i) wr_word(std::uint16_t(i), s);  // several buffers
        EXPECT_EQ(s.close(), 0);
        EXPECT_EQ(h.read_file("OK.BIN").size(), 20000u);
        Stream r;
        ASSERT_TRUE(r.open_read("ok.bin"));
        for (int i = 0; i < 10000; ++i) ASSERT_EQ(rd_word(r), i);
        EXPECT_EQ(rd_word(r), 0xFFFF);
    }
    struct Case {
        pc::Op op;
        int nth;
    };
    for (Case c : {Case{pc::Op::write, 1}, Case{pc::Op::write, 3}, Case{pc::Op::close, 1}}) {
        pc::reset_dos();
        pc::inject_fault(c.op, c.nth);
        Stream s;
        ASSERT_TRUE(s.create("BAD.BIN"));
        for (int i = 0; i < 10000; ++i) wr_word(std::uint16_t(i), s);
        EXPECT_EQ(s.close(), -1) << int(c.op) << " " << c.nth;
    }
    pc::reset_dos();
    pc::inject_fault(pc::Op::create, 1);
    Stream s;
    EXPECT_FALSE(s.create("NEW.BIN"));
}

/*
 * Takes one pass through the PC layer inside a harness run: a file, the screen, handle output and
 * the keyboard.
 */
#include <gtest/gtest.h>

#include "pc/testing/harness.h"

TEST(PcSmoke, WritesScreenAndFiles) {
    pc::testing::Harness h;
    h.write_file("Foo.Txt", "abc");
    int code = h.run([] {
        pc::File f(pc::dos_open("C:\\FOO.TXT"));
        ASSERT_TRUE(f.ok());
        char buf[4] = {};
        EXPECT_EQ(pc::dos_read(f.handle(), buf, 3), 3);
        EXPECT_STREQ(buf, "abc");
        pc::teletype('H');
        pc::teletype('i');
        pc::dos_write(1, "out\n", 4);
        pc::push_keys("x");
        EXPECT_EQ(pc::dos_wait_input(), 'x');
        // The one pushed key is already taken; the run must still end with code 0.
        pc::dos_wait_input();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(h.row(0), "Hi");
    EXPECT_EQ(h.output(), "out\nHi\n");
}

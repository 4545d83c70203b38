// Aliases of host names that are no DOS names: how they are made, listed,
// reached and kept for the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/testing/harness.h"

namespace {

using pc::testing::Harness;
using Names = std::vector<std::string>;

using pc::testing::find_names;

}  // namespace

TEST(DosNames, AliasesOfNamesDosCannotHold) {
    struct Case {
        const char* host;
        int n;
        const char* alias;
    };
    const Case cases[] = {
        {"my design.sd", 1, "MYDESI~1.SD"}, {"caf\xc3\xa9.sd", 1, "CAF_~1.SD"},
        {"two.dots.sd", 2, "TWODOT~2.SD"},  {"name.longext", 1, "NAME~1.LON"},
        {"a b", 12, "AB~12"},               {"\xc3\xa9\xc3\xa9", 1, "__~1"},
        {"a+b=c[1].txt", 1, "A_B_C_~1.TXT"},  {"trailing.", 1, "TRAILI~1"},
        {"verylongname", 123456, "V~123456"}, {" .sd", 1, "_~1.SD"},
    };
    for (const auto& c : cases) EXPECT_EQ(pc::dos_alias(c.host, c.n), c.alias) << c.host;
    for (const char* ok : {"A", "abcdefgh.ijk", "MYDESI~1.SD", "x_y-z.$$$"}) EXPECT_TRUE(pc::dos_name_ok(ok)) << ok;
    for (const char* bad : {"abcdefghi", "a.bcde", "a b", "a.b.c", "trailing.", ".hidden", "caf\xc3\xa9"})
        EXPECT_FALSE(pc::dos_name_ok(bad)) << bad;
}

// Every host file is listed and reachable: names DOS cannot hold by their
// aliases, which every call takes and maps back to the host name.
TEST(DosNames, AliasesAreListedReachedAndStableForTheRun) {
    Harness h;
    const Names hosts = {"my design.sd", "My Design.sd", "caf\xc3\xa9.sd", "two.dots.sd", "longdesignname.sd",
                         "MYDESI~1.SD", "plain.sd"};
    for (const auto& n : hosts) h.write_file(n, n);
    h.write_file("my docs/in.sd", "inside");
    // Numbers in sorted order, past the real MYDESI~1.SD.
    EXPECT_EQ(find_names("*.SD"), (Names{"CAF_~1.SD", "LONGDE~1.SD", "MYDESI~1.SD", "MYDESI~2.SD", "MYDESI~3.SD",
                                       "PLAIN.SD", "TWODOT~1.SD"}));
    EXPECT_EQ(find_names("*.*", pc::attr::directory).back(), "TWODOT~1.SD");
    EXPECT_EQ(find_names("MYDOCS~1", pc::attr::directory), Names{"MYDOCS~1"});
    // A pattern matches the host name as well as the alias.
    EXPECT_EQ(find_names("my des*.sd"), (Names{"MYDESI~2.SD", "MYDESI~3.SD"}));
    EXPECT_EQ(find_names("LONGDESIGNNAME.SD"), Names{"LONGDE~1.SD"});
    EXPECT_EQ(find_names("my docs", pc::attr::directory), Names{"MYDOCS~1"});
    auto read = [](const char* p) {
        pc::File f(pc::dos_open(p));
        char buf[32] = {};
        if (!f.ok() || pc::dos_read(f.handle(), buf, sizeof buf - 1) < 0) return std::string("-");
        return std::string(buf);
    };
    struct Trip {
        const char* alias;
        const char* host;
    };
    const Trip trips[] = {{"caf_~1.sd", "caf\xc3\xa9.sd"}, {"LONGDE~1.SD", "longdesignname.sd"},
                          {"MYDESI~1.SD", "MYDESI~1.SD"},   {"MYDESI~2.SD", "My Design.sd"},
                          {"mydesi~3.SD", "my design.sd"},  {"TWODOT~1.SD", "two.dots.sd"},
                          {"MYDOCS~1\\IN.SD", "my docs/in.sd"}};
    for (const auto& t : trips) {
        EXPECT_EQ(pc::host_path(t.alias), h.path(t.host)) << t.alias;
        EXPECT_EQ(read(t.alias), h.read_file(t.host)) << t.alias;
    }
    pc::FindData fd;
    ASSERT_EQ(pc::dos_find_first("LONG*.SD", 0, fd), 1);
    EXPECT_STREQ(fd.name, "LONGDE~1.SD");
    EXPECT_EQ(fd.host_name, "longdesignname.sd");
    EXPECT_EQ(read("longdesignname.sd"), "longdesignname.sd");  // the host name itself works too

    // An alias names one file; the typed long name is shared by two.
    EXPECT_TRUE(pc::File(pc::dos_open("MYDESI~3.SD", pc::read_write)).ok());
    EXPECT_EQ(pc::dos_open("my design.sd", pc::read_write), -1);
    EXPECT_EQ(pc::dos_error(), 5);

    // Renamed away and made again through its alias, the file gets its own
    // host name back, and the alias stays the same.
    ASSERT_EQ(pc::dos_rename("MYDESI~3.SD", "MYDESI~3.OSD"), 0);
    EXPECT_EQ(h.read_file("MYDESI~3.OSD"), "my design.sd");
    EXPECT_FALSE(h.exists("my design.sd"));
    pc::File f(pc::dos_create("MYDESI~3.SD"));
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(pc::dos_write(f.handle(), "new", 3), 3);
    f.close();
    EXPECT_EQ(h.read_file("my design.sd"), "new");
    EXPECT_EQ(pc::host_path("MYDESI~3.SD"), h.path("my design.sd"));
    ASSERT_EQ(pc::dos_rename("LONGDE~1.SD", "other name.sd"), 0);
    EXPECT_EQ(find_names("*.SD"), (Names{"CAF_~1.SD", "MYDESI~1.SD", "MYDESI~2.SD", "MYDESI~3.SD", "OTHERN~1.SD",
                                       "PLAIN.SD", "TWODOT~1.SD"}));
    EXPECT_EQ(pc::dos_delete("OTHERN~1.SD"), 0);
    EXPECT_FALSE(h.exists("other name.sd"));
}

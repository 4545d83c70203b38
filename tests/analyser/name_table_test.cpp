// The analyser's tables of names compared without regard to ASCII case.
#include <gtest/gtest.h>

#include <string>

#include "analyser/analysis/name_table.h"

namespace {

using qv::name_hash;
using qv::NameTable;

// Equal names hash alike and are found under any case; the letters'
// neighbours in the code table (@ [ ` {), bytes of 80h and above and the
// eighth and ninth bytes stay apart.
TEST(NameTable, FindsNamesWithoutRegardToCase) {
    struct Case {
        std::string stored, looked_up;
        bool found;
    };
    const Case cases[] = {
        {"total", "TOTAL", true},
        {"Ask_For_Yn", "ASK_FOR_YN", true},
        {"abcdefghIJKLMNOPqr", "ABCDEFGHijklmnopQR", true},  // across eight-byte groups
        {"a1_Z9", "A1_z9", true},
        {"@", "`", false},
        {"[x", "{x", false},
        {"Z", "z", true},
        {"\x81x", "\x81X", true},
        {"\x81x", "\xA1x", false},
        {"abcdefgh", "abcdefghi", false},
        {"abcdefgh", "abcdefgH", true},
        {"", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored + " / " + c.looked_up);
        NameTable<int> t;
        t.add(c.stored, name_hash(c.stored), 7);
        if (c.found) {
            EXPECT_EQ(name_hash(c.stored), name_hash(c.looked_up));
        }
        const int* v = t.find(c.looked_up);
        EXPECT_EQ(v != nullptr, c.found);
        if (v) {
            EXPECT_EQ(*v, 7);
        }
    }
}

// Many names: all found after the table grows, none after it is emptied,
// and the table is as good as new after that.
TEST(NameTable, GrowsAndEmpties) {
    NameTable<int> t;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 1000; ++i) {
            const std::string n = "Name" + std::to_string(i);
            ASSERT_EQ(t.find(n), nullptr) << n;
            t.add(n, name_hash(n), i);
        }
        EXPECT_EQ(t.size(), 1000u);
        for (int i = 0; i < 1000; ++i) {
            const int* v = t.find("NAME" + std::to_string(i));
            ASSERT_NE(v, nullptr) << i;
            EXPECT_EQ(*v, i);
        }
        EXPECT_EQ(t.find("NAME1000"), nullptr);
        if (round == 0)
            t.clear();
        else
            t.release();
        EXPECT_EQ(t.find("Name5"), nullptr);
        EXPECT_EQ(t.size(), 0u);
    }
}

}  // namespace

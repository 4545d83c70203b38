// The data dictionary (.DIC layout) and the active index / relation lists.
#include <gtest/gtest.h>

#include "design/dictionary.h"
#include "design/index_lists.h"
#include "design/report.h"
#include "design/stream.h"
#include "design/workspace.h"
#include "pc/testing/harness.h"

using namespace design;

namespace {

// Captures the output of write_dict in a memory stream, so the tests below compare the complete
// layout byte for byte.
std::string dic_bytes(const dict& d) {
    Stream s;
    s.to_memory();
    write_dict(d, s);
    return s.bytes();
}

std::string sig() { return std::string(dic_signature.begin(), dic_signature.end()); }
// Low byte first: w(0x0102) yields 02 01.
std::string w(unsigned v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
// Doubles as n empty zero-terminated strings, since an empty string is stored as its terminator
// alone.
std::string z(int n) { return std::string(std::size_t(n), '\0'); }

}  // namespace

TEST(DesignDictionary, NamedAfterTheDesignsBaseName) {
    EXPECT_EQ(create_dict("C:\\QV\\ORDERS.SD")->name, "ORDERS");
    EXPECT_EQ(create_dict("A:X.SD")->name, "X");
    EXPECT_EQ(create_dict("PLAIN")->name, "PLAIN");
    // A dot in a directory is not the design's extension.
    EXPECT_EQ(create_dict("V1.0\\DEMO")->name, "DEMO");
    EXPECT_EQ(create_dict("C:\\V1.0\\DEMO.SD")->name, "DEMO");
}

TEST(DesignDictionary, EmptyTableLayout) {
    dict d;
    add_dictab(d);
    // After the signature come the table count, six empty strings (the name first), w1, and the
    // counts of fields, indexes and relations, all zero here.
    EXPECT_EQ(dic_bytes(d), sig() + w(1) + z(6) + w(0) + w(0) + w(0) + w(0));
}

TEST(DesignDictionary, FieldsLastToFirstAndRecords) {
    dict d;
    DICTAB* t = add_dictab(d);
    t->name = "CUST";
    t->str3 = "s3";
    t->w1 = 0x0102;
    // Added as A, B, C but expected in the file as C, B, A. Tables, in contrast, are written in
    // the order they were added.
    for (const char* n : {"A", "B", "C"}) {
        var v;
        v.name = n;
        v.type = 'N';
        v.width = 8;
        v.dec = 2;
        v.s[9] = "n9";
        EXPECT_TRUE(add_field(*t, v));
    }
    dindex ix;
    ix.str[0] = "BYNAME";
    ix.str[1] = "NAME";
    add_dindex(*t, ix);
    drel rl;
    rl.str[0] = "R";
    add_drel(*t, rl);
    DICTAB* t2 = add_dictab(d);  // a second table, written after the first
    t2->name = "ITEM";

    // The type is a bare character without a terminator, and s[9] closes the record.
    auto field = [](const char* n) { return std::string(n) + '\0' + "N" + w(8) + w(2) + z(9) + "n9" + z(1); };
    // An index record and a relation record both span six strings: BYNAME and NAME leave four zero
    // bytes, R alone leaves five.
    std::string expect = sig() + w(2) +
                         "CUST" + z(1) + z(1) + z(1) + "s3" + z(1) + z(1) + z(1) + w(0x0102) +
                         w(3) + field("C") + field("B") + field("A") +
                         w(1) + "BYNAME" + z(1) + "NAME" + z(1) + z(4) +
                         w(1) + "R" + z(1) + z(5) +
                         "ITEM" + z(1) + z(5) + w(0) + w(0) + w(0) + w(0);
    EXPECT_EQ(dic_bytes(d), expect);
}

TEST(DesignDictionary, ListLimits) {
    dict d;
    for (std::size_t i = 0; i < max_dictabs; ++i) ASSERT_NE(add_dictab(d), nullptr);
    EXPECT_EQ(add_dictab(d), nullptr);
    DICTAB t;
    var v;
    // The same unnamed variable is accepted until the list is full, so add_field must not reject
    // duplicate names.
    for (std::size_t i = 0; i < max_fields; ++i) ASSERT_TRUE(add_field(t, v));
    EXPECT_FALSE(add_field(t, v));
    // Indexes and relations are both held to max_dindex.
    for (std::size_t i = 0; i < max_dindex; ++i) ASSERT_TRUE(add_dindex(t, {}) && add_drel(t, {}));
    EXPECT_FALSE(add_dindex(t, {}));
    EXPECT_FALSE(add_drel(t, {}));
}

struct ActiveLists : ::testing::Test {
    pc::testing::Harness h;
    ltab t;
    void SetUp() override {
        set_report_mode({.unattended = true});
        t.name = "CUST";
    }
    // Undoes the report mode chosen in SetUp, so that it does not carry over into other tests.
    void TearDown() override { reset_report(); }
};

TEST_F(ActiveLists, DuplicatesAndSwitch) {
    // The result is 1 for a name added and 0 for one refused. The last argument decides whether a
    // duplicate is reported or refused silently.
    EXPECT_EQ(add_active_index(t, "BYNAME", false), 1);
    EXPECT_EQ(add_active_index(t, "BYNAME", false), 0);
    EXPECT_EQ(h.output(), "");
    EXPECT_EQ(add_active_index(t, "BYNAME", true), 0);
    EXPECT_EQ(h.output(), "\n  - Index BYNAME is already specified as active.");
    EXPECT_EQ(t.idx.size(), 1u);
    // Each list is compared only with itself; names are case-sensitive.
    EXPECT_EQ(add_active_rel(t, "BYNAME", false), 1);
    EXPECT_EQ(add_active_index(t, "byname", false), 1);
    h.clear_output();
    EXPECT_EQ(add_active_rel(t, "BYNAME", true), 0);
    EXPECT_EQ(h.output(), "\n  - Relation BYNAME is already specified as active.");
}

TEST_F(ActiveLists, ThirtyThirdNameRefused) {
    // The names must differ, because a duplicate returns 0 and would end the test here. Both lists
    // reach 32, so neither counts against the other.
    for (int i = 0; i < 32; ++i) {
        ASSERT_EQ(add_active_index(t, "I" + std::to_string(i), false), 1);
        ASSERT_EQ(add_active_rel(t, "R" + std::to_string(i), false), 1);
    }
    h.clear_output();
    // Unlike a duplicate, a full list is reported even when the last argument is false.
    EXPECT_EQ(add_active_index(t, "EXTRA", false), 0);
    EXPECT_EQ(h.output(),
              "\n  - Maximum number of active indexes (32) already specified in local definition of "
              "DBF CUST.  Refusing to specify index EXTRA as active.");
    h.clear_output();
    EXPECT_EQ(add_active_rel(t, "EXTRA", false), 0);
    EXPECT_EQ(h.output(),
              "\n  - Maximum number of active relations (32) already specified in local definition of "
              "table CUST.  Refusing to specify relation EXTRA as active.");
    EXPECT_EQ(t.idx.size(), 32u);
    EXPECT_EQ(t.rel.size(), 32u);
}

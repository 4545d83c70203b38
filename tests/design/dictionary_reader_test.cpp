// The dictionary reader against the writer: what write_dict writes reads
// back to the same tables (fields in list order) and writes the same bytes
// again; files cut short anywhere, with another signature, counts past the
// limits, strings longer than 255 or bytes after the last table are
// refused with a reason and leave no tables.
#include <gtest/gtest.h>

#include "design/dictionary.h"
#include "design/dictionary_reader.h"
#include "design/stream.h"
#include "tests/design/design_fixtures.h"

using namespace design;
using fixtures::Bytes;

namespace {

std::string written(const dict& d) {
    Stream s;
    s.to_memory();
    write_dict(d, s);
    return s.bytes();
}

int read(const std::string& bytes, dict& d, std::string& why) {
    Stream s;
    Stream::from_bytes(s, bytes);
    return read_dict(d, s, &why);
}

dict sample() {
    dict d;
    DICTAB* t = add_dictab(d);
    t->name = "CUST";
    t->str3 = "x\xE1";
    t->w1 = 0x1234;
    for (const char* n : {"A", "B", "C"}) {
        dfield& f = t->fields.emplace_back();
        f.name = n;
        f.type = 'N';
        f.width = 6;
        f.dec = 2;
        f.s[9] = "last";
    }
    t->indexes.push_back({{"I1", "i1.ntx", "", "", "", "six"}});
    t->relations.push_back({{"R1", "", "", "", "", ""}});
    DICTAB* u = add_dictab(d);  // all absent and empty
    (void)u;
    return d;
}

// The bytes of a .DIC with one table of the given counts (empty records).
std::string counted(unsigned tables, unsigned fields, unsigned idx, unsigned rel) {
    Bytes o;
    o.raw(std::string(dic_signature.begin(), dic_signature.end())).w(tables);
    for (unsigned t = 0; t < std::min(tables, 1u); ++t) {
        o.raw(std::string(6, '\0')).w(0).w(fields);
        for (unsigned f = 0; f < fields; ++f) o.byte(0).byte('C').w(1).w(0).raw(std::string(10, '\0'));
        o.w(idx).raw(std::string(6 * idx, '\0')).w(rel).raw(std::string(6 * rel, '\0'));
    }
    return o;
}

}  // namespace

TEST(DictionaryReader, ReadsWhatTheWriterWroteAndWritesItAgain) {
    const dict d = sample();
    const std::string bytes = written(d);
    dict back;
    back.name = "KEPT";
    std::string why;
    ASSERT_EQ(read(bytes, back, why), 1) << why;
    EXPECT_EQ(back.name, "KEPT");  // the file holds no name
    ASSERT_EQ(back.tables.size(), 2u);
    const DICTAB& t = *back.tables[0];
    ASSERT_EQ(t.fields.size(), 3u);
    // Stored C, B, A; read back in list order.
    EXPECT_EQ(t.fields[0].name, "A");
    EXPECT_EQ(t.fields[2].name, "C");
    EXPECT_EQ(t.fields[1].s[9], "last");
    EXPECT_EQ(t.str3, "x\xE1");
    EXPECT_EQ(t.w1, 0x1234);
    EXPECT_EQ(t.indexes[0].str[5], "six");
    EXPECT_EQ(t.relations[0].str[0], "R1");
    EXPECT_TRUE(written(back) == bytes);
}

TEST(DictionaryReader, EveryCutShortFileIsRefused) {
    const std::string bytes = written(sample());
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        dict d;
        std::string why;
        EXPECT_EQ(read(bytes.substr(0, n), d, why), 0);
        EXPECT_TRUE(d.tables.empty());
        EXPECT_FALSE(why.empty());
    }
}

TEST(DictionaryReader, FilesItCannotHoldAreRefusedWithTheReason) {
    std::string long_name = counted(1, 0, 0, 0);
    long_name.replace(7, 1, std::string(256, 'n') + '\0');
    struct Case {
        const char* label;
        std::string bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"another signature", "QVDX\x1A" + counted(0, 0, 0, 0).substr(5),
         "it is not a dictionary file (its first five bytes are not the signature)"},
        {"empty file", "", "it ends inside its signature"},
        {"bytes after the last table", counted(1, 0, 0, 0) + "x", "bytes follow its last table"},
        {"129 tables", counted(129, 0, 0, 0), "its table count holds 129 tables, more than 128"},
        {"513 fields", counted(1, 513, 0, 0), "table 1 holds 513 fields, more than 512"},
        {"129 indexes", counted(1, 0, 129, 0), "table 1 holds 129 indexes, more than 128"},
        {"129 relations", counted(1, 0, 0, 129), "table 1 holds 129 relations, more than 128"},
        {"name of 256", long_name, "a string is longer than the layout allows (in table 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dict d;
        std::string why;
        EXPECT_EQ(read(c.bytes, d, why), 0);
        EXPECT_EQ(why, c.reason);
        EXPECT_TRUE(d.tables.empty());
    }
    // At the limits it is taken.
    dict d;
    std::string why;
    EXPECT_EQ(read(counted(1, 512, 128, 128), d, why), 1) << why;
}

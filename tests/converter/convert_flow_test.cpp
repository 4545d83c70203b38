// The converter's main flow, in-process: conversion with backup and
// dictionary, files left alone, refusals, the batch of patterns, the
// picker's way out, and every write of a conversion failing in turn.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "converter/convert.h"
#include "converter/screen/screen.h"
#include "design/current_format.h"
#include "design/legacy_formats.h"
#include "design/report.h"
#include "pc/testing/harness.h"
#include "tests/design/design_fixtures.h"

using namespace design;

namespace {

// Each test runs the whole converter against a scratch harness, then compares the files left
// behind and the captured output with what should be there. The reference bytes come from driving
// the design layer directly on in-memory streams, so the file handling under test plays no part in
// them. Converter, screen and report state live outside the harness, so the fixture resets the
// converter and screen whenever it replaces the harness. Tests that need several independent runs
// call for a new harness between them, and queued keys must be in place before the run that reads
// them.
struct ConvertTest : ::testing::Test {
    std::unique_ptr<pc::testing::Harness> h;
    void SetUp() override { fresh(); }
    void TearDown() override {
        sdconv::reset_converter();
        reset_report();
        reset_screen();
        h.reset();
    }
    // Also called between the cases of one test. The explicit h.reset() destroys the old harness
    // before the new one is built; assigning the make_unique result alone would construct the
    // second while the first still existed. On the first call there is no harness, so the early
    // resets are skipped.
    void fresh() {
        if (h) {
            sdconv::reset_converter();
            reset_screen();
        }
        h.reset();
        h = std::make_unique<pc::testing::Harness>();
        sdconv::reset_converter();
        reset_screen();
    }
    // The argv pointers refer to the strings in args, which is taken by value and not resized once
    // they are collected. A negative result from run() means sdconv_main returned, and its own
    // count is passed on. An early end with code 0 becomes 1000, so it cannot be mistaken for a
    // run that returned 0.
    int sdconv(std::vector<std::string> args) {
        args.insert(args.begin(), "SDCONV");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        int rc = -1;
        int ex = h->run([&] { rc = sdconv::sdconv_main(int(argv.size()), argv.data()); });
        return ex >= 0 ? 1000 + ex : rc;  // 1000 + code: the run was ended early
    }
    // What the converter must make of a legacy file: its design and .DIC.
    static std::pair<std::string, std::string> expected(const std::string& legacy, const char* path) {
        // The report mode is shared state, so it is saved here and put back before returning. The
        // path matters because the design stores a name taken from it: a reference made for
        // another path would differ. The dictionary bytes stay empty when no table is in use.
        Workspace ws;
        ReportMode keep = report_mode();
        set_report_mode({.unattended = true, .console = false});
        Stream in;
        Stream::from_bytes(in, legacy);
        load_design(ws, in, path);
        Stream sd, dic;
        sd.to_memory();
        dic.to_memory();
        save_design(ws, sd);
        if (dict_in_use(ws)) write_dict(*ws.dict, dic);
        empty_workspace(ws);
        set_report_mode(keep);
        return {sd.bytes(), dic.bytes()};
    }
};

const std::string sample4 = fixtures::sample_design(4, 1);

}  // namespace

TEST_F(ConvertTest, ConvertsWithBackupAndDictionary) {
    h->write_file("ORDERS.SD", sample4);
    // A backup left from before the run does not block the conversion; the old design replaces it.
    h->write_file("ORDERS.OSD", "an older backup");
    h->clear_output();
    EXPECT_EQ(sdconv({"ORDERS.SD"}), 1);
    EXPECT_EQ(h->output(),
              "\n\n\x0f ORDERS.SD\n  - type 4: QV 2 beta 2 (July 88)"
              "\n  - backing up old version w/tag .OSD\n  - saving new version into ORDERS.SD"
              "\n  - writing data dictionary file 'ORDERS.DIC'");
    auto [sd, dic] = expected(sample4, "ORDERS.SD");
    EXPECT_EQ(h->read_file("ORDERS.OSD"), sample4);
    EXPECT_EQ(h->read_file("ORDERS.SD"), sd);
    EXPECT_EQ(h->read_file("ORDERS.DIC"), dic);
    // The stored name follows the two marker bytes, without its extension. The explicit length 7
    // keeps the terminating NUL in the comparison.
    EXPECT_EQ(sd.substr(2, 7), std::string("ORDERS\0", 7));
    EXPECT_TRUE(sdconv::workspace().boxes.empty() && sdconv::workspace().vars.empty());

    // The second run finds the current layout and changes nothing.
    h->clear_output();
    // The result counts files handled, not files converted, so it is 1 here as well.
    EXPECT_EQ(sdconv({"ORDERS.SD"}), 1);
    EXPECT_EQ(h->output(), "\n\n\x0f ORDERS.SD\n  - type 6: QV 2 beta 3 -- no conversion necessary");
    EXPECT_EQ(h->read_file("ORDERS.SD"), sd);
    // Backing up again would put the converted design over the only copy of the original.
    EXPECT_EQ(h->read_file("ORDERS.OSD"), sample4);
}

TEST_F(ConvertTest, BatchOfPatternsInOrder) {
    using namespace fixtures;
    Box root;
    root.height = 25, root.width = 80;
    // A table is defined but no variable uses it: no .DIC.
    std::string plain = legacy_file(2, {Dbf{"UNUSED.DBF"}}, root, {});
    std::string stealth = Bytes().w(0x777B).raw("rest").b;    // type 5: left alone
    Box tall;
    tall.height = 30;
    std::string refused = legacy_file(4, {}, root, {tall});   // a box higher than the screen
    h->write_file("A.SD", plain);
    h->write_file("B.SD", stealth);
    h->write_file("C.SD", refused);
    h->write_file("D.SD", fixtures::sample_design(-1, 2));
    h->keys(" ");  // for the window of the pattern that matches nothing
    h->clear_output();
    // Refused and untouched files count too, and C.SD counts twice: 1 for its own name, 4 for the
    // wildcard, 0 for the last pattern.
    EXPECT_EQ(sdconv({"C.SD", "*.SD", "NONE*.SD"}), 5);  // C, then A B C D; none
    const std::string& out = h->output();
    EXPECT_EQ(pc::keys_pending(), 0u);
    EXPECT_NE(out.find("\n  - !C.SD cannot be converted: a box of 30 rows is higher than the design's 25"
                       " -- the file is left as it was"),
              std::string::npos);
    // find() gives the first occurrence, so C.SD is located where it was named as an argument,
    // ahead of the wildcard's files.
    EXPECT_LT(out.find("\x0f C.SD"), out.find("\x0f A.SD"));
    EXPECT_LT(out.find("\x0f A.SD"), out.find("\x0f B.SD"));
    EXPECT_LT(out.find("\x0f B.SD"), out.find("\x0f D.SD"));
    EXPECT_NE(out.find("\x0f D.SD\n  - type [QV 1]\n  - backing up"), std::string::npos);

    EXPECT_EQ(h->read_file("A.OSD"), plain);
    EXPECT_FALSE(h->exists("A.DIC"));
    EXPECT_EQ(h->read_file("A.SD").substr(0, 3), std::string("\x7C\x77\0", 3));  // empty dictionary marker
    EXPECT_EQ(h->read_file("B.SD"), stealth);
    EXPECT_FALSE(h->exists("B.OSD"));
    EXPECT_EQ(h->read_file("C.SD"), refused);
    EXPECT_FALSE(h->exists("C.OSD"));
    EXPECT_TRUE(h->exists("D.OSD") && h->exists("D.DIC"));
}

TEST_F(ConvertTest, BackupThatCannotBeMadeLeavesTheFile) {
    h->write_file("A.SD", sample4);
    h->write_file("B.SD", sample4);
    // Only the first rename fails, which is A.SD's; B.SD's goes through and shows that the batch
    // carries on.
    pc::inject_fault(pc::Op::rename, 1);
    h->clear_output();
    EXPECT_EQ(sdconv({"*.SD"}), 2);
    EXPECT_NE(h->output().find("\n  - !can't rename A.SD to A.OSD -- the file is left as it was"
                               "\n\n\x0f B.SD"),
              std::string::npos);
    EXPECT_EQ(h->read_file("A.SD"), sample4);
    EXPECT_FALSE(h->exists("A.OSD") || h->exists("A.DIC"));
    EXPECT_EQ(h->read_file("B.OSD"), sample4);  // the next file is converted

    // A design whose backup or dictionary would have its own name.
    using namespace fixtures;
    const std::string no_dict = legacy_file(4, {}, Box{0, 0, 25, 80}, {});
    struct Case {
        const char* name;
        const std::string& bytes;
        const char* line;  // the refusal, or none: converted
    } cases[] = {
        {"K.OSD", sample4, "\n  - !can't convert K.OSD in place: it has the tag .OSD -- the file is left as it was"},
        {"k.osd", sample4, "\n  - !can't convert k.osd in place: it has the tag .OSD -- the file is left as it was"},
        {"L.DIC", sample4, "\n  - !can't convert L.DIC in place: it has the tag .DIC -- the file is left as it was"},
        {"M.DIC", no_dict, nullptr},
    };
    // With a table in use both .OSD and .DIC are needed, so a design bearing either tag is
    // refused, in whichever case it is written. M.DIC uses no table, so only its backup name
    // matters and it converts in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        h->write_file(c.name, c.bytes);
        h->clear_output();
        EXPECT_EQ(sdconv({c.name}), 1);
        const std::string base = std::string(c.name).substr(0, 1);
        if (c.line) {
            EXPECT_NE(h->output().find(c.line), std::string::npos) << h->output();
            EXPECT_EQ(h->read_file(c.name), c.bytes);
            // Looks for the companion file that does not share the design's own tag: for K.OSD
            // that is K.DIC, for L.DIC it is L.OSD.
            const std::string ext = std::string(c.name).substr(1);
            EXPECT_FALSE(h->exists(base + (ext == ".DIC" ? ".OSD" : ".DIC")));  // nothing made
        } else {
            EXPECT_EQ(h->read_file(base + ".OSD"), c.bytes);
            EXPECT_EQ(h->read_file(c.name).substr(0, 3), std::string("\x7C\x77\0", 3));
        }
    }
}

TEST_F(ConvertTest, TwoDesignsOfOneRunNeverShareABackup) {
    // A.SD and A.XYZ would both be backed up as A.OSD: the second is left
    // as it is, and the first one's old version stays in A.OSD.
    const std::string& other = sample4;  // A.XYZ unchanged shows it was not converted
    h->write_file("A.SD", sample4);
    h->write_file("A.XYZ", other);
    h->clear_output();
    // Unlike a backup from before the run, one made during the run is not replaced. The refused
    // file still counts towards the 2.
    EXPECT_EQ(sdconv({"A.SD", "A.XYZ"}), 2);
    EXPECT_EQ(h->read_file("A.OSD"), sample4);
    EXPECT_EQ(h->read_file("A.XYZ"), other);
    EXPECT_NE(h->output().find("\n  - !can't back up A.XYZ: A.OSD holds the old version of another design "
                               "of this run -- the file is left as it was"),
              std::string::npos)
        << h->output();
}

// A clean run first counts the creates, writes, closes and renames; then the conversion is
// repeated once for each of those calls, with that call failing.
TEST_F(ConvertTest, EveryFailingWriteLeavesTheOriginal) {
    auto [sd, dic] = expected(sample4, "X.SD");
    // Count the operations of one clean conversion.
    h->write_file("X.SD", sample4);
    // Counting starts at the run itself, and the same reset before each injected fault keeps nth
    // pointing at the same call.
    pc::reset_dos();
    ASSERT_EQ(sdconv({"X.SD"}), 1);
    std::map<pc::Op, int> count;
    for (pc::Op op : {pc::Op::create, pc::Op::write, pc::Op::close, pc::Op::rename}) count[op] = pc::op_count(op);
    // Without these floors, counts of zero would let the loops below pass without trying anything.
    ASSERT_GE(count[pc::Op::create], 2);
    ASSERT_GE(count[pc::Op::close], 3);
    std::set<std::string> seen;  // the failure messages met

    for (auto [op, n] : count) {
        for (int nth = 1; nth <= n; ++nth) {
            SCOPED_TRACE(testing::Message() << "op " << int(op) << " call " << nth);
            fresh();
            h->write_file("X.SD", sample4);
            pc::reset_dos();
            pc::inject_fault(op, nth);
            h->clear_output();
            int rc = sdconv({"X.SD"});
            const std::string& out = h->output();
            bool failed = out.find("!") != std::string::npos;
            // Keeps the text from the line break before the first "!" to the end of the output, so
            // that each entry starts with its failure message and includes the lines that follow
            // it.
            if (failed) seen.insert(out.substr(out.rfind('\n', out.find('!'))));
            if (!failed) {
                // Nothing reported: the conversion is complete.
                EXPECT_EQ(rc, 1);
                EXPECT_EQ(h->read_file("X.SD"), sd);
                EXPECT_EQ(h->read_file("X.DIC"), dic);
                EXPECT_EQ(h->read_file("X.OSD"), sample4);
                continue;
            }
            // A failed backup rename happens before anything is changed, so the file is merely
            // skipped and the run returns normally.
            if (out.find("can't rename") != std::string::npos) {
                EXPECT_EQ(rc, 1);
                EXPECT_EQ(h->read_file("X.SD"), sample4);
            } else if (out.find("back under its own name X.SD") != std::string::npos) {
                // The run ends early with code 0, which the helper turns into 1000. By then the
                // backup has been renamed back and no dictionary is left.
                EXPECT_EQ(rc, 1000);  // the run ends
                EXPECT_EQ(h->read_file("X.SD"), sample4);
                EXPECT_FALSE(h->exists("X.OSD"));
                EXPECT_FALSE(h->exists("X.DIC"));
            } else {
                // Otherwise the original did not return to its own name, and the output must say
                // where it is.
                ASSERT_NE(out.find("kept as X.OSD"), std::string::npos) << out;
                EXPECT_EQ(h->read_file("X.OSD"), sample4);
            }
        }
    }
    // Each message below must have been met at least once. rfind(msg, 0) can match only at the
    // start of an entry, so for the first four the line about the restored original must follow
    // directly.
    const char* back = "\n  - the original design is back under its own name X.SD";
    for (std::string msg : {std::string("\n- !some problem opening file 'X.SD', exiting") + back,
                            std::string("\n- !some problem writing file 'X.SD' (disk full?), exiting") + back,
                            std::string("\n- !some problem creating dictionary file 'X.DIC', exiting") + back,
                            std::string("\n- !some problem writing dictionary file 'X.DIC' (disk full?), exiting") + back,
                            std::string("\n  - !can't rename X.SD to X.OSD -- the file is left as it was")})
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const std::string& x) { return x.rfind(msg, 0) == 0; }))
            << msg;
}

TEST_F(ConvertTest, PickerLeftAtOnce) {
    h->write_file("A.SD", sample4);
    h->keys("\x1b");
    EXPECT_EQ(sdconv({}), 0);
    EXPECT_EQ(h->read_file("A.SD"), sample4);
}

TEST_F(ConvertTest, PickerConvertsTheChosenFile) {
    h->write_file("A.SD", sample4);
    h->keys("\r\x1b");  // the first entry, then leave
    // The picker returns 0 even after converting a file, unlike a run with arguments, so the files
    // themselves are the evidence.
    EXPECT_EQ(sdconv({}), 0);
    EXPECT_EQ(h->read_file("A.OSD"), sample4);
    EXPECT_TRUE(h->exists("A.DIC"));
}

TEST_F(ConvertTest, PickerShowsACaseTwinOnceAndRefusesIt) {
    // The twins have different contents, so either one overwriting the other would show.
    const std::string other = fixtures::sample_design(2, 3);
    h->write_file("a.sd", sample4);
    h->write_file("A.SD", other);
    h->keys("\r\x1b");
    EXPECT_EQ(sdconv({}), 0);
    EXPECT_NE(h->output().find("!can't convert A.SD: its name is shared by the host files 'A.SD' and 'a.sd'"),
              std::string::npos)
        << h->output();
    EXPECT_EQ(h->read_file("a.sd"), sample4);
    EXPECT_EQ(h->read_file("A.SD"), other);
    EXPECT_FALSE(h->exists("A.OSD") || h->exists("A.DIC"));
}

TEST_F(ConvertTest, PickerListsLongNamesByAliasAndConvertsThemUnderTheirOwn) {
    h->write_file("longdesignname.sd", sample4);
    h->write_file("my design.sd", sample4);
    h->keys("\r");  // LONGDE~1.SD, the first entry
    // Keys are read in the order queued. After the first conversion the picker is back on its
    // list, and one Down reaches the second entry.
    h->ext(0x50);   // then Down to MYDESI~1.SD
    h->keys("\r\x1b");
    EXPECT_EQ(sdconv({}), 0);
    for (const char* base : {"longdesignname", "my design"}) {
        // Derived names come from the host file's long name and keep its lower case; the alias
        // serves only for choosing the file.
        const std::string b(base);
        EXPECT_TRUE(h->read_file(b + ".osd") == sample4) << base << h->output();
        EXPECT_TRUE(h->exists(b + ".dic")) << base;
        EXPECT_EQ(h->read_file(b + ".sd").substr(0, 2), "\x7C\x77") << base;
    }
    EXPECT_NE(h->output().find("  - writing data dictionary file 'my design.dic'"), std::string::npos) << h->output();
}

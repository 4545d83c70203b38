// DOS files, names, searches, drives, faults and the command interpreter.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "pc/dir_index.h"
#include "pc/dos_names.h"
#include "pc/dos_path_pieces.h"
#include "pc/testing/harness.h"

namespace {

using pc::testing::Harness;

using pc::testing::find_names;

using Names = std::vector<std::string>;

// The first bytes of a DOS file, or "-" when it cannot be opened or read.
std::string read_head(const char* path) {
    pc::File f(pc::dos_open(path));
    char buf[16] = {};
    if (!f.ok() || pc::dos_read(f.handle(), buf, sizeof buf - 1) < 0) return "-";
    return buf;
}

// DOS case is ASCII case: only a to z change, whatever the host's locale
// makes of the other bytes, and a key code above 255 stays as it is.
TEST(DosNames, AsciiCaseOnly) {
    EXPECT_EQ(pc::ascii_upper(std::string_view("az{`\x82\xe9\xff~_09")), "AZ{`\x82\xe9\xff~_09");
    EXPECT_EQ(pc::ascii_upper(128 + 'a'), 128 + 'a');
    EXPECT_EQ(pc::ascii_upper('q'), 'Q');
    const struct {
        const char *a, *b;
        bool same;
    } cases[] = {
        {"Orders.Sd", "ORDERS.SD", true}, {"", "", true},        {"[", "{", false},
        {"^", "~", false},                {"\xe9", "\xc9", false}, {"AB", "ABC", false},
    };
    for (const auto& c : cases) EXPECT_EQ(pc::ascii_same(c.a, c.b), c.same) << c.a << " " << c.b;
}

// A path's pieces as every program takes them apart: the extension is the
// last component's, never a dot in a directory; a drive only in front.
TEST(DosPathPieces, NameAndExtensionOfTheLastComponent) {
    const struct {
        const char* path;
        const char *name, *ext, *without;
    } cases[] = {
        {"C:\\QV\\X.SD", "X.SD", ".SD", "C:\\QV\\X"},
        {"V1.0\\DEMO", "DEMO", "", "V1.0\\DEMO"},
        {"V1.0/DEMO.OLD.SD", "DEMO.OLD.SD", ".SD", "V1.0/DEMO.OLD"},
        {"A:X.SD", "X.SD", ".SD", "A:X"},
        {"A:", "", "", "A:"},
        {"NAME.", "NAME.", ".", "NAME"},
        {"..\\..", "..", "", "..\\.."},
        {".", ".", "", "."},
        {"DIR\\", "", "", "DIR\\"},
        {"AB:X.Y", "AB:X.Y", ".Y", "AB:X"},  // a colon elsewhere is part of the name
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pc::name_part(c.path), c.name) << c.path;
        EXPECT_EQ(pc::ext_part(c.path), c.ext) << c.path;
        EXPECT_EQ(pc::without_ext(c.path), c.without) << c.path;
        EXPECT_EQ(pc::with_ext(c.path, ".OSD"), std::string(c.without) + ".OSD") << c.path;
    }
    EXPECT_TRUE(pc::has_dir("A:X") && pc::has_dir("D/X") && pc::has_dir("\\X"));
    EXPECT_FALSE(pc::has_dir("X.SD") || pc::has_dir("AB:X"));
}

TEST(DosWildcards, EightThreeFields) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.*", "README", true},      {"*.*", "A.B", true},
        {"*", "README", true},        {"*", "A.TXT", false},
        {"*.SD", "demo.sd", true},    {"*.SD", "DEMO.SDX", false},
        {"*.SD", "DEMO", false},      {"X?.T*", "X1.TEM", true},
        {"X?.T*", "X.T", true},       {"X?.T*", "XY1.TEM", false},
        {"X?.T*", "X1.SD", false},    {"A?", "A", true},
        {"A?", "AB", true},           {"A?", "ABC", false},
        {"A?", "A.B", false},         {"???.?", "AB.C", true},
        {"INSTALL.CFG", "install.cfg", true}, {"INSTALL.CFG", "INSTALL.CF", false},
        {"*.", "NOEXT", true},        {"*.", "A.B", false},
        {"AB*X.T", "ABCD.T", true},   // '*' takes the rest of its field
    };
    for (const auto& c : cases)
        EXPECT_EQ(pc::wild_match(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST(DosFind, ListsDosNamesAndAliasesAndDirectoriesOnRequest) {
    Harness h;
    for (const char* f : {"b.sd", "A.SD", "readme", "toolongname.sd", "x.sdxx", ".hidden.sd",
                          "two.dots.sd", "has blank.sd", "pl+us.sd", "sub/inner.sd"})
        h.write_file(f, "x");
    h.write_file("b.sd", "12345");
    const Names files = {"A.SD", "B.SD", "HASBLA~1.SD", "PL_US~1.SD", "README", "TOOLON~1.SD", "TWODOT~1.SD",
                         "X~1.SDX"};
    EXPECT_EQ(find_names("*.*"), files);
    Names with_dir = files;
    with_dir.insert(with_dir.begin() + 5, "SUB");
    EXPECT_EQ(find_names("*.*", pc::attr::directory), with_dir);
    EXPECT_EQ(find_names("*"), (Names{"README"}));
    EXPECT_EQ(find_names("C:\\SUB\\*.*", pc::attr::directory), (Names{".", "..", "INNER.SD"}));
    EXPECT_EQ(find_names("sub/*.sd"), (Names{"INNER.SD"}));
    // A directory named as the pattern is found as an entry, with 10h only.
    EXPECT_EQ(find_names("SUB"), Names{});
    EXPECT_EQ(find_names("SUB", pc::attr::directory), (Names{"SUB"}));

    pc::FindData fd;
    ASSERT_EQ(pc::dos_find_first("B.*", 0, fd), 1);
    EXPECT_EQ(fd.size, 5u);
    EXPECT_EQ(fd.host_name, "b.sd");
    EXPECT_EQ(fd.attrib & pc::attr::directory, 0);
    EXPECT_NE(fd.date, 0);
    EXPECT_EQ(pc::dos_find_next(fd), 0);
    EXPECT_EQ(pc::dos_error(), 18);
    EXPECT_EQ(pc::dos_find_first("*.XYZ", 0, fd), 0);
    EXPECT_EQ(pc::dos_find_first("NOSUCH\\*.*", 0, fd), 0);
    EXPECT_EQ(pc::dos_error(), 3);
}

TEST(DosFind, SnapshotStaysStableWhileFilesAreRenamed) {
    Harness h(pc::Config{}, pc::DiskSide::memory);
    for (const char* f : {"A.SD", "B.SD", "C.SD"}) h.write_file(f, "x");
    Names seen;
    pc::FindData fd;
    for (int ok = pc::dos_find_first("*.SD", 0, fd); ok; ok = pc::dos_find_next(fd)) {
        seen.push_back(fd.name);
        std::string base(fd.name, std::string(fd.name).find('.'));
        ASSERT_EQ(pc::dos_rename(fd.name, (base + ".OSD").c_str()), 0);
        pc::File f(pc::dos_create((base + ".SD").c_str()));
        ASSERT_TRUE(f.ok());
    }
    EXPECT_EQ(seen, (Names{"A.SD", "B.SD", "C.SD"}));
    EXPECT_EQ(find_names("*.OSD").size(), 3u);
}

TEST(DosNames, LookupIgnoresCaseExactMatchWinsNewNamesAsGiven) {
    Harness h;
    h.write_file("abc.txt", "lower");
    h.write_file("Abc.txt", "mixed");
    h.write_file("Dir/Data.Dat", "data");
    EXPECT_EQ(read_head("abc.txt"), "lower");   // exact
    EXPECT_EQ(read_head("ABC.TXT"), "mixed");   // first in sorted order
    EXPECT_EQ(read_head("c:\\DIR\\data.dat"), "data");
    EXPECT_EQ(read_head("C:/dir/./../DIR/DATA.DAT"), "data");
    EXPECT_EQ(read_head("missing.txt"), "-");
    EXPECT_EQ(pc::dos_error(), 2);
    EXPECT_EQ(read_head("nodir\\x.txt"), "-");
    EXPECT_EQ(pc::dos_error(), 3);
    // Wildcards and dots alone name no file: nothing is created or reached.
    for (const char* bad : {"*.SD", "A?.TXT", "DIR\\*\\DATA.DAT", "...", "DIR\\...\\..\\DATA.DAT"}) {
        EXPECT_EQ(pc::dos_create(bad), -1) << bad;
        EXPECT_EQ(pc::dos_error(), 3) << bad;
        EXPECT_EQ(pc::dos_mkdir(bad), -1) << bad;
        EXPECT_EQ(pc::host_path(bad), "") << bad;
    }
    EXPECT_EQ(pc::dos_rename("abc.txt", "*.TXT"), -1);
    EXPECT_EQ(pc::dos_chdir("..."), -1);
    EXPECT_EQ(find_names("*.*", pc::attr::directory), (Names{"ABC.TXT", "DIR"}));
    // A search reports only what its name reaches: here the directory
    // "Notes" (first in sorted order), not the file "notes" in its place.
    h.write_file("notes", "file");
    ASSERT_EQ(::mkdir(h.path("Notes").c_str(), 0777), 0);
    EXPECT_EQ(find_names("NOTES"), Names{});
    EXPECT_EQ(find_names("NOTES", pc::attr::directory), Names{"NOTES"});
    EXPECT_TRUE(pc::dos_is_dir("NOTES"));

    pc::File f(pc::dos_create("dir\\New.Cfg"));
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(pc::dos_write(f.handle(), "hi", 2), 2);
    EXPECT_EQ(f.close(), 0);
    EXPECT_EQ(h.read_file("Dir/New.Cfg"), "hi");
    EXPECT_EQ(pc::host_path("DIR\\NEW.CFG"), h.path("Dir/New.Cfg"));
    // Re-creating under another case truncates the same file.
    pc::File g(pc::dos_create("DIR\\NEW.CFG"));
    ASSERT_TRUE(g.ok());
    EXPECT_EQ(h.read_file("Dir/New.Cfg"), "");
}

// Host entries whose names differ only in case are one DOS name: they are
// read by the stable rule, and no call changes any of them through it.
TEST(DosNames, CaseTwinsAreReadButNeverChangedThroughTheirName) {
    Harness h;
    h.write_file("a.sd", "lower");
    h.write_file("A.SD", "upper");
    h.write_file("b.sd", "single");
    ASSERT_EQ(::mkdir(h.path("d1").c_str(), 0777), 0);
    ASSERT_EQ(::mkdir(h.path("D1").c_str(), 0777), 0);
    EXPECT_EQ(read_head("a.sd"), "lower");  // exact
    EXPECT_EQ(read_head("A.sd"), "upper");  // first in sorted order
    EXPECT_EQ(find_names("*.SD"), (Names{"A.SD", "B.SD"}));
    EXPECT_EQ(pc::host_twins("C:\\A.SD"), (Names{"A.SD", "a.sd"}));
    EXPECT_EQ(pc::host_twins("d1"), (Names{"D1", "d1"}));
    EXPECT_EQ(pc::host_twins("B.SD"), Names{});
    EXPECT_EQ(pc::host_twins("NONE.SD"), Names{});
    // Looked up together, the names give what they give one by one.
    const std::vector<pc::HostName> names = pc::host_names({"C:\\A.SD", "b.SD", "NONE.SD", nullptr, "*.SD"});
    ASSERT_EQ(names.size(), 5u);
    const char* given[] = {"C:\\A.SD", "b.SD", "NONE.SD"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(names[i].host, pc::host_path(given[i])) << given[i];
        EXPECT_EQ(names[i].twins, pc::host_twins(given[i])) << given[i];
        EXPECT_EQ(names[i].exists, i < 2) << given[i];
    }
    for (int i : {3, 4}) EXPECT_TRUE(names[i].host.empty() && !names[i].exists && names[i].twins.empty()) << i;
    // An open for reading that tells what it found reads a twin, and names both.
    pc::HostName opened;
    pc::File r(pc::dos_open_named("A.sd", opened));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(opened.host, pc::host_path("A.sd"));
    EXPECT_TRUE(opened.exists);
    EXPECT_EQ(opened.twins, (Names{"A.SD", "a.sd"}));
    r.close();

    struct Call {
        const char* what;
        int (*call)();
    };
    const Call refused[] = {
        {"create exact", [] { return pc::dos_create("A.SD"); }},
        {"create other case", [] { return pc::dos_create("a.Sd"); }},
        {"open for writing", [] { return pc::dos_open("a.sd", pc::write_only); }},
        {"open for reading and writing", [] { return pc::dos_open("A.SD", pc::read_write); }},
        {"rename the twin", [] { return pc::dos_rename("A.SD", "C.SD"); }},
        {"rename onto the twin", [] { return pc::dos_rename("B.SD", "a.sd"); }},
        {"delete", [] { return pc::dos_delete("a.sd"); }},
        {"mkdir", [] { return pc::dos_mkdir("A.SD"); }},
        {"rmdir", [] { return pc::dos_rmdir("d1"); }},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(c.call(), -1) << c.what;
        EXPECT_EQ(pc::dos_error(), 5) << c.what;
    }
    EXPECT_EQ(h.read_file("a.sd"), "lower");
    EXPECT_EQ(h.read_file("A.SD"), "upper");
    EXPECT_EQ(h.read_file("b.sd"), "single");
    EXPECT_FALSE(h.exists("C.SD"));
    EXPECT_TRUE(pc::dos_is_dir("D1") && pc::dos_is_dir("d1"));
    EXPECT_EQ(pc::dos_chdir("D1"), 0);  // reading a twin directory is allowed
    EXPECT_EQ(pc::dos_chdir(".."), 0);

    // Once one twin is gone (removed on the host) the name is one file again.
    ASSERT_EQ(::unlink(h.path("A.SD").c_str()), 0);
    pc::File w(pc::dos_open("A.SD", pc::read_write));
    EXPECT_TRUE(w.ok());
}

// A create of a name found only in another case truncates that file, as
// DOS does, unless the run has removed the file of that name: a new file
// is meant then, and the other one is left alone.
TEST(DosNames, CreateAfterRemovalNeverTruncatesAnotherCase) {
    Harness h;
    h.write_file("keep.cfg", "old");
    pc::File f(pc::dos_create("KEEP.CFG"));  // the file of that DOS name
    EXPECT_TRUE(f.ok());
    EXPECT_EQ(h.read_file("keep.cfg"), "");
    f.close();

    struct Case {
        const char* what;
        int (*remove)();
    };
    const Case cases[] = {
        {"renamed away", [] { return pc::dos_rename("X.SD", "X.OSD"); }},
        {"deleted", [] { return pc::dos_delete("X.SD"); }},
    };
    for (const auto& c : cases) {
        pc::reset_dos();
        std::remove(h.path("X.OSD").c_str());
        h.write_file("X.SD", "design");
        ASSERT_EQ(c.remove(), 0) << c.what;
        h.write_file("x.sd", "another");  // appears in its place
        EXPECT_EQ(pc::dos_create("X.SD"), -1) << c.what;
        EXPECT_EQ(pc::dos_error(), 5) << c.what;
        EXPECT_EQ(h.read_file("x.sd"), "another") << c.what;
        std::remove(h.path("x.sd").c_str());
        // Without another case in the way the name is created anew.
        pc::File n(pc::dos_create("X.SD"));
        EXPECT_TRUE(n.ok()) << c.what;
        EXPECT_TRUE(h.exists("X.SD")) << c.what;
    }
}

// What other processes do to a directory between the layer's calls is
// seen, also when the layer then changes that directory itself: with the
// host's own times (the outside change a clock tick after the layer read
// the directory), and on a host that keeps times so coarsely that the
// directory's times do not move (all in one tick, then the tick is over).
// The layer's change is a delete or a rename (two changes in one call).
TEST(DosNames, OutsideChangesBetweenTheLayersCallsAreSeen) {
    struct Case {
        std::int64_t tick_ns;  // 0: the host's own times
        int pause_before_ms, pause_after_ms;
        bool rename;
    };
    for (const Case& c : {Case{0, 20, 0, false}, Case{100'000'000, 0, 200, false}, Case{0, 20, 0, true},
                          Case{100'000'000, 0, 200, true}}) {
        SCOPED_TRACE(c.tick_ns);
        SCOPED_TRACE(c.rename ? "rename" : "delete");
        struct Times {
            explicit Times(std::int64_t tick) { pc::detail::coarse_dir_times(tick); }
            ~Times() { pc::detail::coarse_dir_times(0); }
        } times(c.tick_ns);
        Harness h;
        auto into_tick = [&] {
            timespec t{};
            ::clock_gettime(CLOCK_REALTIME, &t);
            return t.tv_nsec % c.tick_ns;
        };
        if (c.tick_ns)
            while (into_tick() > c.tick_ns / 5) ::usleep(1000);
        h.write_file("Keep.txt", "k");
        h.write_file("gone.txt", "g");
        ASSERT_TRUE(pc::File(pc::dos_open("KEEP.TXT")).ok());  // the index is read
        ::usleep(c.pause_before_ms * 1000);
        ASSERT_EQ(std::system(("echo x > '" + h.path("Outside.txt") + "'").c_str()), 0);
        // exact name: found without the index
        ASSERT_EQ(c.rename ? pc::dos_rename("gone.txt", "moved.txt") : pc::dos_delete("gone.txt"), 0);
        ::usleep(c.pause_after_ms * 1000);
        EXPECT_TRUE(pc::File(pc::dos_open("OUTSIDE.TXT")).ok());
        EXPECT_TRUE(pc::File(pc::dos_open("KEEP.TXT")).ok());
        EXPECT_FALSE(pc::File(pc::dos_open("GONE.TXT")).ok());
        EXPECT_EQ(pc::File(pc::dos_open("MOVED.TXT")).ok(), c.rename);
    }
}

// A directory the layer has indexed answers exact names from its index:
// what another process removes or renames there between the layer's calls
// is not found under its old name any more, and the new name is.
TEST(DosNames, IndexedExactNamesFollowOutsideRemovalsAndRenames) {
    Harness h;
    h.write_file("Keep.txt", "k");
    h.write_file("Old.txt", "o");
    h.write_file("Gone.txt", "g");
    ASSERT_TRUE(pc::File(pc::dos_open("KEEP.TXT")).ok());  // another case: the index is read
    ASSERT_TRUE(pc::File(pc::dos_open("Old.txt")).ok());   // the exact names, from it
    ASSERT_TRUE(pc::File(pc::dos_open("Gone.txt")).ok());
    ::usleep(20 * 1000);
    ASSERT_EQ(std::system(("mv '" + h.path("Old.txt") + "' '" + h.path("new.txt") + "' && rm '" +
                           h.path("Gone.txt") + "'").c_str()),
              0);
    EXPECT_FALSE(pc::File(pc::dos_open("Old.txt")).ok());
    EXPECT_EQ(pc::dos_error(), 2);
    EXPECT_FALSE(pc::File(pc::dos_open("Gone.txt")).ok());
    EXPECT_TRUE(pc::File(pc::dos_open("new.txt")).ok());
    EXPECT_TRUE(pc::File(pc::dos_open("NEW.TXT")).ok());
    EXPECT_TRUE(pc::File(pc::dos_open("Keep.txt")).ok());
    // A name created anew goes where the old one was, not onto a stale entry.
    pc::File c(pc::dos_create("Gone.txt"));
    ASSERT_TRUE(c.ok());
    EXPECT_TRUE(h.exists("Gone.txt"));
}

// A directory is never opened as a file, whichever way it is asked for
// and in whichever case it is named; it stays the directory it was.
TEST(DosFiles, DirectoryNamesAreRefusedAsFiles) {
    Harness h;
    ASSERT_EQ(pc::dos_mkdir("Sub"), 0);
    h.write_file("Sub/inner.txt", "i");
    const struct {
        const char* what;
        int (*open)(const char*);
    } ways[] = {
        {"read", [](const char* p) { return pc::dos_open(p, pc::read_only); }},
        {"write", [](const char* p) { return pc::dos_open(p, pc::write_only); }},
        {"read and write", [](const char* p) { return pc::dos_open(p, pc::read_write); }},
        {"create", [](const char* p) { return pc::dos_create(p); }},
    };
    for (const auto& w : ways)
        for (const char* name : {"Sub", "SUB", "C:\\sub"}) {
            SCOPED_TRACE(std::string(w.what) + " " + name);
            EXPECT_EQ(w.open(name), -1);
            EXPECT_EQ(pc::dos_error(), 5);
        }
    EXPECT_TRUE(pc::dos_is_dir("SUB"));
    EXPECT_EQ(h.read_file("Sub/inner.txt"), "i");
}

TEST(DosFiles, HandlesSeekTruncateRenameDelete) {
    Harness h;
    pc::File f(pc::dos_create("F.BIN"));
    ASSERT_TRUE(f.ok());
    EXPECT_GE(f.handle(), 5);
    EXPECT_EQ(pc::dos_write(f.handle(), "0123456789", 10), 10);
    EXPECT_EQ(pc::dos_seek(f.handle(), 4, 0), 4);
    EXPECT_EQ(pc::dos_write(f.handle(), "", 0), 0);  // cuts the file here
    EXPECT_EQ(pc::dos_seek(f.handle(), 0, 2), 4);
    EXPECT_EQ(pc::dos_seek(f.handle(), -2, 1), 2);
    char buf[8] = {};
    EXPECT_EQ(pc::dos_read(f.handle(), buf, 8), 2);
    EXPECT_STREQ(buf, "23");
    EXPECT_EQ(f.close(), 0);
    EXPECT_EQ(pc::dos_read(f.handle(), buf, 1), -1);
    EXPECT_EQ(pc::dos_close(9), -1);
    EXPECT_EQ(pc::dos_error(), 6);

    h.write_file("OTHER", "");
    {
        pc::File shared(pc::dos_open("OTHER", 0x40 | pc::read_write));  // deny none
        EXPECT_EQ(pc::dos_write(shared.handle(), "s", 1), 1);
        EXPECT_EQ(pc::dos_open("OTHER", 3), -1);
        EXPECT_EQ(pc::dos_error(), 12);
    }
    EXPECT_EQ(pc::dos_rename("f.bin", "other"), -1);  // target exists
    EXPECT_EQ(pc::dos_error(), 5);
    EXPECT_EQ(pc::dos_rename("f.bin", "G.BIN"), 0);
    EXPECT_EQ(h.read_file("G.BIN"), "0123");
    EXPECT_EQ(pc::dos_delete("g.bin"), 0);
    EXPECT_FALSE(h.exists("G.BIN"));
    EXPECT_EQ(pc::dos_delete("g.bin"), -1);
    EXPECT_EQ(pc::dos_error(), 2);

    EXPECT_EQ(pc::dos_mkdir("NEWDIR"), 0);
    EXPECT_TRUE(pc::dos_is_dir("newdir"));
    EXPECT_EQ(pc::dos_mkdir("newdir"), -1);
    EXPECT_EQ(pc::dos_open("NEWDIR"), -1);
    EXPECT_EQ(pc::dos_rmdir("NewDir"), 0);
    EXPECT_FALSE(h.exists("NEWDIR"));

    // 15 files fit beside the five standard handles.
    std::vector<pc::File> open;
    for (int i = 0; i < 15; ++i) {
        open.emplace_back(pc::dos_open("OTHER"));
        ASSERT_TRUE(open.back().ok());
    }
    EXPECT_EQ(pc::dos_open("OTHER"), -1);
    EXPECT_EQ(pc::dos_error(), 4);
    pc::reset_dos();  // closes them all
    pc::File again(pc::dos_open("OTHER"));
    EXPECT_TRUE(again.ok());
    for (auto& o : open) o.release();
}

TEST(DosDrives, PerDriveDirectoriesAndChdirTestsFirst) {
    Harness h;
    h.write_file("Qv/Sub/x.dat", "");
    h.write_file("top.dat", "");
    char buf[64];
    EXPECT_EQ(pc::dos_get_drive(), 2);
    ASSERT_EQ(pc::dos_get_cwd(0, buf), 0);
    EXPECT_STREQ(buf, "");

    EXPECT_EQ(pc::dos_chdir("A:QV\\SUB"), 0);  // drive A's directory, not the current drive's
    ASSERT_EQ(pc::dos_get_cwd(1, buf), 0);
    EXPECT_STREQ(buf, "Qv\\Sub");
    ASSERT_EQ(pc::dos_get_cwd(3, buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(pc::dos_set_drive(0), 26);
    EXPECT_EQ(pc::dos_get_drive(), 0);
    EXPECT_TRUE(pc::dos_is_dir("."));
    EXPECT_EQ(pc::host_path("X.DAT"), h.path("Qv/Sub/x.dat"));
    EXPECT_EQ(pc::host_path("..\\..\\..\\..\\TOP.DAT"), h.path("top.dat"));  // stops at the root

    EXPECT_EQ(pc::dos_chdir("NOPE"), -1);
    EXPECT_EQ(pc::dos_error(), 3);
    EXPECT_EQ(pc::dos_chdir("X.DAT"), -1);
    ASSERT_EQ(pc::dos_get_cwd(0, buf), 0);
    EXPECT_STREQ(buf, "Qv\\Sub");
    EXPECT_EQ(pc::dos_chdir(".."), 0);
    ASSERT_EQ(pc::dos_get_cwd(0, buf), 0);
    EXPECT_STREQ(buf, "Qv");
    EXPECT_EQ(pc::dos_get_cwd(27, buf), -1);

    // A directory more than 63 characters deep cannot become current.
    std::string deep = "QV";
    while (deep.size() <= 63) deep += "\\DEEPDIR";
    std::string host = h.dir() + "/Qv";
    for (std::size_t i = 3; i < deep.size(); i += 8) {
        host += "/DEEPDIR";
        ASSERT_EQ(::mkdir(host.c_str(), 0777), 0);
    }
    EXPECT_EQ(pc::dos_chdir(("\\" + deep).c_str()), -1);
    ASSERT_EQ(pc::dos_get_cwd(0, buf), 0);
    EXPECT_STREQ(buf, "Qv");
    // Exactly 63 characters still can.
    const std::string longest = deep.substr(0, deep.size() - 8) + "\\ABCD";
    ASSERT_EQ(longest.size(), 63u);
    ASSERT_EQ(::mkdir((host.substr(0, host.size() - 8) + "/ABCD").c_str(), 0777), 0);
    EXPECT_EQ(pc::dos_chdir(("\\" + longest).c_str()), 0);
    ASSERT_EQ(pc::dos_get_cwd(0, buf), 0);
    EXPECT_EQ(buf, "Qv" + longest.substr(2));
    EXPECT_EQ(pc::dos_chdir("\\QV"), 0);

    pc::reset_dos();
    EXPECT_EQ(pc::dos_get_drive(), 2);
    ASSERT_EQ(pc::dos_get_cwd(1, buf), 0);
    EXPECT_STREQ(buf, "");
}

TEST(DosDrives, PcDrivesMapsLettersOntoHostDirectories) {
    Harness h;
    h.write_file("floppy/INSTALL.CFG", "cfg");
    h.write_file("hd/x", "");
    const std::string mapping = "a=" + h.path("floppy") + ";D=" + h.path("hd") + ";bogus";
    pc::setup_drives(mapping.c_str());
    char buf[64];
    EXPECT_EQ(pc::host_path("A:INSTALL.CFG"), h.path("floppy/INSTALL.CFG"));
    EXPECT_EQ(pc::host_path("A:\\..\\..\\install.cfg"), h.path("floppy/INSTALL.CFG"));
    EXPECT_TRUE(pc::dos_is_dir("D:\\"));
    ASSERT_EQ(pc::dos_get_cwd(4, buf), 0);
    EXPECT_STREQ(buf, "");
    // Unmapped drives name the host file system, current directory where
    // the program started.
    char* here = ::getcwd(nullptr, 0);
    ASSERT_NE(here, nullptr);
    std::string expected = std::string(here).substr(1);
    std::free(here);
    for (char& c : expected)
        if (c == '/') c = '\\';
    if (expected.size() <= 63) {
        ASSERT_EQ(pc::dos_get_cwd(3, buf), 0);
        EXPECT_EQ(std::string(buf), expected);
    } else {
        EXPECT_EQ(pc::dos_get_cwd(3, buf), -1);  // never a truncated path
    }
    pc::map_all_drives(h.dir());
}

TEST(DosFaults, NthCallFailsAsABrokenDiskWould) {
    Harness h;
    pc::inject_fault(pc::Op::create, 2);
    pc::File a(pc::dos_create("A"));
    EXPECT_TRUE(a.ok());
    EXPECT_EQ(pc::dos_create("B"), -1);
    EXPECT_FALSE(h.exists("B"));
    EXPECT_EQ(op_count(pc::Op::create), 2);

    pc::inject_fault(pc::Op::write, 1);
    EXPECT_EQ(pc::dos_write(1, "console\n", 8), 8);  // console output never faults
    EXPECT_EQ(pc::dos_write(a.handle(), "xyz", 3), -1);
    EXPECT_EQ(pc::dos_error(), 29);
    EXPECT_EQ(pc::dos_write(a.handle(), "xyz", 3), 3);

    pc::inject_fault(pc::Op::close, 1);
    int handle = a.handle();
    EXPECT_EQ(a.close(), -1);
    EXPECT_EQ(pc::dos_close(handle), -1);  // closed anyway
    EXPECT_EQ(pc::dos_error(), 6);
    EXPECT_EQ(h.read_file("A"), "xyz");

    pc::inject_fault(pc::Op::rename, 1);
    EXPECT_EQ(pc::dos_rename("A", "C"), -1);
    EXPECT_TRUE(h.exists("A"));
    EXPECT_EQ(pc::dos_rename("A", "C"), 0);

    pc::reset_dos();
    EXPECT_EQ(pc::op_count(pc::Op::create), 0);
    pc::File b(pc::dos_create("B"));
    EXPECT_TRUE(b.ok());
}

TEST(DosExec, RunsComspecWithTheWordAsOneArgument) {
    Harness h;
    const std::string script = h.path("comspec.sh");
    h.write_file("comspec.sh",
                 "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$ARGS_OUT\"\n"
                 "exit 7\n");
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    const std::string out = h.path("args.txt");
    ::setenv("ARGS_OUT", out.c_str(), 1);
    ::setenv("COMSPEC", script.c_str(), 1);
    EXPECT_EQ(pc::dos_exec_comspec("copy a;b $x"), 7);
    EXPECT_EQ(h.read_file("args.txt"), "[" + script + "]\n[/c]\n[copy a;b $x]\n");
    EXPECT_EQ(pc::dos_exec_comspec(""), 7);
    EXPECT_EQ(h.read_file("args.txt"), "[" + script + "]\n[/c]\n[]\n");

    ::setenv("COMSPEC", h.path("missing").c_str(), 1);
    EXPECT_EQ(pc::dos_exec_comspec("x"), -1);
    ::unsetenv("COMSPEC");
    EXPECT_EQ(pc::dos_exec_comspec("exit 4"), 4);
    ::unsetenv("ARGS_OUT");
}

// The child starts where a DOS program would: the current directory of
// the current drive, each drive keeping its own; PWD says the same.
TEST(DosExec, ChildStartsInTheCurrentDirectoryOfTheCurrentDrive) {
    Harness h;
    h.write_file("Qv/Tem/x", "");
    h.write_file("Other/y", "");
    const std::string log = h.path("dirs.log");
    h.write_file("comspec.sh", "#!/bin/sh\necho \"$(pwd -P)|$PWD\" >> '" + log + "'\n");
    ASSERT_EQ(::chmod(h.path("comspec.sh").c_str(), 0755), 0);
    ::setenv("COMSPEC", h.path("comspec.sh").c_str(), 1);
    char* real = ::realpath(h.dir().c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const std::string root(real);
    std::free(real);

    EXPECT_EQ(pc::dos_exec_comspec("X"), 0);      // C:'s root
    ASSERT_EQ(pc::dos_chdir("qv\\tem"), 0);
    ASSERT_EQ(pc::dos_chdir("D:\\OTHER"), 0);
    EXPECT_EQ(pc::dos_exec_comspec("X"), 0);      // C:\QV\TEM, host names as found
    pc::dos_set_drive(3);
    EXPECT_EQ(pc::dos_exec_comspec("X"), 0);      // D:\OTHER
    EXPECT_EQ(h.read_file("dirs.log"), root + "|" + h.dir() + "\n" + root + "/Qv/Tem|" + h.dir() + "/Qv/Tem\n" +
                                           root + "/Other|" + h.dir() + "/Other\n");

    // A current directory gone from the host behind the layer's back: the
    // command cannot be started (path not found), and nothing runs.
    const std::string before = h.read_file("dirs.log");
    ASSERT_EQ(::unlink(h.path("Other/y").c_str()), 0);
    ASSERT_EQ(::rmdir(h.path("Other").c_str()), 0);
    EXPECT_EQ(pc::dos_exec_comspec("X"), -1);
    EXPECT_EQ(pc::dos_error(), 3);
    EXPECT_EQ(h.read_file("dirs.log"), before);
    ::unsetenv("COMSPEC");
}

}  // namespace

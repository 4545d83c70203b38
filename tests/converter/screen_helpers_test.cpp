// Guarded allocation, path building and string helpers.
#include <cstring>

#include "tests/converter/screen_fixture.h"

namespace {

// Adds nothing to ScreenTest; each test gets a fresh machine, and leaked() counts only blocks
// allocated since its start.
class ScreenHelpers : public ScreenTest {};

// The ext argument replaces the extension of name, so a row that repeats the whole name there
// expects that name back, cut to 8.3 where it is longer. A last component of dir that holds a dot
// or wildcard, other than . and .., is dropped as a file name; any other is kept and gets a
// backslash.
TEST_F(ScreenHelpers, MakePathJoinsDirectoryNameAndExtension) {
    struct Case {
        const char *dir, *name, *ext, *want;
    } cases[] = {
        {"C:\\QV", "X.SD", ".OSD", "C:\\QV\\X.OSD"},
        {"C:\\QV\\", "X.SD", ".OSD", "C:\\QV\\X.OSD"},
        {"C:", "X.SD", ".OSD", "C:X.OSD"},
        {"", "*.SD", "*.SD", "*.SD"},
        {"C:\\DATA\\*.SD", "README", "README", "C:\\DATA\\README"},
        {"  A:\\IN\\OLD.SD", "NEW.SD", "NEW.SD", "A:\\IN\\NEW.SD"},  // leading blanks skipped
        {"D:/host/dir", "F.SD", "F.SD", "D:/host/dir\\F.SD"},      // slashes as typed
        {"C:\\QV\\..", "X.SD", "X.SD", "C:\\QV\\..\\X.SD"},         // .. is a directory
        {"C:\\QV\\.", "X.SD", "X.SD", "C:\\QV\\.\\X.SD"},           // and so is .
        {"DATA\\*", "X.SD", "X.SD", "DATA\\X.SD"},                  // a wildcard is no directory
        {"C:\\", "LONGERNAME.TEXT", "LONGERNAME.TEXT", "C:\\LONGERNA.TEX"},  // cut to 8.3
    };
    for (const Case& c : cases) {
        char out[80];
        EXPECT_STREQ(make_path(out, c.dir, c.name, c.ext), c.want) << c.dir << " + " << c.name;
    }
    // With a null buffer the result is a heap block that the caller must release with xfree.
    char* fresh = make_path(nullptr, "B:", "Y.SD", ".DIC");
    EXPECT_STREQ(fresh, "B:Y.DIC");
    xfree(fresh);
}

TEST_F(ScreenHelpers, PathFitsRefusesWhatMakePathWouldCut) {
    // One backslash, 63 letters and one backslash make 65, the longest directory accepted. The
    // drive is not counted, so "C:" in front still fits while one more letter does not.
    const std::string dir65 = "\\" + std::string(63, 'D') + "\\";  // 65 characters
    EXPECT_EQ(path_fits(("C:" + dir65).c_str(), "ABCDEFGH.SD", ".OSD"), 1);
    EXPECT_EQ(path_fits(("C:X" + dir65).c_str(), "A.SD", ".SD"), 0) << "directory of 66";
    EXPECT_EQ(path_fits(("C:\\X" + dir65).c_str(), "A.SD", ".SD"), 0) << "directory of 67";
    EXPECT_EQ(path_fits("C:\\", "NINECHARS.SD", ".SD"), 0);
    EXPECT_EQ(path_fits("C:\\", "A.SD", ".LONG"), 0);
    EXPECT_EQ(path_in_fits("C:\\Q\\*.SD", "X.SD"), 1);
}

TEST_F(ScreenHelpers, NamePiecesAndStripping) {
    // A bare drive keeps its form because "A:\" would mean the root instead of the drive's current
    // directory.
    struct Slash {
        const char *src, *want;
    } slashes[] = {{"A:", "A:"}, {"C:\\QV\\", "C:\\QV\\"}, {"C:\\QV\\*.SD", "C:\\QV\\*.SD"},
                   {"C:\\QV", "C:\\QV\\"}, {"", ""}, {"C:\\QV\\*", "C:\\QV\\*"}, {"sub/", "sub/"}};
    for (const Slash& s : slashes) {
        char out[80];
        EXPECT_STREQ(dir_slash(out, s.src), s.want) << s.src;
    }
    EXPECT_STREQ(name_of("C:X.SD"), "X.SD");
    EXPECT_STREQ(name_of("X.SD"), "X.SD");
    EXPECT_STREQ(name_of("C:\\QV\\X.SD"), "X.SD");
    EXPECT_STREQ(name_of("dir/sub/X.SD"), "X.SD");
    // A name without an extension yields an empty string, not null, so the result can be used as a
    // string unchecked.
    EXPECT_STREQ(ext_of("README"), "");
    EXPECT_STREQ(ext_of("C:\\QV\\X.SD"), ".SD");
    EXPECT_STREQ(ext_of("C:\\V1.0\\*"), "") << "a dot in a directory is no extension";

    struct Strip {
        const char *src, *no_dir, *no_ext;
    } strips[] = {{"C:\\QV\\X.SD", "X.SD", "C:\\QV\\X"}, {"A:X.SD", "X.SD", "A:X"},
                  {"README", "README", "README"}};
    for (const Strip& s : strips) {
        // Each call works on its own writable copy, so an edit by one cannot affect the other's
        // result.
        char a[80], b[80];
        std::strcpy(a, s.src);
        std::strcpy(b, s.src);
        EXPECT_STREQ(strip_dir(a), s.no_dir);
        EXPECT_STREQ(strip_ext(b), s.no_ext);
    }
}

TEST_F(ScreenHelpers, BlanksAndBlocks) {
    struct Trim {
        const char *src, *want;
        // Length after trimming, inner blanks included: "in  ner" is 2 + 2 + 3 = 7.
        int len;
    } trims[] = {{"  a b\t", "a b", 3}, {"     ", "", 0}, {"x", "x", 1}, {"\t in  ner \t", "in  ner", 7}};
    for (const Trim& t : trims) {
        char s[40];
        std::strcpy(s, t.src);
        EXPECT_EQ(trim_blanks(s), t.len) << t.src;
        EXPECT_STREQ(s, t.want);
    }
    char s[] = "  ab \t";
    EXPECT_EQ(skip_blanks(s), s + 2);
    // Points at the last nonblank character itself, the b at index 3, not one past it.
    EXPECT_EQ(last_nonblank(s), s + 3);
    char blanks[] = " \t ";
    EXPECT_EQ(skip_blanks(blanks), blanks) << "nothing but blanks gives s itself";
    EXPECT_EQ(last_nonblank(blanks), blanks);

    std::uint16_t cells[4] = {};
    // The count is in 16-bit cells, not bytes; the untouched fourth cell shows that the fill stops
    // in time.
    fill_cells(cells, 0x7020, 3);
    EXPECT_EQ(cells[2], 0x7020);
    EXPECT_EQ(cells[3], 0);
}

TEST_F(ScreenHelpers, NameCmpIsByteOrder) {
    // name_cmp takes the address of each pointer, as qsort passes elements of a char* array. E9h
    // must compare as unsigned: as a signed char it would be negative and sort before the
    // underscore, 5Fh.
    const char *a = "A.SD", *b = "B.SD", *lo = "_X", *hi = "\xE9";
    EXPECT_LT(name_cmp(&a, &b), 0);
    EXPECT_GT(name_cmp(&b, &a), 0);
    EXPECT_EQ(name_cmp(&a, &a), 0);
    EXPECT_LT(name_cmp(&lo, &hi), 0) << "bytes above 7Fh sort last";
}

TEST_F(ScreenHelpers, AllocationIsChargedToTheMachinesMemory) {
    const std::uint32_t free0 = pc::free_memory();
    const std::uint16_t para0 = pc::dos_largest_block();
    void* p = xcalloc(40000);
    EXPECT_EQ(static_cast<unsigned char*>(p)[39999], 0);
    EXPECT_EQ(pc::free_memory(), free0 - (40000 + 16)) << "size in paragraphs plus a header paragraph";
    // 40000 bytes are 2500 paragraphs, and the header makes 2501.
    EXPECT_EQ(pc::dos_largest_block(), para0 - 2501);
    void* q = xalloc(1);
    // One byte still takes a whole paragraph, plus the header: 32 bytes.
    EXPECT_EQ(pc::free_memory(), free0 - 40016 - 32);
    EXPECT_EQ(leaked(), 2u);
    xfree(p);
    xfree(q);
    xfree(nullptr);
    EXPECT_EQ(pc::free_memory(), free0);
    EXPECT_EQ(leaked(), 0u);
}

TEST_F(ScreenHelpers, OverbookedMemoryEndsTheProgramWithTheSize) {
    pc::set_free_memory(100000);
    video_init();
    gotorc(3, 1);
    // Takes 50016 bytes with its header and leaves 49984, too few for the 60000 asked for next.
    void* kept = xalloc(50000);
    const int code = run([] { xalloc(60000); });
    // Exit status 0 means the program ended inside xalloc; a function that returns normally makes
    // run give -1.
    EXPECT_EQ(code, 0);
    EXPECT_EQ(h->row(3), "malloc: we're sorry, but memory has been overbooked. [60000]");
    EXPECT_EQ(h->row(4), "Please contact your Quorvane representative for a complimentary");
    EXPECT_EQ(h->row(5), "round-trip ticket to any other memory in the continental U.S.");
    EXPECT_EQ(leaked(), 1u) << "the failed request took nothing";
    xfree(kept);
}

TEST_F(ScreenHelpers, RenameExtReplacesTheBackup) {
    h->write_file("X.SD", "new");
    h->write_file("X.OSD", "old backup");
    h->write_file("D.IR/Y.SD", "y");
    h->write_file("D.IR/Z", "z");
    EXPECT_EQ(rename_ext("X.SD", ".OSD"), 0);
    EXPECT_FALSE(h->exists("X.SD"));
    EXPECT_EQ(h->read_file("X.OSD"), "new");
    EXPECT_EQ(rename_ext("D.IR\\Y.SD", ".OSD"), 0) << "a dot in the directory is not the extension";
    EXPECT_EQ(h->read_file("D.IR/Y.OSD"), "y");
    EXPECT_EQ(rename_ext("D.IR\\Z", ".OSD"), 0) << "nor is it when the name has none";
    EXPECT_EQ(h->read_file("D.IR/Z.OSD"), "z");
    // Neither this file nor NOEXT exists, so both renames fail with -1.
    EXPECT_EQ(rename_ext("MISSING.SD", ".OSD"), -1);
    EXPECT_EQ(rename_ext("NOEXT", ".OSD"), -1);
}

}  // namespace

// Directory scan, for_each_match and the file picker on host folders.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tests/converter/screen_fixture.h"

namespace {

class ScreenPicker : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        video_init();
        h->write_file("b.sd", "bee");  // lower case on the host
        h->write_file("A.SD", "ay");
        h->write_file("c.txt", "see");
        h->write_file("README", "read me");
        h->write_file(".hidden.sd", "hidden");
        h->write_file("sub/x.sd", "ex");
        h->write_file("sub/NOTE", "note");
        h->write_file(".git/HEAD.SD", "no");
        ::mkdir(h->path("empty").c_str(), 0755);
        ::mkdir(h->path("only.dirs").c_str(), 0755);
        ::mkdir(h->path("only.dirs/inner").c_str(), 0755);
    }
    // Queues key codes (80h and above as extended keys) and text.
    void press(const std::vector<int>& codes) {
        for (int k : codes) {
            if (k >= 0x80)
                h->ext(static_cast<std::uint8_t>(k - 0x80));
            else
                h->keys(std::string(1, static_cast<char>(k)));
        }
    }
    // The converter's picker call, with its placement; returns what the
    // opened file holds ("" for no file) and leaves the path in result.
    std::string pick(const char* pattern = "*.SD", const char* mode = "rb", int col = 55, const char* dir = "") {
        std::string got = "(exit)";
        run([&] {
            pc::File f = pick_file(result, dir, pattern, "Pick .SD to convert", mode, 3, col);
            got.clear();
            if (f.ok()) {
                char buf[64] = {};
                const int n = pc::dos_read(f.handle(), buf, sizeof buf - 1);
                got = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "(opened)";
            }
        });
        return got;
    }
    std::vector<std::string> names(const scan* s) const {
        std::vector<std::string> v;
        for (int i = 0; i < s->count; ++i) v.push_back(s->names[i]);
        return v;
    }

    char result[80] = {};
};

using namespace key;
using Names = std::vector<std::string>;

TEST_F(ScreenPicker, DirScanListsOrdinaryFilesSortedInUpperCase) {
    struct Case {
        const char* pattern;
        const char* path;
        Names names;
    } cases[] = {
        {"*.SD", "*.SD", {"A.SD", "B.SD"}},  // dot files and directories left out
        {"*.*", "*.*", {"A.SD", "B.SD", "C.TXT", "README"}},
        {"*.sd", "*.sd", {"A.SD", "B.SD"}},
        {"sub", "sub\\*.*", {"NOTE", "X.SD"}},  // a directory scans its *.*
        {"C:\\SUB", "C:\\SUB\\*.*", {"NOTE", "X.SD"}},
        {"empty", "empty", {}},
        {"only.dirs\\*.*", "only.dirs\\*.*", {}},
        {"NOTHING.*", "NOTHING.*", {}},
    };
    for (const Case& c : cases) {
        scan* s = dir_scan(c.pattern);
        EXPECT_STREQ(s->path, c.path) << c.pattern;
        EXPECT_EQ(names(s), c.names) << c.pattern;
        EXPECT_EQ(scan_free(s), 1);
    }
    EXPECT_EQ(scan_free(nullptr), 0);
    EXPECT_EQ(leaked(), 0u);
}

TEST_F(ScreenPicker, DirScanGrowsItsNameStorage) {
    for (int i = 0; i < 150; ++i) h->write_file("many/F" + std::to_string(1000 - i) + ".DAT", "");
    scan* s = dir_scan("many\\*.DAT");
    ASSERT_EQ(s->count, 150);
    EXPECT_STREQ(s->names[0], "F1000.DAT") << "byte order";
    EXPECT_STREQ(s->names[1], "F851.DAT");
    EXPECT_STREQ(s->names[149], "F999.DAT");
    EXPECT_TRUE(std::is_sorted(s->names, s->names + 150,
                               [](const char* a, const char* b) { return std::strcmp(a, b) < 0; }));
    scan_free(s);
    EXPECT_EQ(leaked(), 0u);
}

TEST_F(ScreenPicker, ForEachMatchBuildsEachPath) {
    struct Case {
        const char* pattern;
        Names paths;
    } cases[] = {
        {"*.SD", {"A.SD", "B.SD"}},
        {"A.SD", {"A.SD"}},
        {"sub", {"sub\\NOTE", "sub\\X.SD"}},
        {"C:\\SUB", {"C:\\SUB\\NOTE", "C:\\SUB\\X.SD"}},
        {"README", {"README"}},  // a file without extension stays itself
        {"*", {"README"}},
        {"sub/*", {"sub/NOTE"}},
        {"C:*.TXT", {"C:C.TXT"}},
    };
    for (const Case& c : cases) {
        Names got;
        int n = -1;
        EXPECT_EQ(run([&] { n = for_each_match(c.pattern, [&](const char* p) { got.push_back(p); }); }), -1);
        EXPECT_EQ(n, static_cast<int>(c.paths.size())) << c.pattern;
        EXPECT_EQ(got, c.paths) << c.pattern;
        for (const auto& p : got) EXPECT_TRUE(pc::File(pc::dos_open(p.c_str())).ok()) << p;
    }
}

TEST_F(ScreenPicker, ForEachMatchReportsNoMatch) {
    int calls = 0;
    run([&] { for_each_match("*.XYZ", [&](const char*) { ++calls; }); });  // ends waiting for the key
    EXPECT_EQ(text(2, 1, 26), "\xB3 *.XYZ : no files match. ");
    EXPECT_EQ(calls, 0);
    restart();
    h->keys(" ");
    int n = -1;
    EXPECT_EQ(run([&] { n = for_each_match("empty", [&](const char*) { ++calls; }); }), -1);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(calls, 0);
}

TEST_F(ScreenPicker, ListWindowAndPickingByArrowsAndByTyping) {
    press({});
    pick();  // ends with the list waiting
    // row 3, column 55 -> frame at row 4, column 56, 16 wide, the pattern as title
    EXPECT_EQ(text(4, 56, 16), "\xDA\xC4\xC4\xC4\xC4 *.SD \xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(text(5, 57, 14), " A.SD         ");
    EXPECT_EQ(at(5, 58), 0x70);
    EXPECT_EQ(text(6, 58, 4), "B.SD");
    EXPECT_EQ(text(7, 58, 12), "<type it in>");
    EXPECT_EQ(ch(8, 56), 0xC0);

    struct Case {
        std::vector<int> keys;
        std::string content, path;
    } cases[] = {
        {{down, enter}, "bee", "B.SD"},
        {{'b', enter}, "bee", "B.SD"},
        {{'B', enter}, "bee", "B.SD"},
        {{enter}, "ay", "A.SD"},
        {{up, up, enter}, "bee", "B.SD"},  // a list that fits wraps
        {{esc}, "", ""},
    };
    for (const Case& c : cases) {
        restart();
        paint();
        const auto before = snapshot();
        std::memset(result, 0, sizeof result);
        press(c.keys);
        EXPECT_EQ(pick(), c.content);
        EXPECT_STREQ(result, c.path.c_str());
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(image_depth(), 0);
        EXPECT_EQ(leaked(), 0u) << "everything freed on every way out";
    }
}

TEST_F(ScreenPicker, TypedDirectoriesAndNames) {
    struct Case {
        std::string typed;     // typed after choosing <type it in>, then Enter
        std::vector<int> more;  // keys in the list that follows, if one does
        std::string content, path;
    } cases[] = {
        {"sub", {enter}, "ex", "SUB\\X.SD"},  // a directory lists itself with the old pattern
        {"C:\\SUB", {enter}, "ex", "C:\\SUB\\X.SD"},
        {"sub\\x.sd", {enter}, "ex", "SUB\\X.SD"},  // an existing file lists its directory
        {"readme", {down, enter}, "bee", "B.SD"},  // ... also one without extension
        {"a", {}, "ay", "A.SD"},                   // no extension: the pattern's is added
        {"sub/x", {}, "ex", "SUB/X.SD"},           // slashes as on the host
        {"  a ", {}, "ay", "A.SD"},                // blanks at the ends go
        {"   ", {}, "", ""},                        // nothing but blanks: no file, no message
    };
    for (const Case& c : cases) {
        restart();
        std::memset(result, 0, sizeof result);
        press({end, enter});
        h->keys(c.typed + "\r");
        press(c.more);
        EXPECT_EQ(pick(), c.content) << c.typed;
        EXPECT_STREQ(result, c.path.c_str()) << c.typed;
        EXPECT_EQ(image_depth(), 0);
        EXPECT_EQ(leaked(), 0u);
    }
}

TEST_F(ScreenPicker, TypedNameShowsItsPromptAndTheNewList) {
    press({end, enter});
    pick();
    const std::string prompt = " Enter file name, or new directory for *.SD: ";
    EXPECT_EQ(text(2, 1, 80), "\xDA\xC4" + prompt + std::string(80 - 3 - prompt.size(), '\xC4') + "\xBF");
    EXPECT_EQ(at(3, 3), 0x70);

    restart();
    press({end, enter});
    h->keys("sub\r");
    pick();
    EXPECT_EQ(text(4, 56, 16), "\xDA\xC4\xC4 SUB\\*.SD \xC4\xC4\xBF");
    EXPECT_EQ(text(5, 58, 4), "X.SD");
    EXPECT_EQ(text(6, 58, 12), "<type it in>");
}

TEST_F(ScreenPicker, TheTypedNameIsOfferedAgainUntilEsc) {
    press({end, enter});
    h->keys("a\r");
    EXPECT_EQ(pick(), "ay");
    press({end, enter});
    pick();  // the next pick's prompt starts with the name that opened
    EXPECT_EQ(text(3, 3, 6), "A.SD  ");

    restart();
    press({end, enter});
    h->keys("nofile\r ");
    h->ext(pc::scan::right);
    h->keys("\x1b");
    EXPECT_EQ(pick(), "");
    press({end, enter});
    pick();  // Esc forgot it
    EXPECT_EQ(text(3, 3, 10), std::string(10, ' '));
}

TEST_F(ScreenPicker, UnopenableNamesWarnAndAskAgain) {
    // A typed name that does not exist: the message, then the prompt again
    // holding the name with the extension added.
    press({end, enter});
    h->keys("nofile\r");
    pick();
    EXPECT_EQ(text(2, 1, 30), "\xB3 NOFILE.SD :  Can't open file");
    restart();
    press({end, enter});
    h->keys("nofile\r ");  // the message's key
    pick();
    EXPECT_EQ(text(3, 3, 10), "NOFILE.SD ");
    restart();
    press({end, enter});
    h->keys("nofile\r ");
    h->ext(pc::scan::right);  // keep the text
    h->keys("\x1b");
    EXPECT_EQ(pick(), "");
    EXPECT_EQ(leaked(), 0u);

    // A file chosen from the list that cannot be opened: the message, then no file.
    restart();
    pc::inject_fault(pc::Op::create, 1);
    press({enter, ' '});
    EXPECT_EQ(pick("*.SD", "wb"), "");
    EXPECT_STREQ(result, "A.SD");
    pc::inject_fault(pc::Op::create, 0);
    EXPECT_EQ(h->read_file("A.SD"), "ay");
}

TEST_F(ScreenPicker, NamesTooLongForAPathAreRefused) {
    // 76 typed characters and ".TXT" would make 80: refused, not cut.
    press({end, enter});
    h->keys(std::string(76, 'q') + "\r");
    pick("*.TXT");
    EXPECT_NE(h->screen().find("Path too long"), std::string::npos);

    // A directory deeper than a DOS path can say: refused, not cut into a
    // shorter directory.
    std::string deep, dos;
    for (char c = 'A'; c <= 'H'; ++c) {
        deep += std::string(8, c) + "/";
        dos += std::string(8, c) + "\\";
    }
    h->write_file(deep + "Z.SD", "z");
    dos.pop_back();  // 71 characters, a directory
    restart();
    press({end, enter});
    h->keys(dos + "\r");
    pick();
    EXPECT_NE(h->screen().find("Path too long"), std::string::npos);
    EXPECT_EQ(leaked(), 1u) << "only the message's screen image";
}

TEST_F(ScreenPicker, EveryMatchIsListedAndTypeItInIsLast) {
    for (int i = 0; i < 1100; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "big/F%04d.SD", i);
        h->write_file(name, std::to_string(i));
    }
    const int beeps0 = h->beeps();
    press({end, up, enter});
    EXPECT_EQ(pick("*.SD", "rb", 55, "big"), "1099");
    EXPECT_STREQ(result, "big\\F1099.SD");
    restart();
    h->keys("<\r");  // the typed search reaches "<type it in>", past the 1100 names
    h->keys("big\\f0007\r");
    EXPECT_EQ(pick("*.SD", "rb", 55, "big"), "7");
    EXPECT_EQ(h->beeps() - beeps0, 0);
    EXPECT_EQ(leaked(), 0u);
}

// With little memory the list holds what fits, says so in its bottom
// border, and still ends with "<type it in>"; nothing runs out.
TEST_F(ScreenPicker, AListCutByMemorySaysSo) {
    for (int i = 0; i < 600; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "big/F%04d.SD", i);
        h->write_file(name, std::to_string(i));
    }
    pc::set_free_memory(16 * 1024);
    scan* s = dir_scan("big\\*.SD");
    EXPECT_EQ(s->cut, 1);
    EXPECT_GT(s->count, 100);
    EXPECT_LT(s->count, 600);
    scan_free(s);
    press({end});  // the keys end with the list on the screen
    EXPECT_EQ(pick("*.SD", "rb", 10, "big"), "(exit)");
    const std::string screen = h->screen();
    EXPECT_NE(screen.find(" list cut: memory full "), std::string::npos) << screen;
    EXPECT_NE(screen.find("<type it in>"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("overbooked"), std::string::npos) << screen;
    restart();
    press({end, enter});
    h->keys("big\\F0599\r");  // a name past the cut is still reached by typing it
    EXPECT_EQ(pick("*.SD", "rb", 10, "big"), "599");
}

TEST_F(ScreenPicker, WindowWidthFollowsTheRoomAndTheCount) {
    for (int i = 0; i < 30; ++i) h->write_file("w/F" + std::to_string(10 + i) + ".SD", "");
    pick("*.SD", "rb", 10, "w");  // 31 entries, more than 25 - 3, and room for 32 columns
    EXPECT_EQ(ch(4, 11), 0xDA);
    EXPECT_EQ(ch(4, 42), 0xBF);
    EXPECT_EQ(text(4, 11, 32), "\xDA" + std::string(11, '\xC4') + " w\\*.SD " + std::string(11, '\xC4') + "\xBF");
    EXPECT_EQ(text(5, 27, 3), "F11") << "two entries a row";
    restart();
    pick("*.SD", "rb", 55, "w");  // the converter's place: always 16
    EXPECT_EQ(ch(4, 71), 0xBF);
    EXPECT_EQ(text(4, 56, 16), "\xDA\xC4\xC4\xC4 w\\*.SD \xC4\xC4\xC4\xBF");
    // The edges: 22 entries go one a row below row 3, 23 two a row where
    // the room allows (a window at column 48 ends on column 80).
    for (int i = 0; i < 22; ++i) h->write_file("v/F" + std::to_string(10 + i) + ".SD", "");
    for (int i = 0; i < 21; ++i) h->write_file("u/F" + std::to_string(10 + i) + ".SD", "");
    struct Edge {
        const char* dir;
        int col, width;
    } edges[] = {{"v", 10, 32}, {"v", 48, 32}, {"v", 50, 16}, {"u", 10, 16}};
    for (const Edge& e : edges) {
        restart();
        pick("*.SD", "rb", e.col, e.dir);
        EXPECT_EQ(ch(4, e.col + e.width), 0xBF) << e.dir << " at column " << e.col;
    }
    restart();
    h->write_file("longdir1/Q.SD", "");
    pick("*.SD", "rb", 55, "longdir1");  // a title of 13 characters is left out
    EXPECT_EQ(text(4, 56, 16), "\xDA" + std::string(14, '\xC4') + "\xBF");
    EXPECT_EQ(text(5, 58, 4), "Q.SD");
}

}  // namespace

namespace {

TEST(ScreenSformat, FormatsIntoABoundedBuffer) {
    struct Case {
        std::function<char*(char*, std::size_t)> format;
        std::size_t size;
        const char* want;
    } cases[] = {
        {[](char* d, std::size_t n) { return sformat(d, n, "for %s:", "*.SD"); }, 80, "for *.SD:"},
        {[](char* d, std::size_t n) { return sformat(d, n, "%S|%c|%I|%i|%X|%x", "a", 'b', -12, 40000, 255, 0xBEEF); },
         80, "a|b|-12|-25536|00FF|BEEF"},
        {[](char* d, std::size_t n) { return sformat(d, n, "100%% %q%"); }, 80, "100% q"},
        {[](char* d, std::size_t n) { return sformat(d, n, "%s", "abcdefgh"); }, 5, "abcd"},
    };
    for (const Case& c : cases) {
        char buf[80];
        EXPECT_STREQ(c.format(buf, c.size), c.want);
    }
}

}  // namespace

// QVflow's analysis of editor buffers on the disk in memory: the messages
// of the file named, as a run with --gnu -C gives them; runs one after
// another in one process, with other buffers of the folder beside it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lsp/check.h"
#include "pc/disk.h"
#include "pc/testing/harness.h"

namespace {

struct Found {
    int line;
    std::string text;
    int first_line = 0;
    bool operator==(const Found&) const = default;
};

std::vector<Found> check(const std::string& path, const std::map<std::string, std::string>& open) {
    std::vector<Found> v;
    for (const lsp::Finding& f : lsp::check_file(path, open)) v.push_back({f.line, f.text, f.first_line});
    return v;
}

void PrintTo(const Found& f, std::ostream* os) { *os << f.line << ": " << f.text << " (first " << f.first_line << ")"; }

TEST(Check, MessagesOfTheFileNamedRunAfterRun) {
    pc::testing::Harness h(pc::Config{}, pc::DiskSide::memory);
    lsp::start_pc_layer();
    const std::string bad = "<<qvcode>>\r\nFunction F\r\nElse\r\nReturn\r\n<<endqvcode>>\r\n";
    const std::string good = "<<qvcode>>\r\nFunction G\r\nReturn\r\n<<endqvcode>>\r\n";
    // A long name with blanks in a folder of such names, and UTF-8 before the flagged word.
    const std::string path = "/home/me/my templates/order lib.tlb";
    std::map<std::string, std::string> open{{path, bad}, {"/home/me/my templates/CLEAN.TLB", good}};
    EXPECT_EQ(check(path, open), (std::vector<Found>{{3, "Else has no matching If"}}));
    EXPECT_EQ(check("/home/me/my templates/CLEAN.TLB", open), std::vector<Found>{});
    // The same file again after a change, LF line ends and box drawing in it.
    open[path] = "<<qvcode>>\nFunction F\n; ─ é\nIf X\nElse\nEndif\nElse\nReturn\n<<endqvcode>>\n";
    EXPECT_EQ(check(path, open), (std::vector<Found>{{7, "Else has no matching If"}}));
    open[path] = good;
    EXPECT_EQ(check(path, open), std::vector<Found>{});
    EXPECT_EQ(check("/none/X.TLB", open), std::vector<Found>{});  // not among the buffers
    // Names and folders a command line or DOS could not take as they are.
    for (const std::string p : {"/ROOT.TLB", "/w/from.tem", "/w/-X.TLB", "/w/+c.tlb", "/w/a.b.c.tlb", "/w/x*y?.tlb",
                                "/home/someone/projects/a-very-long-folder-name/and/deeper/and/deeper/still/t/x.tlb"})
        EXPECT_EQ(check(p, {{p, bad}}), (std::vector<Found>{{3, "Else has no matching If"}})) << p;
}

// Only the file named is analysed, as `QVflow --gnu -C FILE` analyses it:
// a function that another open library defines too is no message, one
// defined twice in the file itself is, with the line of its first
// definition.
TEST(Check, OnlyTheFileNamedIsAnalysed) {
    pc::testing::Harness h(pc::Config{}, pc::DiskSide::memory);
    lsp::start_pc_layer();
    const std::string lib = "<<qvcode>>\r\nFunction G\r\nReturn\r\nFunction G\r\nReturn\r\n<<endqvcode>>\r\n";
    std::map<std::string, std::string> open{{"/w/A.TLB", lib}, {"/w/B.TLB", "<<qvcode>>\r\nFunction G\r\nReturn\r\n<<endqvcode>>\r\n"}};
    EXPECT_EQ(check("/w/B.TLB", open), std::vector<Found>{});
    EXPECT_EQ(check("/w/A.TLB", open), (std::vector<Found>{{4, "Doubly-defined function:G", 2}}));
    // Named in another case the second time, and a third time.
    open["/w/A.TLB"] = "<<qvcode>>\r\nFunction H\r\nReturn\r\nFunction Gee\r\nReturn\r\nFunction gee\r\nReturn\r\n"
                       "Function GEE\r\nReturn\r\n<<endqvcode>>\r\n";
    EXPECT_EQ(check("/w/A.TLB", open), (std::vector<Found>{{6, "Doubly-defined function:gee", 4},
                                                           {8, "Doubly-defined function:GEE", 4}}));
}

}  // namespace

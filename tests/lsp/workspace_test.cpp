// The workspace engine: a change re-analyses the file changed (and, when a
// file comes or goes, the files that load it) and keeps the rest; the DOS
// paths of the analyses map back to the host; the reindented text of a
// source.  Each test twice in one process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "analyser/analysis/names.h"
#include "lsp/workspace.h"
#include "lsp_client.h"

namespace {

using lsp_test::library;
using lsp_test::TempDir;

std::vector<std::string> messages(const lsp::Source* s) {
    std::vector<std::string> v;
    if (!s) return {"(no source)"};
    for (const qv::Diag& d : s->analysis.messages)
        if (d.file == 0) v.push_back(std::to_string(d.line) + ": " + d.text);
    return v;
}

TEST(Workspace, ChangesReanalyseOnlyWhatTheyAffect) {
    for (int round = 0; round < 2; ++round) {
        pc::testing::Harness h(pc::Config{}, pc::DiskSide::memory);
        TempDir root;
        for (const char* name : {"A.TLB", "B.TLB", "C.TLB"}) root.write(name, library("Else\r\n", name[0] == 'A' ? "FA" : "FB"));
        root.write("MAIN.TEM", "<<qvcode>>\r\nx = LOAD_TEM(\"parts\")\r\n<<endqvcode>>\r\n");
        lsp::Workspace w;
        w.reload({root.dir()}, {});
        EXPECT_EQ(w.runs(), 4);
        const lsp::Source* b = w.source(root.path("B.TLB"));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(messages(b), std::vector<std::string>{"3: Else has no matching If"});

        // Opened as the host has it: nothing to analyse.  Changed: only it.
        w.open(root.path("A.TLB"), root.uri("A.TLB"), library("Else\r\n", "FA"));
        EXPECT_EQ(w.runs(), 4);
        w.change(root.path("A.TLB"), library("", "FA"));
        EXPECT_EQ(w.runs(), 5);
        EXPECT_EQ(messages(w.source(root.path("A.TLB"))), std::vector<std::string>{});
        EXPECT_EQ(w.source(root.path("B.TLB")), b);
        EXPECT_EQ(messages(b), std::vector<std::string>{"3: Else has no matching If"});

        // A file that comes: itself, and MAIN, whose load names it.
        root.write("Parts.tem", "Parts\r\n");
        w.host_changed(root.path("Parts.tem"), 1);
        EXPECT_EQ(w.runs(), 7);
        const auto load_path = [&] {
            for (const qv::LineRef& r : w.source(root.path("MAIN.TEM"))->analysis.kept.at(0).refs)
                if (r.kind == qv::kind_tem_load) return w.host_path(r.path);
            return std::string("(no load)");
        };
        EXPECT_EQ(load_path(), root.path("Parts.tem"));
        // One that no load names: itself alone.
        root.write("D.TLB", library(""));
        w.host_changed(root.path("D.TLB"), 1);
        EXPECT_EQ(w.runs(), 8);
        // Parts goes: MAIN again.
        root.remove("Parts.tem");
        w.host_changed(root.path("Parts.tem"), 3);
        EXPECT_EQ(w.runs(), 9);
        EXPECT_EQ(load_path(), "");
        EXPECT_EQ(w.size(), 5u);
        // A closed document of the workspace goes back to the host's text.
        w.close(root.path("A.TLB"));
        EXPECT_EQ(messages(w.source(root.path("A.TLB"))), std::vector<std::string>{"3: Else has no matching If"});
        EXPECT_EQ(w.runs(), 10);
    }
}

// The folder as the host has it: a FIFO, a dangling link and a folder
// named like libraries are no sources (and the scan does not wait on the
// FIFO); a file under three names (itself, a symbolic link, a hard link) is
// one source, so its function is not defined twice; a link to a file
// elsewhere is read.
TEST(Workspace, TheFolderAsTheHostHasIt) {
    pc::testing::Harness h(pc::Config{}, pc::DiskSide::memory);
    TempDir root, elsewhere;
    root.write("A.TLB", library("", "FA"));
    elsewhere.write("OUT.TLB", library("", "FO"));
    ASSERT_EQ(::symlink(root.path("A.TLB").c_str(), root.path("L.TLB").c_str()), 0);
    ASSERT_EQ(::link(root.path("A.TLB").c_str(), root.path("H.TLB").c_str()), 0);
    ASSERT_EQ(::symlink(elsewhere.path("OUT.TLB").c_str(), root.path("Z.TLB").c_str()), 0);
    ASSERT_EQ(::symlink(root.path("GONE.TLB").c_str(), root.path("D.TLB").c_str()), 0);
    ASSERT_EQ(::mkfifo(root.path("P.TLB").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(root.path("S.TLB").c_str(), 0700), 0);
    lsp::Workspace w;
    w.reload({root.dir()}, {});
    EXPECT_EQ(w.size(), 2u);
    ASSERT_NE(w.source(root.path("A.TLB")), nullptr);
    EXPECT_EQ(messages(w.source(root.path("A.TLB"))), std::vector<std::string>{});
    for (const char* other : {"L.TLB", "H.TLB", "D.TLB", "P.TLB", "S.TLB"}) EXPECT_EQ(w.source(root.path(other)), nullptr) << other;
    EXPECT_NE(w.source(root.path("Z.TLB")), nullptr);
}

// A workspace file opened: the analysis of the host's bytes stands when the
// editor shows them as code page 437 has them, not when it read them
// otherwise (a byte from 80h that is no UTF-8 as U+FFFD).
TEST(Workspace, OpenedAsTheHostHasIt) {
    pc::testing::Harness h(pc::Config{}, pc::DiskSide::memory);
    TempDir root;
    root.write("E.TLB", library("x = \"\x82\"\r\n"));
    lsp::Workspace w;
    w.reload({root.dir()}, {});
    EXPECT_EQ(w.runs(), 1);
    w.open(root.path("E.TLB"), root.uri("E.TLB"), library("x = \"é\"\r\n"));
    EXPECT_EQ(w.runs(), 1);
    w.close(root.path("E.TLB"));
    EXPECT_EQ(w.runs(), 1);
    w.open(root.path("E.TLB"), root.uri("E.TLB"), library("x = \"\xEF\xBF\xBD\"\r\n"));
    EXPECT_EQ(w.runs(), 2);
    w.close(root.path("E.TLB"));
    EXPECT_EQ(w.runs(), 3);
    EXPECT_EQ(w.source(root.path("E.TLB"))->text, library("x = \"é\"\r\n"));
}

// Folders deep and long, names no DOS name holds: each host folder is a
// DOS folder of its own, the analyses' DOS paths map back to the host, and
// a load finds files of its own folder (or of the template directory), not
// of another.
TEST(Workspace, DosPathsMapBackToTheHost) {
    for (int round = 0; round < 2; ++round) {
        pc::testing::Harness h(pc::Config{}, pc::DiskSide::memory);
        TempDir root, tems;
        const std::string deep = "a very long folder name/and deeper still/é─ x";
        root.write(deep + "/order lib.tlb", library("x = LOAD_TEM(\"items\")\r\nElse\r\n"));
        root.write(deep + "/ITEMS.TEM", "Items\r\n");
        root.write("OTHER.TLB", library("x = LOAD_TEM(\"items\")\r\ny = LOAD_TEM(\"stock\")\r\n"));
        tems.write("STOCK.TEM", "Stock\r\n");
        lsp::Workspace w;
        w.reload({root.dir()}, {.tem_dir = tems.dir(), .tlb_dir = "", .indent = 3});
        EXPECT_EQ(w.size(), 4u);
        const lsp::Source* lib = w.source(root.path(deep + "/order lib.tlb"));
        ASSERT_NE(lib, nullptr);
        EXPECT_EQ(messages(lib), std::vector<std::string>{"4: Else has no matching If"});
        const lsp::WorkspaceView v = w.view();
        ASSERT_EQ(lib->analysis.files.size(), 1u);
        EXPECT_EQ(v.host_path(lib->analysis.files[0]), lib->path);
        const auto loads = [&](const lsp::Source* s) {
            std::vector<std::string> out;
            for (const qv::LineRef& r : s->analysis.kept.at(0).refs)
                if (r.kind == qv::kind_tem_load) out.push_back(v.host_path(r.path));
            return out;
        };
        // With a template directory, LOAD_TEM looks there, as QVflow's /T does.
        EXPECT_EQ(loads(lib), std::vector<std::string>{""});
        EXPECT_EQ(loads(w.source(root.path("OTHER.TLB"))), (std::vector<std::string>{"", tems.path("STOCK.TEM")}));
        w.set_settings({});
        EXPECT_EQ(loads(w.source(root.path(deep + "/order lib.tlb"))), std::vector<std::string>{root.path(deep + "/ITEMS.TEM")});
        EXPECT_EQ(loads(w.source(root.path("OTHER.TLB"))), (std::vector<std::string>{"", ""}));
        EXPECT_EQ(w.host_path("C:\\NOWHERE\\X.TEM"), "");
        EXPECT_EQ(w.host_path(""), "");
    }
}

// Many analysed at once, the open documents first (the one opened first of
// all); what progress says of a source that is not open is what the
// workspace's diagnostics give once all are in.
TEST(Workspace, ManyAnalysedOpenDocumentsFirst) {
    pc::testing::Harness h(pc::Config{}, pc::DiskSide::memory);
    TempDir root;
    root.write("A.TLB", library("", "G"));
    root.write("B.TLB", library("", "G"));
    root.write("C.TLB", library("Else\r\n"));
    lsp::Workspace w;
    std::vector<lsp::Published> told;
    w.set_progress([&](const lsp::Published& p) { told.push_back(p); });
    const auto order = [&] {
        std::string names;
        for (const lsp::Published& p : told) names += p.uri.substr(p.uri.size() - 5, 1);
        return names;
    };
    // No workspace folder: the folder of the file opened, it first.
    w.reload({}, {});
    w.open(root.path("C.TLB"), root.uri("C.TLB"), library(""));
    EXPECT_EQ(order(), "CAB");
    told.clear();
    w.reload({root.dir()}, {});
    EXPECT_EQ(order(), "CAB");
    const std::vector<lsp::Published> all = w.diagnostics();
    ASSERT_EQ(all.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(told[i + 1].uri, all[i].uri);
        EXPECT_EQ(told[i + 1].diagnostics, all[i].diagnostics);
    }
    EXPECT_EQ(all[1].diagnostics.size(), 1u);  // B's G
}

TEST(Workspace, ReindentedText) {
    pc::testing::Harness h(pc::Config{}, pc::DiskSide::memory);
    lsp::Workspace w;
    w.reload({}, {.tem_dir = "", .tlb_dir = "", .indent = 2});
    w.open("/w/x.tlb", "file:///w/x.tlb", library("If A\r\nx = \"é─\"\r\nEndif\r\n"));
    const lsp::Source* s = w.source("/w/x.tlb");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(w.view().reindent(*s), "\r\n" + library("If A\r\n  x = \"é─\"\r\nEndif\r\n"));
    // The source's own analysis stands after the reindenting run.
    EXPECT_EQ(messages(s), std::vector<std::string>{});
    w.change("/w/x.tlb", library("Else\r\n"));
    EXPECT_EQ(messages(s), std::vector<std::string>{"3: Else has no matching If"});
}

}  // namespace

// The dry-run mode of the DOS services: later calls see the changes, the
// host never does, and the actions say what a real run would have done.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pc/dos_overlay.h"
#include "pc/testing/harness.h"

namespace {

using pc::testing::Harness;
namespace fs = std::filesystem;

// Every entry below dir: its kind and, for a file, its bytes.
std::map<std::string, std::string> tree(const Harness& h) {
    std::map<std::string, std::string> t;
    for (const auto& e : fs::recursive_directory_iterator(h.dir())) {
        std::string rel = e.path().string().substr(h.dir().size());
        t[rel] = e.is_directory() ? std::string("<dir>") : h.read_file(rel.substr(1));
    }
    return t;
}

std::string read_all(const char* path) {
    pc::File f(pc::dos_open(path));
    if (!f.ok()) return "<error " + std::to_string(pc::dos_error()) + ">";
    std::string out(256, '\0');
    int n = pc::dos_read(f.handle(), out.data(), 256);
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

bool write_new(const char* path, const std::string& bytes) {
    pc::File f(pc::dos_create(path));
    return f.ok() && pc::dos_write(f.handle(), bytes.data(), static_cast<unsigned>(bytes.size())) ==
                         static_cast<int>(bytes.size()) && f.close() == 0;
}

std::vector<std::string> find_all(const char* pattern, std::uint8_t attr) {
    std::vector<std::string> names;
    pc::FindData fd;
    for (int ok = pc::dos_find_first(pattern, attr, fd); ok; ok = pc::dos_find_next(fd))
        names.push_back(std::string(fd.name) + ":" + std::to_string(fd.size));
    return names;
}

TEST(DryRun, ViewSeesTheChangesTheHostNever) {
    Harness h;
    h.write_file("OLD.TXT", "old");
    h.write_file("keep/a.txt", "a");
    h.write_file("FULL/b.txt", "b");
    const std::string marker = h.path("ran");
    h.write_file("comspec.sh", "#!/bin/sh\ntouch '" + marker + "'\n");
    ::chmod(h.path("comspec.sh").c_str(), 0755);
    const auto before = tree(h);

    pc::set_dry_run(true);
    // A new directory can be made current; files in it are written, emptied
    // by a second create, read back and listed.
    ASSERT_EQ(pc::dos_mkdir("NEW"), 0);
    EXPECT_EQ(pc::dos_mkdir("new"), -1);  // it exists now, in either case
    ASSERT_EQ(pc::dos_chdir("new"), 0);
    EXPECT_TRUE(write_new("CFG.TXT", "first lines"));
    EXPECT_TRUE(write_new("cfg.txt", "two"));
    EXPECT_EQ(read_all("C:\\NEW\\CFG.TXT"), "two");
    EXPECT_EQ(find_all("\\NEW\\*.*", 0), (std::vector<std::string>{"CFG.TXT:3"}));
    // A host file changed in place reads back changed; two handles keep
    // their own positions.
    {
        pc::File f(pc::dos_open("\\old.txt", pc::read_write));
        ASSERT_TRUE(f.ok());
        pc::File g(pc::dos_open("\\OLD.TXT"));
        pc::dos_seek(f.handle(), 0, 2);
        EXPECT_EQ(pc::dos_write(f.handle(), "+", 1), 1);
        char c[8] = {};
        EXPECT_EQ(pc::dos_read(g.handle(), c, 8), 4);
        EXPECT_STREQ(c, "old+");
    }
    // Renamed, deleted and removed entries are gone from the view.
    EXPECT_EQ(pc::dos_rename("\\OLD.TXT", "\\OLD.BAK"), 0);
    EXPECT_EQ(read_all("\\OLD.TXT"), "<error 2>");
    EXPECT_EQ(read_all("\\old.bak"), "old+");
    EXPECT_EQ(pc::dos_rmdir("\\KEEP"), -1);  // not empty yet
    EXPECT_EQ(pc::dos_delete("\\KEEP\\A.TXT"), 0);
    EXPECT_EQ(pc::dos_rmdir("\\KEEP"), 0);
    EXPECT_FALSE(pc::dos_is_dir("\\KEEP"));
    EXPECT_EQ(pc::dos_chdir("\\KEEP"), -1);
    EXPECT_EQ(pc::dos_mkdir("\\KEEP\\SUB"), -1);
    EXPECT_EQ(find_all("\\*.*", pc::attr::directory),
              (std::vector<std::string>{"COMSPEC.SH:" + std::to_string(before.at("/comspec.sh").size()), "FULL:0",
                                        "NEW:0", "OLD.BAK:4"}));
    EXPECT_EQ(pc::dos_rename("\\FULL", "\\EMPTY"), -1);  // a directory: refused in a dry run
    // A command is not run, and a program that cannot be started fails.
    ::setenv("COMSPEC", h.path("comspec.sh").c_str(), 1);
    EXPECT_EQ(pc::dos_exec_comspec("SETUP.BAT"), 0);
    ::setenv("COMSPEC", h.path("none.sh").c_str(), 1);
    EXPECT_EQ(pc::dos_exec_comspec("SETUP.BAT"), -1);
    ::unsetenv("COMSPEC");

    EXPECT_EQ(tree(h), before);
    EXPECT_FALSE(fs::exists(marker));

    using K = pc::DryAction;
    struct want {
        K::Kind kind;
        std::string dos, host, content;
    };
    const std::vector<want> wants = {
        {K::make_dir, "C:\\NEW", "/NEW", ""},
        {K::write_file, "C:\\NEW\\CFG.TXT", "/NEW/CFG.TXT", "two"},
        {K::write_file, "C:\\OLD.TXT", "/OLD.TXT", "old+"},
        {K::rename_file, "C:\\OLD.TXT", "/OLD.TXT", ""},
        {K::delete_file, "C:\\KEEP\\A.TXT", "/keep/a.txt", ""},
        {K::remove_dir, "C:\\KEEP", "/keep", ""},
        {K::run_command, "", "", ""},
    };
    const auto acts = pc::dry_run_actions();
    ASSERT_EQ(acts.size(), wants.size());
    for (std::size_t i = 0; i < wants.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(acts[i].kind, wants[i].kind);
        EXPECT_EQ(acts[i].dos_path, wants[i].dos);
        EXPECT_EQ(acts[i].host_path, wants[i].host.empty() ? "" : h.dir() + wants[i].host);
        EXPECT_EQ(acts[i].content, wants[i].content);
    }
    EXPECT_EQ(acts[3].dos_to, "C:\\OLD.BAK");
    EXPECT_EQ(acts[3].host_to, h.path("OLD.BAK"));
    EXPECT_EQ(acts[6].program, h.path("comspec.sh"));
    EXPECT_EQ(acts[6].args, (std::vector<std::string>{"/c", "SETUP.BAT"}));
    EXPECT_EQ(acts[6].directory, h.path("NEW"));  // the current directory, made by the run itself
    // A file written is new, or replaces what the name held then.
    EXPECT_FALSE(acts[1].replaces);
    EXPECT_TRUE(acts[2].replaces);
    EXPECT_EQ(acts[2].old_size, 3u);

    // Off again (as after a reset), the host is what it always was.
    pc::set_dry_run(false);
    EXPECT_EQ(read_all("\\OLD.TXT"), "old");
    EXPECT_FALSE(pc::dos_is_dir("\\NEW"));
    EXPECT_TRUE(pc::dry_run_actions().empty());
    pc::set_dry_run(true);
    pc::reset_dos();
    EXPECT_FALSE(pc::dry_run());
}

TEST(DryRun, RecreatedAndDeletedFiles) {
    Harness h;
    h.write_file("A.CFG", "host");
    pc::set_dry_run(true);
    // Deleted, then created again under the same name: a new, empty file.
    EXPECT_EQ(pc::dos_delete("A.CFG"), 0);
    EXPECT_EQ(read_all("A.CFG"), "<error 2>");
    EXPECT_TRUE(write_new("a.cfg", "new"));
    EXPECT_EQ(read_all("A.CFG"), "new");
    // A file renamed onto a name is what a write there replaces.
    EXPECT_TRUE(write_new("B.CFG", "bb"));
    EXPECT_EQ(pc::dos_rename("B.CFG", "C.CFG"), 0);
    {
        pc::File f(pc::dos_open("C.CFG", pc::read_write));
        EXPECT_TRUE(f.ok());
    }
    // A file of the run's own that it deletes leaves nothing behind in the view.
    EXPECT_TRUE(write_new("TMP.$$$", "x"));
    EXPECT_EQ(pc::dos_delete("TMP.$$$"), 0);
    EXPECT_EQ(find_all("*.*", 0), (std::vector<std::string>{"A.CFG:3", "C.CFG:2"}));
    EXPECT_EQ(h.read_file("A.CFG"), "host");
    EXPECT_FALSE(h.exists("TMP.$$$"));
    const auto acts = pc::dry_run_actions();
    std::vector<std::string> writes;
    for (const auto& a : acts)
        if (a.kind == pc::DryAction::write_file)
            writes.push_back(a.dos_path + (a.replaces ? " replaces " + std::to_string(a.old_size) : " new"));
    EXPECT_EQ(writes, (std::vector<std::string>{"C:\\A.CFG new", "C:\\B.CFG new", "C:\\TMP.$$$ new"}));
    pc::set_dry_run(false);
}

// A command runs where the real run would, and only where that is a
// directory in the view.
TEST(DryRun, CommandsRunInTheCurrentDirectory) {
    Harness h;
    h.write_file("comspec.sh", "#!/bin/sh\n");
    ::chmod(h.path("comspec.sh").c_str(), 0755);
    ::setenv("COMSPEC", h.path("comspec.sh").c_str(), 1);
    pc::set_dry_run(true);
    ASSERT_EQ(pc::dos_mkdir("D:\\UNPACK"), 0);
    ASSERT_EQ(pc::dos_chdir("D:\\UNPACK"), 0);
    EXPECT_EQ(pc::dos_exec_comspec("X"), 0);  // C:'s directory: the root
    pc::dos_set_drive(3);
    EXPECT_EQ(pc::dos_exec_comspec("X"), 0);
    ASSERT_EQ(pc::dos_rmdir("D:\\UNPACK"), 0);  // gone from under the current directory
    EXPECT_EQ(pc::dos_exec_comspec("X"), -1);
    EXPECT_EQ(pc::dos_error(), 3);
    ::unsetenv("COMSPEC");
    std::vector<std::string> dirs;
    for (const auto& a : pc::dry_run_actions())
        if (a.kind == pc::DryAction::run_command) dirs.push_back(a.directory);
    EXPECT_EQ(dirs, (std::vector<std::string>{h.dir(), h.path("UNPACK")}));
    pc::set_dry_run(false);
}

// A drive whose root is the host's "/" (every unmapped drive): a directory
// the run makes at the top is there for the lines after it, as on the
// host.  Nothing is made on the host, so any user can run this.
TEST(DryRun, DirectoryAtTheTopOfTheHost) {
    Harness h;
    std::string name = "QV" + std::to_string(::getpid() % 1000000);
    ASSERT_FALSE(fs::exists("/" + name));
    pc::map_all_drives("/");
    pc::set_dry_run(true);
    const std::string dir = "D:\\" + name;
    ASSERT_EQ(pc::dos_mkdir(dir.c_str()), 0);
    EXPECT_TRUE(pc::dos_is_dir(dir.c_str()));
    EXPECT_TRUE(write_new((dir + "\\QV.CFG").c_str(), "QV=1"));
    EXPECT_EQ(pc::dos_chdir(dir.c_str()), 0);
    EXPECT_EQ(read_all("D:QV.CFG"), "QV=1");
    EXPECT_EQ(pc::dos_mkdir((dir + "\\TEM").c_str()), 0);
    EXPECT_TRUE(pc::dos_is_dir("D:TEM"));
    const auto acts = pc::dry_run_actions();
    ASSERT_EQ(acts.size(), 3u);
    EXPECT_EQ(acts[1].host_path, "/" + name + "/QV.CFG");
    pc::set_dry_run(false);
    EXPECT_FALSE(fs::exists("/" + name));
    pc::map_all_drives(h.dir());
}

}  // namespace

// Aliases and case twins hold in the view as on the host.
TEST(DryRun, AliasesAndCaseTwinsInTheView) {
    Harness h;
    h.write_file("my design.sd", "design");
    h.write_file("a.sd", "lower");
    h.write_file("A.SD", "upper");
    const auto before = tree(h);
    pc::set_dry_run(true);
    EXPECT_EQ(pc::dos_rename("MYDESI~1.SD", "MYDESI~1.OSD"), 0);
    EXPECT_TRUE(write_new("MYDESI~1.SD", "new"));  // made again under its own host name
    EXPECT_TRUE(write_new("long new name.txt", "x"));
    EXPECT_EQ(find_all("*.*", 0), (std::vector<std::string>{"A.SD:5", "LONGNE~1.TXT:1", "MYDESI~1.OSD:6",
                                                            "MYDESI~1.SD:3"}));
    EXPECT_EQ(read_all("mydesi~1.osd"), "design");
    EXPECT_EQ(pc::dos_create("A.SD"), -1);
    EXPECT_EQ(pc::dos_error(), 5);
    const auto actions = pc::dry_run_actions();
    ASSERT_GE(actions.size(), 2u);
    EXPECT_EQ(actions[1].host_path, h.path("my design.sd"));
    pc::set_dry_run(false);
    EXPECT_EQ(tree(h), before);
}

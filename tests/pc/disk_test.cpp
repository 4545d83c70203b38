// The disk in memory under the DOS file services: the same DOS calls as on
// the host's files, on files that exist only in the process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/disk.h"
#include "pc/dos_overlay.h"
#include "pc/host_files.h"
#include "pc/testing/harness.h"

namespace {

using pc::testing::Harness;
using Names = std::vector<std::string>;

using pc::testing::find_names;

std::string read_all(const char* path) {
    pc::File f(pc::dos_open(path));
    if (!f.ok()) return "-";
    std::string out;
    char buf[64];
    for (int n; (n = pc::dos_read(f.handle(), buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    return out;
}

bool write_new(const char* path, const std::string& bytes) {
    pc::File f(pc::dos_create(path));
    return f.ok() && pc::dos_write(f.handle(), bytes.data(), static_cast<unsigned>(bytes.size())) ==
                         static_cast<int>(bytes.size()) &&
           f.close() == 0;
}

// A file put in is found and read through DOS names in any case and by its
// alias; what a DOS handle writes is what file_bytes gives back; and
// nothing of it reaches the host's root, which the disk's root replaces.
TEST(MemoryDisk, PutFilesAreDosFilesAndWritesComeBack) {
    Harness h(pc::Config{}, pc::DiskSide::memory);
    h.write_file("QV/orders.sd", "design");
    h.write_file("QV/my design.sd", "long name");
    EXPECT_EQ(find_names("C:\\*.*", pc::attr::directory), Names{"QV"});
    EXPECT_EQ(find_names("C:\\QV\\*.SD"), (Names{"MYDESI~1.SD", "ORDERS.SD"}));
    EXPECT_EQ(read_all("c:\\qv\\Orders.SD"), "design");
    EXPECT_EQ(read_all("D:\\QV\\MYDESI~1.SD"), "long name");  // every drive is the same disk

    ASSERT_EQ(pc::dos_chdir("C:\\QV"), 0);
    ASSERT_TRUE(write_new("ORDERS.DIC", "dictionary"));
    EXPECT_EQ(pc::file_bytes("QV/ORDERS.DIC"), "dictionary");
    EXPECT_EQ(h.read_file("QV/ORDERS.DIC"), "dictionary");
    EXPECT_EQ(pc::host_path("ORDERS.DIC"), "/QV/ORDERS.DIC");
    EXPECT_NE(::access("/QV/ORDERS.DIC", F_OK), 0);
    // The host's folders at the same paths are no part of the disk.
    ASSERT_EQ(::access("/tmp", F_OK), 0);
    EXPECT_FALSE(pc::dos_is_dir("c:\\tmp"));
    EXPECT_EQ(pc::dos_chdir("c:\\tmp"), -1);
    EXPECT_FALSE(pc::file_bytes("QV/NONE.SD").has_value());
}

// Renames, deletes and directories behave as on the host: a rename never
// replaces, a removed file is gone from searches, a directory with files
// in it stays.
TEST(MemoryDisk, RenameDeleteAndDirectories) {
    Harness h(pc::Config{}, pc::DiskSide::memory);
    h.write_file("A.SD", "a");
    h.write_file("B.SD", "b");
    EXPECT_EQ(pc::dos_rename("A.SD", "B.SD"), -1);
    EXPECT_EQ(pc::dos_error(), 5);
    ASSERT_EQ(pc::dos_rename("A.SD", "A.OSD"), 0);
    EXPECT_EQ(find_names("*.*"), (Names{"A.OSD", "B.SD"}));
    EXPECT_EQ(read_all("A.OSD"), "a");
    EXPECT_EQ(pc::dos_open("A.SD"), -1);
    EXPECT_EQ(pc::dos_error(), 2);

    ASSERT_EQ(pc::dos_delete("B.SD"), 0);
    EXPECT_EQ(find_names("*.*"), Names{"A.OSD"});
    EXPECT_FALSE(h.exists("B.SD"));

    ASSERT_EQ(pc::dos_mkdir("SUB"), 0);
    ASSERT_TRUE(write_new("SUB\\X.TXT", "x"));
    EXPECT_TRUE(pc::dos_is_dir("sub"));
    EXPECT_EQ(pc::dos_rmdir("SUB"), -1);
    EXPECT_EQ(pc::dos_error(), 5);
    ASSERT_EQ(pc::dos_delete("SUB\\X.TXT"), 0);
    EXPECT_EQ(pc::dos_rmdir("SUB"), 0);
    EXPECT_FALSE(h.exists("SUB"));
    EXPECT_EQ(pc::dos_chdir("SUB"), -1);
}

// The DOS rules that hang on names hold on the disk in memory too: two
// names that differ only in case are one DOS name that nothing changes.
TEST(MemoryDisk, CaseTwinsAreNotChanged) {
    Harness h(pc::Config{}, pc::DiskSide::memory);
    h.write_file("a.sd", "lower");
    h.write_file("A.SD", "upper");
    EXPECT_EQ(pc::host_twins("A.sd"), (Names{"A.SD", "a.sd"}));
    EXPECT_EQ(pc::dos_create("A.SD"), -1);
    EXPECT_EQ(pc::dos_error(), 5);
    EXPECT_EQ(pc::dos_delete("a.SD"), -1);
    EXPECT_EQ(h.read_file("a.sd"), "lower");
    EXPECT_EQ(h.read_file("A.SD"), "upper");
}

// The identity rules hold for the disk's files as for the host's: no
// output over a file the run reads, and a change's lock on what was read.
TEST(MemoryDisk, OutputsNeverOverInputs) {
    Harness h(pc::Config{}, pc::DiskSide::memory);
    h.write_file("ORDERS.TEM", "template");
    pc::File in(pc::dos_open("ORDERS.TEM"));
    ASSERT_TRUE(in.ok());
    EXPECT_TRUE(pc::lock_for_change(in.handle())) << pc::refusal();
    EXPECT_EQ(pc::dos_create("orders.tem"), -1);
    EXPECT_EQ(pc::dos_error(), 5);
    EXPECT_NE(pc::refusal().find("which this run reads"), std::string::npos) << pc::refusal();
    EXPECT_EQ(h.read_file("ORDERS.TEM"), "template");
    ASSERT_TRUE(write_new("ORDERS.LST", "listing"));
}

// The dry-run view is one of the host's files: on the disk in memory the
// mode stays off and the changes are the disk's own.  No command runs
// there either: the host has no folder of the disk to run it in.
TEST(MemoryDisk, NoDryRunOrCommandOnIt) {
    Harness h(pc::Config{}, pc::DiskSide::memory);
    pc::set_dry_run(true);
    EXPECT_FALSE(pc::dry_run());
    ASSERT_TRUE(write_new("NEW.TXT", "made"));
    EXPECT_EQ(h.read_file("NEW.TXT"), "made");
    EXPECT_TRUE(pc::dry_run_actions().empty());
    EXPECT_EQ(pc::dos_exec_comspec("true"), -1);
    EXPECT_EQ(pc::dos_error(), 3);
    // A reset keeps the disk's files; only the host side drops them.
    pc::reset_dos();
    EXPECT_EQ(read_all("NEW.TXT"), "made");
    EXPECT_FALSE(pc::put_file("NEW.TXT/INSIDE", "x"));  // a file on the way
}

}  // namespace

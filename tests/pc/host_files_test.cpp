// Host files by identity: outputs never over an input whatever leads to
// it, only regular files, writes inside a mapped drive, renames that never
// replace, the lock of a change.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "pc/dos_overlay.h"
#include "pc/host_files.h"
#include "pc/host_files_detail.h"
#include "pc/testing/harness.h"

namespace {

using pc::testing::Harness;

std::string read_dos(const char* path) {
    pc::File f(pc::dos_open(path));
    if (!f.ok()) return "<error " + std::to_string(pc::dos_error()) + ">";
    std::string out;
    char buf[256];
    for (int n; (n = pc::dos_read(f.handle(), buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    return out;
}

bool create_dos(const char* path, const std::string& bytes = "new") {
    pc::File f(pc::dos_create(path));
    return f.ok() && pc::dos_write(f.handle(), bytes.data(), static_cast<unsigned>(bytes.size())) ==
                         static_cast<int>(bytes.size()) && f.close() == 0;
}

// A folder beside the scratch folder (outside every drive), removed after.
struct Outside {
    std::string dir;
    Outside() {
        char tmpl[] = "/tmp/host_files_outside.XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    ~Outside() { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string path(const std::string& rel) const { return dir + "/" + rel; }
};

void put(const std::string& host, const std::string& bytes) {
    std::FILE* f = std::fopen(host.c_str(), "wb");
    ASSERT_NE(f, nullptr) << host;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Every way of reaching an input that the run has read by another name: a
// create through any of them is refused with error 5, names both files,
// and leaves the input as it was.
TEST(HostFiles, AnOutputIsNeverAFileTheRunRead) {
    struct Case {
        const char* what;
        std::function<void(Harness&)> make;  // makes OUT.LST lead to IN.TEM
        const char* out;
    };
    const Case cases[] = {
        {"a symlink", [](Harness& h) { ASSERT_EQ(::symlink("IN.TEM", h.path("OUT.LST").c_str()), 0); }, "OUT.LST"},
        {"a hard link",
         [](Harness& h) { ASSERT_EQ(::link(h.path("IN.TEM").c_str(), h.path("OUT.LST").c_str()), 0); }, "OUT.LST"},
        {"a symlinked folder",
         [](Harness& h) { ASSERT_EQ(::symlink(".", h.path("SUB").c_str()), 0); }, "SUB\\IN.TEM"},
        {"the name in another case", [](Harness&) {}, "in.tem"},
    };
    for (const Case& c : cases) {
        Harness h;
        h.write_file("IN.TEM", "template");
        c.make(h);
        EXPECT_EQ(read_dos("IN.TEM"), "template") << c.what;
        EXPECT_FALSE(create_dos(c.out)) << c.what;
        EXPECT_EQ(pc::dos_error(), 5) << c.what;
        EXPECT_NE(pc::refusal().find(c.out), std::string::npos) << c.what << ": " << pc::refusal();
        EXPECT_NE(pc::refusal().find("IN.TEM, which this run reads"), std::string::npos) << c.what << ": "
                                                                                          << pc::refusal();
        EXPECT_EQ(h.read_file("IN.TEM"), "template") << c.what;
        // Opening it for writing only is an output too; an update in place is not.
        EXPECT_EQ(pc::dos_open(c.out, pc::write_only), -1) << c.what;
        EXPECT_TRUE(pc::File(pc::dos_open(c.out, pc::read_write)).ok()) << c.what;
    }
}

TEST(HostFiles, AnnouncedInputsAndOpenOutputs) {
    Harness h;
    h.write_file("ORDERS.TEM", "template");
    ASSERT_EQ(::symlink("ORDERS.TEM", h.path("LINK.LST").c_str()), 0);
    // A listing made before its templates are read: the names announced first.
    pc::note_input("orders.tem");
    EXPECT_FALSE(create_dos("LINK.LST"));
    EXPECT_EQ(h.read_file("ORDERS.TEM"), "template");
    // A file the run has open for writing is not read as an input.
    pc::File out(pc::dos_create("OUT.CFG"));
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(read_dos("out.cfg"), "<error 5>");
    EXPECT_NE(pc::refusal().find("is being written by this run"), std::string::npos);
    out.close();
    EXPECT_EQ(read_dos("out.cfg"), "");
    // Reset forgets the run's inputs.
    pc::reset_dos();
    EXPECT_TRUE(create_dos("LINK.LST", "listing"));
    EXPECT_EQ(h.read_file("ORDERS.TEM"), "listing");
}

// FIFOs and devices are no files: refused at once, for reading and writing.
TEST(HostFiles, OnlyRegularFilesAndNeverABlockedOpen) {
    Harness h;
    ASSERT_EQ(::mkfifo(h.path("T3.DIC").c_str(), 0666), 0);
    ASSERT_EQ(::symlink("/dev/zero", h.path("ZERO.SD").c_str()), 0);
    EXPECT_EQ(read_dos("T3.DIC"), "<error 5>");
    EXPECT_NE(pc::refusal().find("T3.DIC is not a regular file"), std::string::npos) << pc::refusal();
    EXPECT_FALSE(create_dos("T3.DIC"));
    EXPECT_EQ(pc::dos_error(), 5);
    EXPECT_EQ(pc::dos_open("T3.DIC", pc::read_write), -1);
    EXPECT_EQ(read_dos("ZERO.SD"), "<error 5>");
    // In a dry run too (the view would read the host file).
    pc::set_dry_run(true);
    EXPECT_EQ(read_dos("T3.DIC"), "<error 5>");
    EXPECT_FALSE(create_dos("T3.DIC"));
    pc::set_dry_run(false);
    struct stat st;
    ASSERT_EQ(::lstat(h.path("T3.DIC").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(HostFiles, WritesStayInsideTheMappedDrive) {
    Harness h;  // every drive mapped onto the scratch folder
    Outside out;
    put(out.path("X"), "outside");
    ASSERT_EQ(::symlink(out.path("X").c_str(), h.path("OUT.CFG").c_str()), 0);
    ASSERT_EQ(::symlink(out.dir.c_str(), h.path("AWAY").c_str()), 0);
    ASSERT_EQ(::symlink(out.path("NONE").c_str(), h.path("T3.DIC").c_str()), 0);
    h.write_file("IN.TXT", "inside");
    ASSERT_EQ(::symlink("IN.TXT", h.path("NEAR.TXT").c_str()), 0);

    EXPECT_FALSE(create_dos("C:\\OUT.CFG"));
    EXPECT_NE(pc::refusal().find("leads outside drive C:"), std::string::npos) << pc::refusal();
    EXPECT_FALSE(create_dos("AWAY\\NEW.CFG"));
    EXPECT_EQ(pc::dos_mkdir("AWAY\\DIR"), -1);
    EXPECT_EQ(pc::dos_rename("IN.TXT", "AWAY\\IN.TXT"), -1);
    EXPECT_EQ(pc::dos_delete("AWAY\\X"), -1);
    // A link to nothing is never followed, outside or not.
    EXPECT_FALSE(create_dos("T3.DIC"));
    EXPECT_NE(pc::refusal().find("leads nowhere"), std::string::npos) << pc::refusal();
    EXPECT_FALSE(::access(out.path("NONE").c_str(), F_OK) == 0);
    EXPECT_FALSE(::access(out.path("NEW.CFG").c_str(), F_OK) == 0);
    EXPECT_FALSE(::access(out.path("DIR").c_str(), F_OK) == 0);
    // Reading through a link outside is allowed, and so is a link inside.
    EXPECT_EQ(read_dos("OUT.CFG"), "outside");
    EXPECT_TRUE(create_dos("NEAR.TXT", "near"));
    EXPECT_EQ(h.read_file("IN.TXT"), "near");
    std::FILE* f = std::fopen(out.path("X").c_str(), "rb");
    char buf[16] = {};
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 7u);
    std::fclose(f);
    EXPECT_STREQ(buf, "outside");
}

TEST(HostFiles, ARenameNeverReplacesWhatTheNewNameHolds) {
    Harness h;
    h.write_file("A", "a");
    h.write_file("B", "b");
    EXPECT_EQ(pc::detail::rename_no_replace(h.path("A"), h.path("B")), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(h.read_file("B"), "b");
    EXPECT_EQ(pc::detail::rename_no_replace(h.path("A"), h.path("C")), 0);
    EXPECT_EQ(h.read_file("C"), "a");
    EXPECT_FALSE(h.exists("A"));
}

TEST(HostFiles, AChangeLockIsTakenOnceAndOnTheFileStillNamed) {
    Harness h;
    h.write_file("X.SD", "old");
    pc::File a(pc::dos_open("X.SD"));
    pc::File b(pc::dos_open("X.SD"));
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_TRUE(pc::lock_for_change(a.handle()));
    a.close();  // the lock outlives the handle
    EXPECT_FALSE(pc::lock_for_change(b.handle()));
    EXPECT_NE(pc::refusal().find("X.SD is being changed by another run"), std::string::npos) << pc::refusal();
    // Another process is refused as well while the lock is held.
    pid_t child = ::fork();
    if (child == 0) {
        int fd = ::open(h.path("X.SD").c_str(), O_RDONLY);
        ::_exit(::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    pc::release_locks();
    // The name now leads to another file: the one read is not changed.
    ASSERT_EQ(::rename(h.path("X.SD").c_str(), h.path("X.OSD").c_str()), 0);
    h.write_file("X.SD", "new");
    EXPECT_FALSE(pc::lock_for_change(b.handle()));
    EXPECT_NE(pc::refusal().find("was replaced by another run"), std::string::npos) << pc::refusal();
}

TEST(HostFiles, OutputsAndInputsByHostPath) {
    Harness h;
    h.write_file("ORDERS.TEM", "template");
    ASSERT_EQ(::mkfifo(h.path("pipe").c_str(), 0666), 0);
    std::string why;
    int in = pc::open_input(h.path("ORDERS.TEM"), why);
    ASSERT_GE(in, 0) << why;
    ::close(in);
    EXPECT_EQ(pc::open_input(h.path("pipe"), why), -1);
    EXPECT_EQ(why, "is not a regular file");
    EXPECT_EQ(pc::open_input(h.dir(), why), -1);
    EXPECT_EQ(why, "is a directory");

    struct Case {
        std::string path;
        const char* says;
    };
    ASSERT_EQ(::symlink("ORDERS.TEM", h.path("g.dot").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", h.path("dangling").c_str()), 0);
    const Case refused[] = {
        {h.path("orders.tem"), "differing only in case, of"},
        {h.path("g.dot"), "is the same file as"},
        {h.path("pipe"), "is not a regular file"},
        {h.path("dangling"), "leads nowhere"},
        {h.dir(), "is a directory"},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(pc::open_output(c.path, false, why), -1) << c.path;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.path << ": " << why;
    }
    EXPECT_EQ(h.read_file("ORDERS.TEM"), "template");
    EXPECT_FALSE(h.exists("orders.tem"));

    int out = pc::open_output(h.path("page.html"), false, why);
    ASSERT_GE(out, 0) << why;
    EXPECT_EQ(pc::open_input(h.path("page.html"), why), -1);  // being written
    EXPECT_EQ(pc::close_output(out), 0);
    int null = pc::open_output("/dev/null", true, why);
    EXPECT_GE(null, 0) << why;
    pc::close_output(null);
}

}  // namespace

// The host disk, and the choice of the disk the DOS services run on.
#include "pc/disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pc/console.h"
#include "pc/dir_index.h"
#include "pc/dos.h"
#include "pc/dos_paths.h"
#include "pc/dos_state.h"
#include "pc/host_files_detail.h"

namespace pc {
namespace detail {
namespace {

// The host's own file system.  Its changes keep the directory index up to
// date (DirChange) and the names this run removed (Dos::removed), and each
// one that changes or removes an existing entry writes the held output
// first (disk.h).
class HostDisk final : public Disk {
protected:
    int open_file(const Resolved& r, const char* given, int flags, bool create, Access access,
             struct stat& st) override {
        const bool writes = create || (flags & O_ACCMODE) != O_RDONLY;
        if (writes && r.last_exists) flush_held_output();
        DirChange change(r.host);
        int fd = open_checked(r, given, flags, create, access, st);
        if (fd < 0) return -1;
        if (create && !r.last_exists) change.done(true);
        if (create) d().removed.erase(dos_key(r.host));
        return fd;
    }

    int make_dir(const Resolved& r) override {
        DirChange added(r.host);
        if (::mkdir(r.host.c_str(), 0777) != 0) return fail(errno_to_dos(errno));
        added.done(true);
        return 0;
    }

    int remove_dir(const Resolved& r) override {
        flush_held_output();
        DirChange gone(r.host);
        if (::rmdir(r.host.c_str()) != 0) return fail(errno_to_dos(errno));
        gone.done(false);
        return 0;
    }

    int rename_file(const Resolved& from, const Resolved& to) override {
        flush_held_output();
        DirChange gone(from.host), added(to.host);
        // Never over a name another process took since the lookup.
        if (rename_no_replace(from.host, to.host) != 0) return fail(errno_to_dos(errno));
        DirChange::renamed(gone, added);
        d().removed.insert(dos_key(from.host));
        d().removed.erase(dos_key(to.host));
        return 0;
    }

    int remove_file(const Resolved& r) override {
        flush_held_output();
        DirChange gone(r.host);
        if (::unlink(r.host.c_str()) != 0) return fail(errno_to_dos(errno));
        gone.done(false);
        d().removed.insert(dos_key(r.host));
        return 0;
    }
};

struct Choice {
    bool memory = false;   // the disk beneath a dry run is the one in memory
    bool dry_run = false;
};

Choice& choice() {
    static Choice c;
    return c;
}

}  // namespace

int Disk::open(const Resolved& r, const char* given, int flags, bool create, Access access, struct stat& st) {
    if (!may_open(r, given, access)) return -1;
    return open_file(r, given, flags, create, access, st);
}

int Disk::mkdir(const Resolved& r, const char* given) { return may_change(r, given) ? make_dir(r) : -1; }

int Disk::rmdir(const Resolved& r, const char* given) { return may_change(r, given) ? remove_dir(r) : -1; }

int Disk::rename(const Resolved& from, const char* from_given, const Resolved& to, const char* to_given) {
    if (!may_change(from, from_given) || !may_change(to, to_given)) return -1;
    return rename_file(from, to);
}

int Disk::remove(const Resolved& r, const char* given) { return may_change(r, given) ? remove_file(r) : -1; }

Disk& host_disk() {
    static HostDisk disk;
    return disk;
}

Disk& disk() {
    const Choice& c = choice();
    return c.dry_run ? dry_run_disk() : c.memory ? memory_disk() : host_disk();
}

void select_dry_run(bool on) { choice().dry_run = on; }
bool dry_run_selected() { return choice().dry_run; }

DIR* open_host_dir(const std::string& host) {
    if (!disk().host_beneath()) return nullptr;
    return ::opendir(host.c_str());
}

}  // namespace detail

using namespace detail;

void use_disk(DiskSide side) {
    clear_memory_disk();
    choice().memory = side == DiskSide::memory;
    if (side == DiskSide::memory) map_all_drives("/");
}

DiskSide disk_side() { return choice().memory ? DiskSide::memory : DiskSide::host; }

namespace {

// A path below the disk in memory's root as the host path it has there.
std::string memory_path(std::string_view path) {
    std::string out;
    std::string cur;
    auto flush = [&] {
        if (!cur.empty() && cur != ".") out += "/" + cur;
        cur.clear();
    };
    for (char c : path) {
        if (c == '/' || c == '\\')
            flush();
        else
            cur += c;
    }
    flush();
    return out.empty() ? std::string("/") : out;
}

}  // namespace

bool put_file(std::string_view path, std::string_view bytes) {
    if (!choice().memory) return false;
    return memory_put(memory_path(path), bytes);
}

std::optional<std::string> file_bytes(std::string_view path) {
    if (!choice().memory) return std::nullopt;
    return memory_bytes(memory_path(path));
}

}  // namespace pc

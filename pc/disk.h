// The disk under the DOS file services.
//
// Every DOS call that looks a name up, opens, makes, renames or removes a
// file or directory reaches the files through one disk, which is one of
//   - the host's own file system (the default);
//   - the dry-run view (dos_overlay.h): the run's changes held in memory
//     over an unchanged host, chosen by set_dry_run(true);
//   - a disk in memory with nothing of the host beneath it: files and
//     directories that exist only in this process, put in and read back
//     by the program (an editor's unsaved buffers, a test's fixture).
// The DOS rules (names, aliases, case twins, the identity rules of
// host_files.h) are the same on every disk: a program cannot tell them
// apart through dos.h, but for two limits: a directory is not renamed on
// the dry-run view or the disk in memory (error 5), and the disk in memory
// runs no command through COMSPEC (error 3: the host has no folder of it).
//
// The host disk's calls that change or remove an existing file or
// directory (an open for writing of a file that exists, a rename, a
// delete, a rmdir) write the held output first (console.h, "Held
// output"); the other disks change nothing on the host.
#pragma once

#include <dirent.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace pc {

enum class DiskSide { host, memory };

// Selects the disk the DOS services run on.  memory: a new, empty disk in
// memory, every drive mapped onto its root "/" (as map_all_drives does:
// each current directory at the root, the DOS state reset).  host: the
// host's files again (the drives are left as they are: setup_drives or
// map_all_drives sets them).  The disk in memory outlives reset_dos().  The
// dry-run view is a view of the host: on the disk in memory
// set_dry_run(true) leaves the mode off, and the run's changes are made
// on the disk in memory, which the host never sees anyway.
void use_disk(DiskSide side);
DiskSide disk_side();

// On the disk in memory: puts a file's bytes at `path` (below the root,
// "/" or "\" between the names, host names as they are), making the
// directories on the way, in place of any file there (a DOS handle open on
// that one goes on reading what it held); false when a directory stands at
// the name or a file on the way, or the disk in memory is not in use.
bool put_file(std::string_view path, std::string_view bytes);
// The bytes of the file at `path` on the disk in memory as they stand now
// (after every write through a DOS handle), or none when there is no such
// file (or the disk in memory is not in use).
std::optional<std::string> file_bytes(std::string_view path);

// ---- used inside the layer ---------------------------------------------------------
namespace detail {

struct Resolved;
struct Entry;
enum class Access;

// What a disk holds at a host path by itself: not held (the host entry
// decides), gone, a file or a directory.
enum class Held { none, gone, file, dir };

class Disk {
public:
    virtual ~Disk() = default;

    // The lookups: what the disk holds at a path, and a directory's names
    // and listing as the disk shows them (the host's adjusted: the gone
    // dropped, the disk's own added).
    virtual Held held(const std::string&) const { return Held::none; }
    virtual void adjust_names(const std::string& /*dir*/, const std::string& /*upper*/,
                              std::set<std::string>& /*names*/) const {}
    virtual void adjust_list(const std::string& /*dir*/, std::string_view /*pattern*/, bool /*want_dirs*/,
                             std::vector<Entry>& /*found*/) const {}
    // Whether the disk holds entries of its own: then every lookup asks
    // it (the host directory's index alone cannot answer), and a host file
    // is checked by its path before the disk opens it by itself.
    virtual bool own_entries() const { return false; }
    // Whether the host's files are beneath the disk's own (the disk in
    // memory has none).
    virtual bool host_beneath() const { return true; }
    // The status of a file the disk holds itself, when the identity rules
    // of host_files.h hold for it as for a host file (the disk in memory:
    // its files are the files): true with st set.  False for the dry-run
    // view, whose files stand for the host files they replace.
    virtual bool own_file_status(const std::string&, struct stat&) const { return false; }

    // A program run through COMSPEC (dos_exec_comspec) in the host folder
    // `directory`: the host disk lets the host run it (false); any other
    // disk answers the call itself (true, `result` what the call returns,
    // the DOS error set): the dry-run view notes it, the disk in memory has
    // no host folder to run it in (error 3).
    virtual bool takes_command(const std::string& /*program*/, const std::vector<std::string>& /*args*/,
                               const std::string& /*directory*/, int& /*result*/) {
        return false;
    }

    // The changes, each after the room's own checks (names, twins): the
    // identity rules of host_files.h first (may_open, may_change: one of
    // them refusing touches nothing), then the disk's own change.  They
    // return as the room does (a descriptor or -1, 0 or -1) with the DOS
    // error set; `given` is the path as the program gave it, for a refusal.
    // open: host open(2) flags; st gets the opened file's status.
    int open(const Resolved& r, const char* given, int flags, bool create, Access access, struct stat& st);
    int mkdir(const Resolved& r, const char* given);
    int rmdir(const Resolved& r, const char* given);
    int rename(const Resolved& from, const char* from_given, const Resolved& to, const char* to_given);
    int remove(const Resolved& r, const char* given);

protected:
    virtual int open_file(const Resolved& r, const char* given, int flags, bool create, Access access,
                          struct stat& st) = 0;
    virtual int make_dir(const Resolved& r) = 0;
    virtual int remove_dir(const Resolved& r) = 0;
    virtual int rename_file(const Resolved& from, const Resolved& to) = 0;
    virtual int remove_file(const Resolved& r) = 0;
};

// The disk in use.
Disk& disk();
// The host disk, the dry-run view and the disk in memory (dos_overlay.cpp
// has the last two).
Disk& host_disk();
Disk& dry_run_disk();
Disk& memory_disk();
// Makes the disk in use the dry-run view (on) or the disk beneath it.
void select_dry_run(bool on);
bool dry_run_selected();
// Starts the dry-run view anew (nothing done), and the disk in memory.
void clear_dry_run_view();
void clear_memory_disk();
// What the disk in memory holds at a path below its root.
bool memory_put(const std::string& host, std::string_view bytes);
std::optional<std::string> memory_bytes(const std::string& host);

// opendir(3) of a host directory beneath the disk in use, or null (no such
// directory, or no host beneath).
DIR* open_host_dir(const std::string& host);

}  // namespace detail
}  // namespace pc

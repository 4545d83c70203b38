// Host files by identity: the inputs and outputs of a run, the checks on
// every host file the layer opens, creates, renames or deletes, the locks
// of a change and the requested standard output.
#include "pc/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "pc/console.h"
#include "pc/dos_names.h"
#include "pc/disk.h"
#include "pc/dos_paths.h"
#include "pc/dos_state.h"
#include "pc/host_files_detail.h"

namespace pc {
namespace {

using namespace detail;

struct Id {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator<(const Id& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
    bool operator==(const Id& o) const { return dev == o.dev && ino == o.ino; }
};

Id id_of(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// What a DOS handle has open.
struct HandleFile {
    bool open = false;
    bool writes = false;
    bool locked = false;  // its descriptor holds a change's lock
    bool id_known = false;  // a file made new is looked at only when asked
    Id id;
    std::string host, given;
};

struct Files {
    std::map<Id, std::string> inputs;      // every file the run read, by the name it was read under
    std::map<int, Id> output_fds;          // open_output's descriptors
    std::array<HandleFile, handle_count> handles;
    std::vector<int> locks;                // descriptors holding a change's lock
    std::string refusal;
    bool stdout_output = false;
    std::string program;
};

Files& files() {
    static Files f;
    return f;
}

bool is_dev_null(const struct stat& st) { return S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3); }

// A standard stream named by a host path (/dev/stdout, /proc/self/fd/2).
bool is_std_stream(const struct stat& st) {
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat s;
        if (::fstat(fd, &s) == 0 && id_of(s) == id_of(st)) return true;
    }
    return false;
}

// Whether the run has the file open for writing now (a DOS handle or an
// output by host path).
bool being_written(const Id& id) {
    Files& f = files();
    for (int i = 0; i < handle_count; ++i) {
        HandleFile& h = f.handles[i];
        if (!h.open || !h.writes) continue;
        if (!h.id_known) {
            struct stat st;
            if (::fstat(d().handles[i].get(), &st) != 0) continue;
            h.id = id_of(st);
            h.id_known = true;
        }
        if (h.id == id) return true;
    }
    for (const auto& [fd, out] : f.output_fds)
        if (out == id) return true;
    return false;
}

bool refuse(std::string why) {
    files().refusal = std::move(why);
    fail(5);
    return false;
}

std::string parent_of(const std::string& host) {
    const std::size_t slash = host.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : host.substr(0, slash);
}

// What makes a file named by its host path no input or output, or null:
// a directory, or anything but a regular file, /dev/null and the
// standard streams.
const char* kind_problem(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "is a directory";
    if (!S_ISREG(st.st_mode) && !is_dev_null(st) && !is_std_stream(st)) return "is not a regular file";
    return nullptr;
}

// Whether the host entry (its folder, or with `follow` the file a link
// there leads to) lies inside the root of drive `drive`.
bool inside_drive(int drive, const std::string& host, bool follow) {
    const std::string& root = d().drives[drive].root;
    if (root == "/") return true;
    const std::string real_root = real_path(root);
    std::string real = follow ? real_path(host) : std::string();
    if (!follow) {
        // The folder, or on a disk with entries of its own the nearest
        // folder above it that is on the host (the ones below are the disk's).
        std::string dir = parent_of(host);
        while ((real = real_path(dir)).empty() && errno == ENOENT && disk().own_entries() && dir != "/")
            dir = parent_of(dir);
    }
    if (real.empty() || real_root.empty()) return false;
    return real == real_root || (real.size() > real_root.size() && real.compare(0, real_root.size(), real_root) == 0 &&
                                 (real_root == "/" || real[real_root.size()] == '/'));
}

std::string outside_text(const char* given, int drive) {
    return std::string(given) + " leads outside drive " + static_cast<char>('A' + drive) + ": (" +
           d().drives[drive].root + ")";
}

std::string clash_text(const std::string& given, const std::string& input) {
    return given + " is the same file as " + input + ", which this run reads";
}

// The checks on an entry that exists, from its status: a directory passes
// (the callers refuse it with their own error), as do regular files and
// /dev/null; an output must not be an input, an input not an open output.
bool check_kind(const struct stat& st, const char* given, Access access) {
    if (S_ISDIR(st.st_mode)) return true;
    if (!S_ISREG(st.st_mode) && !is_dev_null(st)) return refuse(std::string(given) + " is not a regular file");
    Files& f = files();
    if (access == Access::output) {
        if (auto it = f.inputs.find(id_of(st)); it != f.inputs.end()) return refuse(clash_text(given, it->second));
    } else if (access == Access::input && being_written(id_of(st))) {
        return refuse(std::string(given) + " is being written by this run; it is not read");
    }
    return true;
}

// Every host file is opened with O_NONBLOCK, so that a FIFO or device
// never blocks the open.  On a regular file (and /dev/null) the flag
// changes nothing; anything else accepted (a standard stream named by
// its path) has it cleared.
void blocking(int fd, const struct stat& st) {
    if (S_ISREG(st.st_mode) || is_dev_null(st)) return;
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
}

constexpr int open_extra = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

}  // namespace

namespace detail {

void clear_refusal() { files().refusal.clear(); }

bool may_open(const Resolved& r, const char* given, Access access) {
    const bool writes = access != Access::input;
    if (const Held held = disk().held(r.host); held != Held::none) {
        // The disk's own file: checked by its identity where that is the
        // file (the disk in memory), else a stand-in for a host file.
        struct stat st;
        if (held == Held::file && disk().own_file_status(r.host, st)) return check_kind(st, given, access);
        return true;
    }
    if (!r.last_exists) {
        if (writes && !inside_drive(r.drive, r.host, false)) return refuse(outside_text(given, r.drive));
        return true;
    }
    // The host disk's open checks the file on its descriptor
    // (open_checked); only a disk with entries of its own, which opens host
    // files by itself, and a write on a mapped drive, whose link must lead
    // inside, look at it first.
    if (!disk().own_entries() && !(writes && d().drives[r.drive].root != "/")) return true;
    struct stat st;
    if (::lstat(r.host.c_str(), &st) != 0) return true;  // gone meanwhile: the open says so
    const bool link = S_ISLNK(st.st_mode);
    if (link && ::stat(r.host.c_str(), &st) != 0) {
        if (writes) return refuse(std::string(given) + " is a symbolic link that leads nowhere; it is not followed");
        return true;  // the open fails as for a missing file
    }
    if (writes && !inside_drive(r.drive, r.host, link)) return refuse(outside_text(given, r.drive));
    return check_kind(st, given, access);
}

int open_checked(const Resolved& r, const char* given, int flags, bool create, Access access, struct stat& st) {
    const int base = (flags & ~(O_TRUNC | O_CREAT | O_EXCL)) | open_extra;
    int fd = -1;
    if (create && !r.last_exists) {
        // O_EXCL: a new name is made, never reached through a link there.
        fd = ::open(r.host.c_str(), base | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            st = {};  // not looked at: a new file is no input
            return fd;
        }
        if (errno != EEXIST) return fail(errno_to_dos(errno));
        // Made meanwhile (by another process): checked as an existing file.
        Resolved there = r;
        there.last_exists = true;
        if (!may_open(there, given, Access::output)) return -1;
    }
    fd = ::open(r.host.c_str(), base);
    if (fd < 0) {
        const int e = errno;
        struct stat lst;
        // Without O_CREAT a link that leads nowhere makes nothing; say why.
        if (e == ENOENT && access != Access::input && ::lstat(r.host.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
            refuse(std::string(given) + " is a symbolic link that leads nowhere; it is not followed");
            return -1;
        }
        return fail(e == ENXIO ? 5 : errno_to_dos(e));  // ENXIO: a FIFO no one reads
    }
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return fail(31);
    }
    if (S_ISDIR(st.st_mode) || !check_kind(st, given, access)) {
        ::close(fd);
        return fail(5);
    }
    if ((flags & O_TRUNC) && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
        const int e = errno;
        ::close(fd);
        return fail(errno_to_dos(e));
    }
    return fd;
}

void handle_opened(int handle, const struct stat& st, const Resolved& r, const char* given, Access access) {
    Files& f = files();
    if (handle < 0 || handle >= handle_count) return;
    HandleFile& h = f.handles[handle];
    const bool writes = access == Access::output;
    h = HandleFile{access != Access::update, writes, false, st.st_ino != 0, id_of(st), r.host, given};
    // A memory file of the dry-run view stands for the host file it holds.
    struct stat own;
    if (disk().held(r.host) != Held::none && !disk().own_file_status(r.host, own)) {
        h.open = false;
        return;
    }
    if (!writes) f.inputs.emplace(h.id, given);
}

bool handle_closed(int handle) {
    Files& f = files();
    if (handle < 0 || handle >= handle_count) return false;
    HandleFile& h = f.handles[handle];
    const bool locked = h.locked;
    h = HandleFile{};
    return locked;
}

void keep_lock(int fd) { files().locks.push_back(fd); }

bool may_change(const Resolved& r, const char* given) {
    if (!inside_drive(r.drive, r.host, false)) return refuse(outside_text(given, r.drive));
    return true;
}

int rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
    // A file system without the flag: a file gets its new name as a second
    // link (which fails when the name is taken), then loses the old one.
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) return -1;
    if (!S_ISDIR(st.st_mode)) {
        if (::link(from.c_str(), to.c_str()) == 0) {
            if (::unlink(from.c_str()) == 0) return 0;
            const int e = errno;
            ::unlink(to.c_str());
            errno = e;
            return -1;
        }
        if (errno == EEXIST || (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP)) return -1;
    }
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
}

// The outputs open by host path and the requested standard output are the
// program's, not the DOS handles': they outlive a reset (boot() resets the
// machine after a program may have opened its log).
void reset_host_files() {
    Files& f = files();
    release_locks();
    f.inputs.clear();
    f.handles.fill(HandleFile{});
    f.refusal.clear();
}

int final_status(int code) {
    Files& f = files();
    if (!f.stdout_output) return code;
    int e = std::fflush(stdout) != 0 ? errno : 0;
    if (int held = stdout_write_errno()) e = held;
    if (e == 0) return code;
    const std::string line = f.program + ": standard output: " + std::strerror(e) + "\n";
    host_write(2, line.data(), line.size());
    return code == 0 ? 1 : code;
}

}  // namespace detail

const std::string& refusal() { return files().refusal; }

void note_input(const char* dos_path) {
    if (!dos_path) return;
    Resolved r = resolve(dos_path);
    struct stat st;
    if (r.ok && r.last_exists && disk().host_beneath() && ::stat(r.host.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        files().inputs.emplace(id_of(st), dos_path);
}

int open_input(const std::string& host, std::string& why) {
    int fd = ::open(host.c_str(), O_RDONLY | open_extra);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat st;
    const char* bad = ::fstat(fd, &st) != 0 ? "cannot be examined" : kind_problem(st);
    if (!bad && being_written(id_of(st))) bad = "is being written by this run";
    if (bad) {
        ::close(fd);
        why = bad;
        return -1;
    }
    blocking(fd, st);
    files().inputs.emplace(id_of(st), host);
    return fd;
}

namespace {

// The input of the run that a new host name would be a second name of,
// differing only in case, in the same folder: its name, or empty.
std::string case_twin_input(const std::string& host) {
    const std::string dir = parent_of(host);
    const std::string name = host.substr(host.rfind('/') == std::string::npos ? 0 : host.rfind('/') + 1);
    std::string found;
    DIR* dp = ::opendir(dir.c_str());
    if (!dp) return found;
    while (dirent* de = ::readdir(dp)) {
        if (!ascii_same(de->d_name, name)) continue;
        struct stat st;
        if (::fstatat(::dirfd(dp), de->d_name, &st, 0) != 0) continue;
        if (auto it = files().inputs.find(id_of(st)); it != files().inputs.end()) {
            found = it->second;
            break;
        }
    }
    ::closedir(dp);
    return found;
}

}  // namespace

int open_output(const std::string& host, bool append, std::string& why) {
    Files& f = files();
    const int mode = O_WRONLY | (append ? O_APPEND : 0) | open_extra;
    int fd = -1;
    struct stat st;
    if (::lstat(host.c_str(), &st) != 0 && errno == ENOENT) {
        if (std::string twin = case_twin_input(host); !twin.empty()) {
            why = host + " would be a second name, differing only in case, of " + twin + ", which this run reads";
            return -1;
        }
        fd = ::open(host.c_str(), mode | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno != EEXIST) {
            why = host + ": " + std::strerror(errno);
            return -1;
        }
    } else if (S_ISLNK(st.st_mode) && ::stat(host.c_str(), &st) != 0) {
        why = host + " is a symbolic link that leads nowhere; it is not followed";
        return -1;
    }
    if (fd < 0) {
        fd = ::open(host.c_str(), mode);
        if (fd < 0) {
            why = host + (errno == ENXIO    ? std::string(" is not a regular file")  // a FIFO no one reads
                          : errno == EISDIR ? std::string(" is a directory")
                                            : ": " + std::string(std::strerror(errno)));
            return -1;
        }
        const char* bad = ::fstat(fd, &st) != 0 ? "cannot be examined" : kind_problem(st);
        std::string input;
        if (auto it = f.inputs.find(id_of(st)); !bad && it != f.inputs.end()) input = it->second;
        if (bad || !input.empty()) {
            ::close(fd);
            why = bad ? host + " " + bad : clash_text(host, input);
            return -1;
        }
        if (!append && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
            why = host + ": " + std::strerror(errno);
            ::close(fd);
            return -1;
        }
    } else if (::fstat(fd, &st) != 0) {
        why = host + ": cannot be examined";
        ::close(fd);
        return -1;
    }
    blocking(fd, st);
    f.output_fds[fd] = id_of(st);
    return fd;
}

int close_output(int fd) {
    Files& f = files();
    f.output_fds.erase(fd);
    return ::close(fd);
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return !a.empty() && !b.empty() && ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 &&
           id_of(sa) == id_of(sb);
}

bool same_file(int fd, const std::string& host) {
    struct stat sa, sb;
    return fd >= 0 && !host.empty() && ::fstat(fd, &sa) == 0 && ::stat(host.c_str(), &sb) == 0 &&
           id_of(sa) == id_of(sb);
}

bool lock_for_change(int handle) {
    Files& f = files();
    clear_refusal();
    if (handle < 0 || handle >= handle_count || !d().handles[handle].open()) return refuse("no file open");
    HandleFile& h = f.handles[handle];
    if (!h.open) return true;  // a memory file of the dry-run view: no other run sees it
    if (h.locked) return true;
    // The handle's own descriptor takes the lock; at the handle's close it
    // is kept open, holding the lock, until release_locks().
    if (::flock(d().handles[handle].get(), LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        if (e == EWOULDBLOCK) return refuse(h.given + " is being changed by another run");
        return refuse(h.given + " cannot be locked: " + std::strerror(e));
    }
    h.locked = true;
    // The lock is on the file that was read; the name must still lead to it.
    struct stat st;
    if (!(disk().own_file_status(h.host, st) || ::stat(h.host.c_str(), &st) == 0) || !(id_of(st) == h.id))
        return refuse(h.given + " was replaced by another run while it was read");
    return true;
}

void release_locks() {
    for (int fd : files().locks) ::close(fd);
    files().locks.clear();
}

void stdout_is_output(const char* program) {
    files().stdout_output = true;
    files().program = program ? program : "";
}

}  // namespace pc

// DOS services on the host: drives and their current directories, names
// found without regard to case, handles, directory searches, running the
// command interpreter and the exit.
#include "pc/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace pc {
namespace {

constexpr int drive_count = 26;
constexpr int handle_count = 20;  // DOS's default handles per program
constexpr int first_file_handle = 5;  // 3 and 4 are the auxiliary and printer devices
constexpr std::size_t max_cwd = 63;
constexpr std::size_t max_searches = 64;

// A host file descriptor owned by one DOS handle.
class HostFd {
public:
    HostFd() = default;
    explicit HostFd(int fd) : fd_(fd) {}
    HostFd(const HostFd&) = delete;
    HostFd& operator=(const HostFd&) = delete;
    HostFd(HostFd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    HostFd& operator=(HostFd&& o) noexcept {
        if (this != &o) {
            reset();
            fd_ = o.fd_;
            o.fd_ = -1;
        }
        return *this;
    }
    ~HostFd() { reset(); }
    int get() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    // Closes the descriptor; false when the host reported an error.
    bool reset() {
        if (fd_ < 0) return true;
        int r = ::close(fd_);
        fd_ = -1;
        return r == 0;
    }

private:
    int fd_ = -1;
};

struct Drive {
    std::string root;                 // host directory of the drive's root ("/" or a mapping)
    std::vector<std::string> start;   // starting current directory (host names)
    std::vector<std::string> cwd;     // current directory below root (host names)
};

struct Entry {
    std::string dos_name;   // upper case
    std::string host_name;
    std::uint8_t attrib = 0;
    std::uint16_t time = 0, date = 0;
    std::uint32_t size = 0;
    bool listed = true;     // false: the name is taken, but not by an entry this search shows
};

struct Dos {
    std::array<Drive, drive_count> drives;
    int start_drive = 2;
    int current = 2;
    int error = 0;
    std::array<HostFd, handle_count> handles;
    std::map<std::uint32_t, std::vector<Entry>> searches;
    std::uint32_t next_search = 1;
    std::array<int, 4> fault_at{};
    std::array<int, 4> count{};
};

Dos& d() {
    static Dos dos;
    return dos;
}

int fail(int code) {
    d().error = code;
    return -1;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string to_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper(c);
    return out;
}

// Counts a call of `op`; true when this call is the one to fail.
bool faulted(Op op) {
    Dos& s = d();
    int i = static_cast<int>(op);
    ++s.count[i];
    return s.fault_at[i] != 0 && s.count[i] == s.fault_at[i];
}

std::string join_host(const std::string& root, const std::vector<std::string>& parts) {
    std::string p = root == "/" ? std::string() : root;
    for (const auto& c : parts) {
        p += '/';
        p += c;
    }
    return p.empty() ? std::string("/") : p;
}

bool is_dir(const std::string& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& host) {
    struct stat st;
    return ::lstat(host.c_str(), &st) == 0;
}

// The names of one host directory by their upper-case form, so that a name
// that does not exist as given (a file about to be created, a rename's
// target) is looked up without reading the whole directory every time.  An
// index is used only while the directory's stamp (device, inode, change
// times) is the one it was built at; the layer's own creates, renames and
// deletes update it in place, so a program working through a large
// directory does not rescan it after every file it writes.  The stamp is
// exact where the host gives a directory a new change time on every change
// after its times were read (fine-grained or multigrain timestamps, as on
// Linux 6.13 and later); on a host with coarse timestamps, a change made by
// another process within the same clock tick as the stamp can go unseen
// until the directory changes again.
struct DirStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{}, ctime{};
    bool operator==(const DirStamp& o) const {
        return dev == o.dev && ino == o.ino && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

struct DirIndex {
    DirStamp stamp;
    std::map<std::string, std::set<std::string>> names;  // upper case -> host names
};

constexpr std::size_t max_indexed_dirs = 64;

std::map<std::string, DirIndex>& dir_indexes() {
    static std::map<std::string, DirIndex> cache;
    return cache;
}

bool stamp_of(const std::string& dir, DirStamp& out) {
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    out.dev = st.st_dev;
    out.ino = st.st_ino;
    out.mtime = st.st_mtim;
    out.ctime = st.st_ctim;
    return true;
}

const DirIndex* index_of(const std::string& dir) {
    DirStamp now;
    auto& cache = dir_indexes();
    if (!stamp_of(dir, now)) {
        cache.erase(dir);
        return nullptr;
    }
    auto it = cache.find(dir);
    if (it != cache.end() && it->second.stamp == now) return &it->second;
    DIR* dp = ::opendir(dir.c_str());
    if (!dp) return nullptr;
    DirIndex idx;
    idx.stamp = now;
    while (dirent* e = ::readdir(dp)) {
        std::string_view n(e->d_name);
        if (n == "." || n == "..") continue;
        idx.names[to_upper(n)].insert(std::string(n));
    }
    ::closedir(dp);
    if (cache.size() >= max_indexed_dirs && it == cache.end()) cache.clear();
    return &(cache[dir] = std::move(idx));
}

// The host name in `dir` that `name` means: the exact name if it exists,
// else the first name in sorted order equal to it without regard to case.
std::optional<std::string> find_name(const std::string& dir, const std::string& name) {
    std::string base = dir == "/" ? std::string() : dir;
    if (exists(base + "/" + name)) return name;
    const DirIndex* idx = index_of(dir);
    if (!idx) return std::nullopt;
    auto it = idx->names.find(to_upper(name));
    if (it == idx->names.end() || it->second.empty()) return std::nullopt;
    return *it->second.begin();
}

// One change the layer makes to a directory: taken before the change, it
// knows whether that directory's index was current; after the change the
// index is updated and re-stamped, or dropped when it was not current.
class DirChange {
public:
    explicit DirChange(const std::string& host_path) {
        std::size_t slash = host_path.rfind('/');
        dir_ = slash == 0 ? std::string("/") : host_path.substr(0, slash);
        name_ = host_path.substr(slash + 1);
        auto& cache = dir_indexes();
        auto it = cache.find(dir_);
        DirStamp now;
        current_ = it != cache.end() && stamp_of(dir_, now) && it->second.stamp == now;
    }
    void done(bool added) {
        auto& cache = dir_indexes();
        auto it = cache.find(dir_);
        if (it == cache.end()) return;
        DirStamp now;
        if (!current_ || !stamp_of(dir_, now)) {
            cache.erase(it);
            return;
        }
        auto& set = it->second.names[to_upper(name_)];
        if (added)
            set.insert(name_);
        else
            set.erase(name_);
        it->second.stamp = now;
    }

private:
    std::string dir_, name_;
    bool current_ = false;
};

struct Resolved {
    bool ok = false;
    int drive = 0;
    std::vector<std::string> parts;  // below the drive's root, host names
    bool last_exists = false;
    std::string host;
};

// Resolves a DOS path: drive, "\" and "/" separators, "." and "..", names
// found without regard to case.  The last component is taken as given when
// it does not exist; a missing directory on the way is error 3.
Resolved resolve(std::string_view path) {
    Dos& s = d();
    Resolved r;
    r.drive = s.current;
    if (path.size() >= 2 && path[1] == ':') {
        char letter = upper(path[0]);
        if (letter < 'A' || letter > 'Z') {
            s.error = 15;
            return r;
        }
        r.drive = letter - 'A';
        path.remove_prefix(2);
    }
    const Drive& drv = s.drives[r.drive];
    if (!path.empty() && (path[0] == '\\' || path[0] == '/'))
        path.remove_prefix(1);
    else
        r.parts = drv.cwd;
    std::vector<std::string> comps;
    std::string cur;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            comps.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    comps.push_back(cur);
    // Drop empty components (doubled or trailing separators).
    std::erase_if(comps, [](const std::string& c) { return c.empty(); });
    r.last_exists = true;
    for (std::size_t i = 0; i < comps.size(); ++i) {
        std::string c = comps[i];
        const bool last = i + 1 == comps.size();
        if (c == ".") continue;
        if (c == "..") {
            if (!r.parts.empty()) r.parts.pop_back();
            continue;
        }
        // A wildcard, or dots alone ("..."), names no DOS file: refused,
        // rather than taken as a host name no DOS program could have meant
        // (a file called "*.SD", a "." that a later ".." would climb out of).
        if (c.find_first_of("*?") != std::string::npos ||
            c.find_first_not_of('.') == std::string::npos) {
            s.error = 3;
            return r;
        }
        // "NAME." is NAME with an empty extension.
        while (c.size() > 1 && c.back() == '.') c.pop_back();
        std::string dir = join_host(drv.root, r.parts);
        std::optional<std::string> found = find_name(dir, c);
        if (!last) {
            if (!found || !is_dir(join_host(drv.root, r.parts) + "/" + *found)) {
                s.error = 3;
                return r;
            }
            r.parts.push_back(*found);
        } else {
            r.last_exists = found.has_value();
            r.parts.push_back(found ? *found : c);
        }
    }
    r.host = join_host(drv.root, r.parts);
    r.ok = true;
    return r;
}

int errno_to_dos(int e) {
    switch (e) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EEXIST:
    case ENOTEMPTY: return 5;
    case ENOSPC:
    case EIO: return 29;
    default: return 31;
    }
}

int free_handle() {
    Dos& s = d();
    for (int h = first_file_handle; h < handle_count; ++h)
        if (!s.handles[h].open()) return h;
    return -1;
}

int open_host(const char* path, int flags, bool create) {
    present_polled();  // the screen keeps up with a program that works through files
    if (!path) return fail(3);
    Resolved r = resolve(path);
    if (!r.ok) return -1;
    if (r.parts.empty()) return fail(5);  // the root itself
    if (!create && !r.last_exists) return fail(2);
    int h = free_handle();
    if (h < 0) return fail(4);
    if (is_dir(r.host)) return fail(5);
    DirChange change(r.host);
    int fd = ::open(r.host.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return fail(errno_to_dos(errno));
    if (create && !r.last_exists) change.done(true);
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail(5);
    }
    d().handles[h] = HostFd(fd);
    return h;
}

HostFd* file_handle(int handle) {
    if (handle < first_file_handle || handle >= handle_count) return nullptr;
    HostFd& f = d().handles[handle];
    return f.open() ? &f : nullptr;
}

// DOS packed date and time of a host time stamp.
void dos_stamp(std::time_t t, std::uint16_t& date, std::uint16_t& time) {
    std::tm tm{};
    localtime_r(&t, &tm);
    int year = std::clamp(tm.tm_year + 1900, 1980, 2107);
    date = static_cast<std::uint16_t>((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    time = static_cast<std::uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
}

// True when a host name can be shown as a DOS 8.3 name.
bool dos_name_ok(std::string_view n) {
    if (n.empty() || n[0] == '.') return false;
    std::size_t dot = n.find('.');
    if (dot != std::string_view::npos && n.find('.', dot + 1) != std::string_view::npos)
        return false;
    std::string_view base = n.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : n.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    static constexpr std::string_view forbidden = "\"*+,/:;<=>?[\\]| ";
    for (char c : n) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '.') continue;
        // Host names in other encodings could not be shown as the same name.
        if (u < 0x20 || u >= 0x7F || forbidden.find(c) != std::string_view::npos) return false;
    }
    return true;
}

// Splits a name into its 8.3 fields at the last dot; "." and ".." are names
// without an extension.
void split_fields(std::string_view s, std::string_view& base, std::string_view& ext) {
    if (s == "." || s == "..") {
        base = s;
        ext = {};
        return;
    }
    std::size_t dot = s.rfind('.');
    if (dot == std::string_view::npos) {
        base = s;
        ext = {};
    } else {
        base = s.substr(0, dot);
        ext = s.substr(dot + 1);
    }
}

bool match_field(std::string_view p, std::string_view s) {
    std::size_t j = 0;
    for (char c : p) {
        if (c == '*') return true;
        if (c == '?') {
            if (j < s.size()) ++j;  // also matches the end of the field
            continue;
        }
        if (j >= s.size() || upper(s[j]) != upper(c)) return false;
        ++j;
    }
    return j == s.size();
}

bool fill_next(FindData& fd) {
    Dos& s = d();
    auto it = s.searches.find(fd.search_id);
    if (it == s.searches.end() || fd.next >= it->second.size()) {
        if (it != s.searches.end()) s.searches.erase(it);
        s.error = 18;
        return false;
    }
    const Entry& e = it->second[fd.next++];
    fd.attrib = e.attrib;
    fd.time = e.time;
    fd.date = e.date;
    fd.size = e.size;
    std::memset(fd.name, 0, sizeof fd.name);
    std::memcpy(fd.name, e.dos_name.data(), std::min(e.dos_name.size(), sizeof fd.name - 1));
    fd.host_name = e.host_name;
    return true;
}

}  // namespace

int dos_error() { return d().error; }

// ---- files --------------------------------------------------------------------------

int dos_open(const char* path, int mode) {
    // The access code is the low two bits; sharing and inheritance bits
    // above them (deny none 40h, ...) mean nothing on the host.
    const int access = mode & 0x03;
    if (access == 3) return fail(12);  // invalid access code
    int flags = access == write_only ? O_WRONLY : access == read_write ? O_RDWR : O_RDONLY;
    return open_host(path, flags, false);
}

int dos_create(const char* path) {
    if (faulted(Op::create)) return fail(5);
    return open_host(path, O_RDWR | O_CREAT | O_TRUNC, true);
}

int dos_read(int handle, void* buf, unsigned count) {
    note_activity();
    if (handle == 0) {
        // Standard input is the keyboard: bytes up to the end of a line.
        auto* p = static_cast<unsigned char*>(buf);
        unsigned n = 0;
        while (n < count) {
            int c = dos_wait_input();
            p[n++] = static_cast<unsigned char>(c);
            if (c == '\r' || c == '\n') break;
        }
        return static_cast<int>(n);
    }
    HostFd* f = file_handle(handle);
    if (!f) return fail(6);
    auto* p = static_cast<char*>(buf);
    unsigned done = 0;
    while (done < count) {
        ssize_t n = ::read(f->get(), p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done ? static_cast<int>(done) : fail(30);
        if (n == 0) break;
        done += static_cast<unsigned>(n);
    }
    return static_cast<int>(done);
}

int dos_write(int handle, const void* buf, unsigned count) {
    note_activity();
    if (handle == 1 || handle == 2) {
        console_write(handle, static_cast<const char*>(buf), count);
        return static_cast<int>(count);
    }
    HostFd* f = file_handle(handle);
    if (!f) return fail(6);
    if (faulted(Op::write)) return fail(29);
    if (count == 0) {
        // DOS: a write of no bytes cuts the file at the current position.
        off_t pos = ::lseek(f->get(), 0, SEEK_CUR);
        if (pos < 0 || ::ftruncate(f->get(), pos) != 0) return fail(29);
        return 0;
    }
    const auto* p = static_cast<const char*>(buf);
    unsigned done = 0;
    while (done < count) {
        ssize_t n = ::write(f->get(), p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<unsigned>(n);
    }
    if (done == 0) return fail(29);
    return static_cast<int>(done);
}

int dos_close(int handle) {
    if (handle >= 0 && handle <= 4) return 0;
    HostFd* f = file_handle(handle);
    if (!f) return fail(6);
    bool ok = f->reset();
    if (faulted(Op::close)) return fail(31);
    return ok ? 0 : fail(29);
}

long dos_seek(int handle, long offset, int whence) {
    if (handle >= 0 && handle <= 4) return 0;
    HostFd* f = file_handle(handle);
    if (!f) return fail(6);
    int w = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : -1;
    if (w < 0) return fail(1);
    off_t pos = ::lseek(f->get(), offset, w);
    if (pos < 0) return fail(25);
    return static_cast<long>(pos);
}

int dos_rename(const char* from, const char* to) {
    if (faulted(Op::rename)) return fail(5);
    if (!from || !to) return fail(3);
    Resolved a = resolve(from);
    if (!a.ok) return -1;
    if (!a.last_exists || a.parts.empty()) return fail(2);
    Resolved b = resolve(to);
    if (!b.ok) return -1;
    if (b.last_exists || b.parts.empty()) return fail(5);
    DirChange gone(a.host), added(b.host);
    if (::rename(a.host.c_str(), b.host.c_str()) != 0) return fail(errno_to_dos(errno));
    gone.done(false);
    added.done(true);
    return 0;
}

int dos_delete(const char* path) {
    if (!path) return fail(3);
    Resolved r = resolve(path);
    if (!r.ok) return -1;
    if (!r.last_exists || r.parts.empty()) return fail(2);
    if (is_dir(r.host)) return fail(5);
    DirChange gone(r.host);
    if (::unlink(r.host.c_str()) != 0) return fail(errno_to_dos(errno));
    gone.done(false);
    return 0;
}

File& File::operator=(File&& o) noexcept {
    if (this != &o) {
        if (h_ >= 0) dos_close(h_);
        h_ = o.h_;
        o.h_ = -1;
    }
    return *this;
}

File::~File() {
    if (h_ >= 0) dos_close(h_);
}

int File::close() {
    if (h_ < 0) return fail(6);
    int h = h_;
    h_ = -1;
    return dos_close(h);
}

// ---- searches ---------------------------------------------------------------------------

bool wild_match(std::string_view pattern, std::string_view name) {
    std::string_view pb, pe, nb, ne;
    split_fields(pattern, pb, pe);
    split_fields(name, nb, ne);
    return match_field(pb, nb) && match_field(pe, ne);
}

int dos_find_first(const char* pattern, std::uint8_t attr, FindData& fd) {
    Dos& s = d();
    fd.search_id = 0;
    fd.next = 0;
    if (!pattern) {
        s.error = 3;
        return 0;
    }
    std::string_view p(pattern);
    std::size_t cut = p.find_last_of("\\/");
    std::string_view dir_part, name_part;
    if (cut != std::string_view::npos) {
        dir_part = p.substr(0, cut + 1);
        name_part = p.substr(cut + 1);
    } else if (p.size() >= 2 && p[1] == ':') {
        dir_part = p.substr(0, 2);
        name_part = p.substr(2);
    } else {
        name_part = p;
    }
    // The directory the search runs in: the pattern's path with "." for it.
    std::string dir_path(dir_part);
    dir_path += '.';
    Resolved r = resolve(dir_path);
    if (!r.ok || !is_dir(r.host)) {
        s.error = 3;
        return 0;
    }
    std::vector<Entry> entries;
    const bool want_dirs = (attr & attr::directory) != 0;
    if (!name_part.empty()) {
        if (want_dirs && !r.parts.empty()) {
            for (const char* special : {".", ".."}) {
                if (!wild_match(name_part, special)) continue;
                Entry e;
                e.dos_name = e.host_name = special;
                e.attrib = attr::directory;
                struct stat st;
                if (::stat(r.host.c_str(), &st) == 0) dos_stamp(st.st_mtime, e.date, e.time);
                entries.push_back(e);
            }
        }
        std::vector<Entry> found;
        if (DIR* dp = ::opendir(r.host.c_str())) {
            while (dirent* de = ::readdir(dp)) {
                std::string n(de->d_name);
                if (!dos_name_ok(n) || !wild_match(name_part, n)) continue;
                struct stat st;
                std::string host = join_host(r.host, {n});
                Entry e;
                if (::stat(host.c_str(), &st) != 0) {
                    e.listed = false;  // a dangling link
                } else if (S_ISDIR(st.st_mode)) {
                    e.listed = want_dirs;
                    e.attrib = attr::directory;
                } else if (S_ISREG(st.st_mode)) {
                    e.attrib = attr::archive;
                    if (::access(host.c_str(), W_OK) != 0) e.attrib |= attr::read_only;
                    e.size = static_cast<std::uint32_t>(
                        std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), 0xFFFFFFFFu));
                } else {
                    e.listed = false;  // devices, sockets and pipes are no DOS files
                }
                e.dos_name = to_upper(n);
                e.host_name = n;
                dos_stamp(st.st_mtime, e.date, e.time);
                found.push_back(std::move(e));
            }
            ::closedir(dp);
        }
        // Two host names that differ only in case show one DOS name; the
        // first in sorted order is the one the lookup finds, so it is the
        // one reported, and when it is of a kind this search does not show
        // (a directory, say) the other is not shown in its place: a program
        // that opens or renames a name it was given must reach that entry.
        std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
            return a.dos_name != b.dos_name ? a.dos_name < b.dos_name : a.host_name < b.host_name;
        });
        found.erase(std::unique(found.begin(), found.end(),
                                [](const Entry& a, const Entry& b) { return a.dos_name == b.dos_name; }),
                    found.end());
        for (auto& e : found)
            if (e.listed) entries.push_back(std::move(e));
    }
    if (entries.empty()) {
        s.error = 18;
        return 0;
    }
    while (s.searches.size() >= max_searches) s.searches.erase(s.searches.begin());
    fd.search_id = s.next_search++;
    if (s.next_search == 0) s.next_search = 1;
    s.searches[fd.search_id] = std::move(entries);
    return fill_next(fd) ? 1 : 0;
}

int dos_find_next(FindData& fd) { return fill_next(fd) ? 1 : 0; }

// ---- drives and directories --------------------------------------------------------------

int dos_get_drive() { return d().current; }

int dos_set_drive(int drive) {
    if (drive >= 0 && drive < drive_count) d().current = drive;
    return drive_count;
}

int dos_get_cwd(int drive, char buf[64]) {
    Dos& s = d();
    buf[0] = '\0';
    int idx = drive == 0 ? s.current : drive - 1;
    if (idx < 0 || idx >= drive_count) return fail(15);
    std::string p;
    for (const auto& c : s.drives[idx].cwd) {
        if (!p.empty()) p += '\\';
        p += c;
    }
    // A longer path cannot be given to a DOS program; never truncate it.
    if (p.size() > max_cwd) return fail(3);
    std::memcpy(buf, p.c_str(), p.size() + 1);
    return 0;
}

int dos_chdir(const char* path) {
    if (!path) return fail(3);
    Resolved r = resolve(path);
    if (!r.ok) return -1;
    if (!r.last_exists || !is_dir(r.host)) return fail(3);
    std::size_t len = 0;
    for (const auto& c : r.parts) len += c.size() + (len ? 1 : 0);
    if (len > max_cwd) return fail(3);
    d().drives[r.drive].cwd = r.parts;
    return 0;
}

int dos_mkdir(const char* path) {
    if (!path) return fail(3);
    Resolved r = resolve(path);
    if (!r.ok) return -1;
    if (r.last_exists || r.parts.empty()) return fail(5);
    DirChange added(r.host);
    if (::mkdir(r.host.c_str(), 0777) != 0) return fail(errno_to_dos(errno));
    added.done(true);
    return 0;
}

int dos_rmdir(const char* path) {
    if (!path) return fail(3);
    Resolved r = resolve(path);
    if (!r.ok) return -1;
    if (!r.last_exists || !is_dir(r.host)) return fail(3);
    if (r.parts.empty()) return fail(5);
    DirChange gone(r.host);
    if (::rmdir(r.host.c_str()) != 0) return fail(errno_to_dos(errno));
    gone.done(false);
    return 0;
}

bool dos_is_dir(const char* path) {
    if (!path) return false;
    Resolved r = resolve(path);
    return r.ok && r.last_exists && is_dir(r.host);
}

std::string host_path(const char* dos_path) {
    if (!dos_path) return {};
    Resolved r = resolve(dos_path);
    return r.ok ? r.host : std::string();
}

// ---- memory, programs, exit ----------------------------------------------------------------

std::uint16_t dos_largest_block() {
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(free_memory() / 16, 0xFFFF));
}

int dos_exec_comspec(const char* word) {
    std::string w = word ? word : "";
    const char* comspec = std::getenv("COMSPEC");
    std::fflush(nullptr);
    suspend();
    // A close-on-exec pipe tells the parent whether the exec worked.
    int pipefd[2];
    if (::pipe2(pipefd, O_CLOEXEC) != 0) {
        resume();
        return fail(8);
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipefd[0]);
        if (comspec && *comspec)
            ::execl(comspec, comspec, "/c", w.c_str(), static_cast<char*>(nullptr));
        else
            ::execl("/bin/sh", "sh", "-c", w.c_str(), static_cast<char*>(nullptr));
        int e = errno;
        ssize_t ignored = ::write(pipefd[1], &e, sizeof e);
        (void)ignored;
        ::_exit(127);
    }
    ::close(pipefd[1]);
    if (pid < 0) {
        ::close(pipefd[0]);
        resume();
        return fail(8);
    }
    int child_errno = 0;
    ssize_t got;
    do {
        got = ::read(pipefd[0], &child_errno, sizeof child_errno);
    } while (got < 0 && errno == EINTR);
    ::close(pipefd[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    resume();
    if (got == static_cast<ssize_t>(sizeof child_errno)) return fail(2);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return fail(31);
}

void dos_exit(int code) {
    if (mode() == Mode::harness) {
        shutdown();
        throw ProgramExit{code};
    }
    shutdown();
    std::exit(code & 0xFF);
}

// ---- faults and reset ------------------------------------------------------------------------

void inject_fault(Op op, int nth) { d().fault_at[static_cast<int>(op)] = nth; }

int op_count(Op op) { return d().count[static_cast<int>(op)]; }

void reset_dos() {
    Dos& s = d();
    for (auto& h : s.handles) h.reset();
    s.searches.clear();
    dir_indexes().clear();
    s.fault_at.fill(0);
    s.count.fill(0);
    s.error = 0;
    for (auto& drv : s.drives) drv.cwd = drv.start;
    s.current = s.start_drive;
}

namespace {

// The host's current directory as components below "/".
std::vector<std::string> host_cwd_parts() {
    std::vector<std::string> parts;
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd) return parts;
    std::string p(cwd);
    std::free(cwd);
    std::string cur;
    for (char c : p) {
        if (c == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

std::string absolute_dir(const std::string& p) {
    char* real = ::realpath(p.c_str(), nullptr);
    if (!real) return {};
    std::string out(real);
    std::free(real);
    return is_dir(out) ? out : std::string();
}

}  // namespace

void setup_drives(const char* pc_drives) {
    Dos& s = d();
    std::vector<std::string> here = host_cwd_parts();
    for (auto& drv : s.drives) {
        drv.root = "/";
        drv.start = here;
    }
    std::string_view mapping = pc_drives ? pc_drives : "";
    while (!mapping.empty()) {
        std::size_t semi = mapping.find(';');
        std::string_view item = mapping.substr(0, semi);
        mapping = semi == std::string_view::npos ? std::string_view() : mapping.substr(semi + 1);
        if (item.empty()) continue;
        char letter = upper(item[0]);
        std::string dir = item.size() > 2 ? absolute_dir(std::string(item.substr(2))) : std::string();
        if (item.size() < 3 || item[1] != '=' || letter < 'A' || letter > 'Z' || dir.empty()) {
            std::fprintf(stderr, "PC_DRIVES: ignoring \"%.*s\" (want LETTER=DIRECTORY)\n",
                         static_cast<int>(item.size()), item.data());
            continue;
        }
        Drive& drv = s.drives[letter - 'A'];
        drv.root = dir;
        drv.start.clear();
    }
    s.start_drive = 2;
    reset_dos();
}

void map_all_drives(const std::string& host_dir) {
    Dos& s = d();
    for (auto& drv : s.drives) {
        drv.root = host_dir;
        drv.start.clear();
    }
    s.start_drive = 2;
    reset_dos();
}

}  // namespace pc

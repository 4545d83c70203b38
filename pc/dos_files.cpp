// Files by handle and directory searches.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "pc/console.h"
#include "pc/dir_index.h"
#include "pc/disk.h"
#include "pc/dos.h"
#include "pc/dos_names.h"
#include "pc/dos_path_pieces.h"
#include "pc/dos_paths.h"
#include "pc/dos_state.h"
#include "pc/host_files_detail.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace pc {
namespace {

using namespace detail;

int free_handle() {
    Dos& s = d();
    for (int h = first_file_handle; h < handle_count; ++h)
        if (!s.handles[h].open()) return h;
    return -1;
}

// Opens (with `create`: creates or empties) the file a DOS path names on
// the disk in use and gives it a handle.  found (when given) gets the host
// name and twins of the path.
int open_host(const char* path, int flags, bool create, HostName* found = nullptr) {
    present_polled();  // the screen keeps up with a program that works through files
    clear_refusal();
    if (!path) return fail(3);
    CallScope call;
    const bool writes = create || (flags & O_ACCMODE) != O_RDONLY;
    Resolved r = resolve(path, writes || found);
    if (!r.ok) return -1;
    if (r.parts.empty()) return fail(5);  // the root itself
    if (!create && !r.last_exists) return fail(2);
    if (writes && refuse_twins(r)) return -1;  // twins are read as the lookup finds them
    Dos& s = d();
    // The name matches a file only in another case, and this run removed
    // the file of that name: the program means a new file, not that one.
    if (create && r.last_exists && r.parts.back() != r.given && s.removed.count(dos_key(r.host)))
        return fail(5);
    int h = free_handle();
    if (h < 0) return fail(4);
    const Access access = !writes ? Access::input
                          : create || (flags & O_ACCMODE) == O_WRONLY ? Access::output
                                                                      : Access::update;
    // An output over an input, a FIFO or device, a link to nothing or a
    // file outside a mapped drive is refused before anything is touched; a
    // directory too, for reading as for writing (error 5).
    struct stat st;
    int fd = disk().open(r, path, flags, create, access, st);
    if (fd < 0) return -1;
    s.handles[h] = HostFd(fd);
    handle_opened(h, st, r, path, access);
    if (found) {
        found->host = r.host;
        found->exists = true;
        found->twins = r.twins;
    }
    return h;
}

HostFd* file_handle(int handle) {
    if (handle < first_file_handle || handle >= handle_count) return nullptr;
    HostFd& f = d().handles[handle];
    return f.open() ? &f : nullptr;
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

using namespace detail;

// ---- files --------------------------------------------------------------------------

int dos_open(const char* path, int mode) {
    // The access code is the low two bits; sharing and inheritance bits
    // above them (deny none 40h, ...) mean nothing on the host.
    const int access = mode & 0x03;
    if (access == 3) return fail(12);  // invalid access code
    int flags = access == write_only ? O_WRONLY : access == read_write ? O_RDWR : O_RDONLY;
    return open_host(path, flags, false);
}

int dos_open_named(const char* path, HostName& found) {
    found = HostName{};
    return open_host(path, O_RDONLY, false, &found);
}

int dos_create(const char* path) {
    clear_refusal();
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
    // A descriptor holding a change's lock stays open, with the lock.
    bool ok = true;
    if (handle_closed(handle))
        keep_lock(f->release());
    else
        ok = f->reset();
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
    clear_refusal();
    if (faulted(Op::rename)) return fail(5);
    if (!from || !to) return fail(3);
    CallScope call;
    Resolved a = resolve(from, true);
    if (!a.ok) return -1;
    if (!a.last_exists || a.parts.empty()) return fail(2);
    if (refuse_twins(a)) return -1;
    Resolved b = resolve(to);
    if (!b.ok) return -1;
    if (b.last_exists || b.parts.empty()) return fail(5);
    return disk().rename(a, from, b, to);
}

int dos_delete(const char* path) {
    clear_refusal();
    if (!path) return fail(3);
    CallScope call;
    Resolved r = resolve(path, true);
    if (!r.ok) return -1;
    if (!r.last_exists || r.parts.empty()) return fail(2);
    if (is_dir(r.host) || refuse_twins(r)) return fail(5);
    return disk().remove(r, path);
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

int dos_find_first(const char* pattern, std::uint8_t attr, FindData& fd) {
    Dos& s = d();
    fd.search_id = 0;
    fd.next = 0;
    if (!pattern) {
        s.error = 3;
        return 0;
    }
    std::string_view p(pattern);
    const std::size_t cut = name_start(p);
    const std::string_view dir_part = p.substr(0, cut), name_part = p.substr(cut);
    // The directory the search runs in: the pattern's path with "." for it.
    std::string dir_path(dir_part);
    dir_path += '.';
    CallScope call;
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
                if (disk().host_beneath() && ::stat(r.host.c_str(), &st) == 0) dos_stamp(st.st_mtime, e.date, e.time);
                entries.push_back(e);
            }
        }
        std::vector<Entry> found;
        if (DIR* dp = open_host_dir(r.host)) {
            while (dirent* de = ::readdir(dp)) {
                std::string n(de->d_name);
                std::string shown = shown_name(r.host, n);
                // A pattern matches the DOS name or the host name itself
                // ("my design.sd" finds the file listed as MYDESI~1.SD).
                if (shown.empty() || !(wild_match(name_part, shown) || wild_match(name_part, n))) continue;
                // Looked at through the directory being read, as its entries are.
                struct stat st;
                Entry e;
                if (::fstatat(::dirfd(dp), n.c_str(), &st, 0) != 0) {
                    e.listed = false;  // a dangling link
                } else if (S_ISDIR(st.st_mode)) {
                    e.listed = want_dirs;
                    e.attrib = attr::directory;
                } else if (S_ISREG(st.st_mode)) {
                    e.attrib = attr::archive;
                    if (::faccessat(::dirfd(dp), n.c_str(), W_OK, 0) != 0) e.attrib |= attr::read_only;
                    e.size = static_cast<std::uint32_t>(
                        std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), 0xFFFFFFFFu));
                } else {
                    e.listed = false;  // devices, sockets and pipes are no DOS files
                }
                e.dos_name = std::move(shown);
                e.host_name = n;
                dos_stamp(st.st_mtime, e.date, e.time);
                found.push_back(std::move(e));
            }
            ::closedir(dp);
        }
        disk().adjust_list(r.host, name_part, want_dirs, found);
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

}  // namespace pc

// Dry-run mode (the installation's or conversion's own changes held in
// memory over an unchanged host) and the disk in memory (files and
// directories in memory alone), both one store of entries held in memory.
// Files live in anonymous memory files, so that the rooms' handles read,
// write, seek and cut them as they do host files; each handle opens the
// memory file anew and keeps its own position.
#include "pc/dos_overlay.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <map>
#include <memory>
#include <optional>

#include "pc/dir_index.h"
#include "pc/disk.h"
#include "pc/dos_names.h"
#include "pc/dos_paths.h"
#include "pc/dos_state.h"

namespace pc {
namespace detail {
namespace {

// Keeps file and directory changes in a map of nodes by host path, so that the program sees them
// while the host stays unchanged. Lookups and listings start from the host's names, take out those
// the map overrides and add the map's own. A file opened for writing gets a node whose memory file
// its handles share; rename and delete move or hide nodes. Changes and commands are also recorded
// in order as actions, and dry_run_actions copies that list, reading file contents at that moment.
// All of it sits in one static Overlay, which set_dry_run empties.
struct Node {
    Held kind = Held::none;
    std::shared_ptr<HostFd> mem;  // a file's content
    bool written = false;         // a write_file action names it
    // Set when the node is created and shown as the date in listings; later writes do not move it.
    std::time_t made = 0;
};

struct Action {
    DryAction what;
    std::shared_ptr<HostFd> mem;  // write_file: the content, read at the report
};

bool host_has(const std::string& host) {
    struct stat st;
    // lstat does not follow links, so a dangling link counts as a host entry and take_away hides
    // it.
    return ::lstat(host.c_str(), &st) == 0;
}

std::string dos_of(const Resolved& r) {
    std::string p(1, static_cast<char>('A' + r.drive));
    p += ":\\";
    for (std::size_t i = 0; i < r.parts.size(); ++i) {
        if (i) p += '\\';
        p += ascii_upper(r.parts[i]);
    }
    return p;
}

std::shared_ptr<HostFd> new_memory() {
    int fd = ::memfd_create("dos-disk", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_shared<HostFd>(fd);
}

// A memory file holding the host file's bytes.
std::shared_ptr<HostFd> copy_of_host(const std::string& host) {
    auto mem = new_memory();
    if (!mem) return nullptr;
    int in = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return nullptr;
    char buf[65536];
    ssize_t n;
    bool ok = true;
    while ((n = ::read(in, buf, sizeof buf)) != 0) {
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        // A short write counts as failure, so a partly filled copy is never handed out.
        if (::write(mem->get(), buf, static_cast<std::size_t>(n)) != n) {
            ok = false;
            break;
        }
    }
    ::close(in);
    return ok ? mem : nullptr;
}

// A descriptor of its own (own position) on a memory file.
int reopen(const HostFd& mem, int access) {
    // Opening the /proc entry makes a new open file description, which is what gives each handle
    // its own position; a duplicated descriptor would share it.
    std::string self = "/proc/self/fd/" + std::to_string(mem.get());
    int fd = ::open(self.c_str(), access | O_CLOEXEC);
    if (fd < 0) {
        // Without /proc the handles share one position.
        fd = ::fcntl(mem.get(), F_DUPFD_CLOEXEC, 0);
        if (fd >= 0) ::lseek(fd, 0, SEEK_SET);
    }
    return fd;
}

std::string content_of(const HostFd& mem) {
    std::string out;
    char buf[65536];
    off_t pos = 0;
    for (;;) {
        // pread leaves the file position alone, so a report does not disturb handles that share
        // this description.
        ssize_t n = ::pread(mem.get(), buf, sizeof buf, pos);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        pos += n;
    }
    return out;
}

std::string single_slashes(const std::string& host) {
    std::string out;
    for (char c : host)
        if (c != '/' || out.empty() || out.back() != '/') out += c;
    return out;
}

// Files and directories held in memory, by host path.  With the host
// beneath (the dry-run view) a path the store does not hold is the host's,
// and what the run removed from the host is held as gone; without it (the
// disk in memory) a path the store does not hold is no entry, and only
// the root "/" is there from the start.  The dry-run view keeps a list of
// what a real run would have done.
class MemoryStore final : public Disk {
public:
    explicit MemoryStore(bool over_host) : over_host_(over_host) {}

    void clear() {
        nodes_.clear();
        actions_.clear();
    }

    const std::vector<Action>& actions() const { return actions_; }

    Held held(const std::string& host) const override {
        // The store keys each entry by one spelling of its path; the host
        // takes "//QV" (a name below a drive whose root is "/") for "/QV",
        // and so must the store, or a directory the run made at the top
        // would be missing from it while the real run finds it.
        const std::string& key = host.find("//") == std::string::npos ? host : single_slashes(host);
        auto it = nodes_.find(key);
        if (it != nodes_.end()) return it->second.kind;
        if (over_host_) return Held::none;
        return key == "/" ? Held::dir : Held::gone;
    }

    bool own_entries() const override { return true; }
    bool host_beneath() const override { return over_host_; }
    bool own_file_status(const std::string& host, struct stat& st) const override {
        if (over_host_) return false;
        auto it = nodes_.find(host);
        return it != nodes_.end() && it->second.kind == Held::file && it->second.mem &&
               ::fstat(it->second.mem->get(), &st) == 0;
    }

    void adjust_names(const std::string& dir, const std::string& upper, std::set<std::string>& names) const override {
        const std::string base = dir == "/" ? std::string() : dir;
        std::erase_if(names, [&](const std::string& n) { return held(base + "/" + n) == Held::gone; });
        each_child(dir, [&](const std::string& name, const Node& n) {
            if (n.kind != Held::gone && ascii_upper(name) == upper) names.insert(name);
        });
    }

    void adjust_list(const std::string& dir, std::string_view pattern, bool want_dirs,
                     std::vector<Entry>& found) const override {
        const std::string base = dir == "/" ? std::string() : dir;
        std::erase_if(found, [&](const Entry& e) { return held(base + "/" + e.host_name) != Held::none; });
        each_child(dir, [&](const std::string& name, const Node& n) {
            if (n.kind == Held::gone) return;
            std::string shown = shown_name(dir, name);
            if (shown.empty() || !(wild_match(pattern, shown) || wild_match(pattern, name))) return;
            Entry e;
            e.dos_name = std::move(shown);
            e.host_name = name;
            if (n.kind == Held::dir) {
                e.attrib = attr::directory;
                e.listed = want_dirs;
            } else {
                e.attrib = attr::archive;
                struct stat st;
                if (n.mem && ::fstat(n.mem->get(), &st) == 0)
                    e.size = static_cast<std::uint32_t>(
                        std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), 0xFFFFFFFFu));
            }
            dos_stamp(n.made, e.date, e.time);
            found.push_back(std::move(e));
        });
    }

protected:
    int open_file(const Resolved& r, const char*, int flags, bool, Access, struct stat& st) override {
        if (is_dir(r.host)) return fail(5);
        int fd = open_node(r, flags);
        if (fd >= 0 && ::fstat(fd, &st) != 0) st = {};
        return fd;
    }

    int make_dir(const Resolved& r) override {
        nodes_[r.host] = Node{Held::dir, nullptr, false, std::time(nullptr)};
        add(DryAction::make_dir, r);
        return 0;
    }

    int remove_dir(const Resolved& r) override {
        // Empty as the store shows it: no host entry left that is not gone
        // (hidden ones too, as the host would refuse them), and none of
        // the store's own.
        bool empty = true;
        if (DIR* dp = open_host_dir(r.host)) {
            while (dirent* de = ::readdir(dp)) {
                std::string n(de->d_name);
                if (n == "." || n == "..") continue;
                if (held(r.host + "/" + n) != Held::gone) empty = false;
            }
            ::closedir(dp);
        }
        each_child(r.host, [&](const std::string&, const Node& n) {
            if (n.kind != Held::gone) empty = false;
        });
        if (!empty) return fail(5);
        take_away(r.host);
        add(DryAction::remove_dir, r);
        return 0;
    }

    int rename_file(const Resolved& from, const Resolved& to) override {
        auto it = nodes_.find(from.host);
        Node moved;
        if (it != nodes_.end() && it->second.kind == Held::file) {
            moved = it->second;
        } else {
            if (is_dir(from.host)) return fail(5);  // directories are not renamed here
            moved = Node{Held::file, copy_of_host(from.host), false, std::time(nullptr)};
            if (!moved.mem) return fail(errno_to_dos(errno));
        }
        take_away(from.host);
        nodes_[to.host] = std::move(moved);
        if (!over_host_) return 0;
        Action a;
        a.what.kind = DryAction::rename_file;
        a.what.dos_path = dos_of(from);
        a.what.host_path = from.host;
        a.what.dos_to = dos_of(to);
        a.what.host_to = to.host;
        actions_.push_back(std::move(a));
        return 0;
    }

    int remove_file(const Resolved& r) override {
        take_away(r.host);
        add(DryAction::delete_file, r);
        return 0;
    }

public:
    bool takes_command(const std::string& program, const std::vector<std::string>& args,
                       const std::string& directory, int& result) override {
        if (!over_host_) {
            result = fail(3);
            return true;
        }
        // The directory must be there in the view, as the real run's chdir
        // needs it on the host; a program that could not be started fails
        // as the real call would.
        if (!is_dir(directory)) {
            result = fail(3);
        } else if (::access(program.c_str(), X_OK) != 0) {
            result = fail(2);
        } else {
            exec(program, args, directory);
            result = 0;
        }
        return true;
    }

    // The disk in memory: a file's bytes put at `host`, its directories
    // made on the way.
    bool put(const std::string& host, std::string_view bytes) {
        for (std::size_t slash = host.find('/', 1); slash != std::string::npos; slash = host.find('/', slash + 1)) {
            const std::string dir = host.substr(0, slash);
            const Held h = held(dir);
            if (h == Held::file) return false;
            if (h != Held::dir) nodes_[dir] = Node{Held::dir, nullptr, false, std::time(nullptr)};
        }
        if (held(host) == Held::dir) return false;
        auto mem = new_memory();
        if (!mem) return false;
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(mem->get(), bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        nodes_[host] = Node{Held::file, std::move(mem), false, std::time(nullptr)};
        return true;
    }

    std::optional<std::string> bytes(const std::string& host) const {
        auto it = nodes_.find(host);
        if (it == nodes_.end() || it->second.kind != Held::file || !it->second.mem) return std::nullopt;
        return content_of(*it->second.mem);
    }

private:
    void exec(const std::string& program, const std::vector<std::string>& args, const std::string& directory) {
        Action a;
        a.what.kind = DryAction::run_command;
        a.what.program = program;
        a.what.args = args;
        a.what.directory = directory;
        actions_.push_back(std::move(a));
    }

    // The store's own entries directly inside `dir`.
    template <typename Fn>
    void each_child(const std::string& dir, Fn fn) const {
        const std::string prefix = dir == "/" ? std::string("/") : dir + "/";
        for (auto it = nodes_.lower_bound(prefix); it != nodes_.end(); ++it) {
            const std::string& path = it->first;
            if (path.compare(0, prefix.size(), prefix) != 0) break;
            if (path.find('/', prefix.size()) != std::string::npos) continue;
            fn(path.substr(prefix.size()), it->second);
        }
    }

    void add(DryAction::Kind kind, const Resolved& r, std::shared_ptr<HostFd> mem = {}) {
        if (!over_host_) return;
        Action a;
        a.what.kind = kind;
        a.what.dos_path = dos_of(r);
        a.what.host_path = r.host;
        a.mem = std::move(mem);
        actions_.push_back(std::move(a));
    }

    // Where a node was taken away: a host entry stays hidden, a node of the
    // store's own is simply forgotten.
    void take_away(const std::string& host) {
        if (over_host_ && host_has(host))
            nodes_[host] = Node{Held::gone};
        else
            nodes_.erase(host);
    }

    int open_node(const Resolved& r, int flags) {
        const int access = flags & O_ACCMODE;
        auto it = nodes_.find(r.host);
        Node* node = it != nodes_.end() && it->second.kind == Held::file ? &it->second : nullptr;
        const bool held_gone = it != nodes_.end() && it->second.kind == Held::gone;
        // The file the name held before this open, and its size, for the
        // report of the first write.
        bool existed = node != nullptr;
        std::uint64_t old_size = 0;
        if (node) {
            struct stat st;
            if (node->mem && ::fstat(node->mem->get(), &st) == 0) old_size = static_cast<std::uint64_t>(st.st_size);
        } else {
            const bool on_host = over_host_ && !held_gone && host_has(r.host);
            if (on_host && access == O_RDONLY) {
                int fd = ::open(r.host.c_str(), O_RDONLY | O_CLOEXEC);
                return fd < 0 ? fail(errno_to_dos(errno)) : fd;
            }
            if (!on_host && !(flags & O_CREAT)) return fail(2);
            // Through a link the write goes to its target: a dangling link
            // makes a new file.
            struct stat st;
            if (on_host && ::stat(r.host.c_str(), &st) == 0) {
                existed = true;
                old_size = static_cast<std::uint64_t>(st.st_size);
            }
            std::shared_ptr<HostFd> mem = on_host && !(flags & O_TRUNC) ? copy_of_host(r.host) : new_memory();
            if (!mem) return fail(errno_to_dos(errno));
            node = &(nodes_[r.host] = Node{Held::file, std::move(mem), false, std::time(nullptr)});
        }
        int fd = reopen(*node->mem, access);
        if (fd < 0) return fail(errno_to_dos(errno));
        if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0) {
            ::close(fd);
            return fail(29);
        }
        if (access != O_RDONLY && !node->written) {
            node->written = true;
            add(DryAction::write_file, r, node->mem);
            if (over_host_) {
                actions_.back().what.replaces = existed;
                actions_.back().what.old_size = old_size;
            }
        }
        return fd;
    }

    bool over_host_;
    std::map<std::string, Node> nodes_;
    std::vector<Action> actions_;
};

MemoryStore& view() {
    static MemoryStore store(true);
    return store;
}

MemoryStore& memory() {
    static MemoryStore store(false);
    return store;
}

}  // namespace

Disk& dry_run_disk() { return view(); }
Disk& memory_disk() { return memory(); }
void clear_dry_run_view() { view().clear(); }
void clear_memory_disk() { memory().clear(); }
bool memory_put(const std::string& host, std::string_view bytes) { return memory().put(host, bytes); }
std::optional<std::string> memory_bytes(const std::string& host) { return memory().bytes(host); }

void reset_overlay() {
    select_dry_run(false);
    view().clear();
}

}  // namespace detail

void set_dry_run(bool on) {
    detail::reset_overlay();
    // The view is one of the host: the disk in memory takes the run's
    // changes itself.
    if (on && disk_side() == DiskSide::memory) return;
    detail::select_dry_run(on);
}

bool dry_run() { return detail::dry_run_selected(); }

std::vector<DryAction> dry_run_actions() {
    std::vector<DryAction> out;
    for (const auto& a : detail::view().actions()) {
        out.push_back(a.what);
        if (a.mem) out.back().content = detail::content_of(*a.mem);
    }
    return out;
}

}  // namespace pc

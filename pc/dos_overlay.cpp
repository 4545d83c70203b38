// Dry-run mode: the installation's (or conversion's) own changes held in
// memory over an unchanged host.  Files live in anonymous memory files, so
// that the rooms' handles read, write, seek and cut them as they do host
// files; each handle opens the memory file anew and keeps its own position.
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

#include "pc/dir_index.h"
#include "pc/dos_names.h"
#include "pc/dos_paths.h"
#include "pc/dos_state.h"

namespace pc {
namespace detail {
namespace {

struct Node {
    Held kind = Held::none;
    std::shared_ptr<HostFd> mem;  // a file's content
    bool written = false;         // a write_file action names it
    std::time_t made = 0;
};

struct Action {
    DryAction what;
    std::shared_ptr<HostFd> mem;  // write_file: the content, read at the report
};

struct Overlay {
    bool on = false;
    std::map<std::string, Node> nodes;  // by host path
    std::vector<Action> actions;
};

Overlay& ov() {
    static Overlay o;
    return o;
}

// The view's own entries directly inside `dir`.
template <typename Fn>
void each_child(const std::string& dir, Fn fn) {
    const std::string prefix = dir == "/" ? std::string("/") : dir + "/";
    auto& nodes = ov().nodes;
    for (auto it = nodes.lower_bound(prefix); it != nodes.end(); ++it) {
        const std::string& path = it->first;
        if (path.compare(0, prefix.size(), prefix) != 0) break;
        if (path.find('/', prefix.size()) != std::string::npos) continue;
        fn(path.substr(prefix.size()), it->second);
    }
}

bool host_has(const std::string& host) {
    struct stat st;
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

void add(DryAction::Kind kind, const Resolved& r, std::shared_ptr<HostFd> mem = {}) {
    Action a;
    a.what.kind = kind;
    a.what.dos_path = dos_of(r);
    a.what.host_path = r.host;
    a.mem = std::move(mem);
    ov().actions.push_back(std::move(a));
}

// Where a node was taken away: a host entry stays hidden, a node of the
// view's own is simply forgotten.
void take_away(const std::string& host) {
    if (host_has(host))
        ov().nodes[host] = Node{Held::gone};
    else
        ov().nodes.erase(host);
}

std::shared_ptr<HostFd> new_memory() {
    int fd = ::memfd_create("dos-dry-run", MFD_CLOEXEC);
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

}  // namespace

Held overlay_held(const std::string& host) {
    const Overlay& o = ov();
    if (!o.on) return Held::none;
    // The view keys each entry by one spelling of its path; the host takes
    // "//QV" (a name below a drive whose root is "/") for "/QV", and so
    // must the view, or a directory the run made at the top would be
    // missing from it while the real run finds it.
    auto it = o.nodes.find(host.find("//") == std::string::npos ? host : single_slashes(host));
    return it == o.nodes.end() ? Held::none : it->second.kind;
}

void overlay_names(const std::string& dir, const std::string& upper, std::set<std::string>& names) {
    if (!ov().on) return;
    const std::string base = dir == "/" ? std::string() : dir;
    std::erase_if(names, [&](const std::string& n) { return overlay_held(base + "/" + n) == Held::gone; });
    each_child(dir, [&](const std::string& name, const Node& n) {
        if (n.kind != Held::gone && ascii_upper(name) == upper) names.insert(name);
    });
}

void overlay_list(const std::string& dir, std::string_view pattern, bool want_dirs, std::vector<Entry>& found) {
    if (!ov().on) return;
    const std::string base = dir == "/" ? std::string() : dir;
    std::erase_if(found, [&](const Entry& e) { return overlay_held(base + "/" + e.host_name) != Held::none; });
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
                e.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size),
                                                                            0xFFFFFFFFu));
        }
        dos_stamp(n.made, e.date, e.time);
        found.push_back(std::move(e));
    });
}

int overlay_mkdir(const Resolved& r) {
    ov().nodes[r.host] = Node{Held::dir, nullptr, false, std::time(nullptr)};
    add(DryAction::make_dir, r);
    return 0;
}

int overlay_rmdir(const Resolved& r) {
    // Empty in the view: no host entry left that is not gone (hidden ones
    // too, as the host would refuse them), and none of the view's own.
    bool empty = true;
    if (DIR* dp = ::opendir(r.host.c_str())) {
        while (dirent* de = ::readdir(dp)) {
            std::string n(de->d_name);
            if (n == "." || n == "..") continue;
            if (overlay_held(r.host + "/" + n) != Held::gone) empty = false;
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

int overlay_open(const Resolved& r, int flags) {
    const int access = flags & O_ACCMODE;
    Overlay& o = ov();
    auto it = o.nodes.find(r.host);
    Node* node = it != o.nodes.end() && it->second.kind == Held::file ? &it->second : nullptr;
    const bool held_gone = it != o.nodes.end() && it->second.kind == Held::gone;
    // The file the name held before this open, and its size, for the
    // report of the first write.
    bool existed = node != nullptr;
    std::uint64_t old_size = 0;
    if (node) {
        struct stat st;
        if (node->mem && ::fstat(node->mem->get(), &st) == 0) old_size = static_cast<std::uint64_t>(st.st_size);
    } else {
        const bool on_host = !held_gone && host_has(r.host);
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
        node = &(o.nodes[r.host] = Node{Held::file, std::move(mem), false, std::time(nullptr)});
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
        ov().actions.back().what.replaces = existed;
        ov().actions.back().what.old_size = old_size;
    }
    return fd;
}

int overlay_rename(const Resolved& from, const Resolved& to) {
    Overlay& o = ov();
    auto it = o.nodes.find(from.host);
    Node moved;
    if (it != o.nodes.end() && it->second.kind == Held::file) {
        moved = it->second;
    } else {
        if (is_dir(from.host)) return fail(5);  // directories are not renamed in a dry run
        moved = Node{Held::file, copy_of_host(from.host), false, std::time(nullptr)};
        if (!moved.mem) return fail(errno_to_dos(errno));
    }
    take_away(from.host);
    o.nodes[to.host] = std::move(moved);
    Action a;
    a.what.kind = DryAction::rename_file;
    a.what.dos_path = dos_of(from);
    a.what.host_path = from.host;
    a.what.dos_to = dos_of(to);
    a.what.host_to = to.host;
    o.actions.push_back(std::move(a));
    return 0;
}

int overlay_delete(const Resolved& r) {
    take_away(r.host);
    add(DryAction::delete_file, r);
    return 0;
}

int overlay_exec(const std::string& program, const std::vector<std::string>& args, const std::string& directory) {
    // A program that could not be started fails as the real call would.
    if (::access(program.c_str(), X_OK) != 0) return fail(2);
    Action a;
    a.what.kind = DryAction::run_command;
    a.what.program = program;
    a.what.args = args;
    a.what.directory = directory;
    ov().actions.push_back(std::move(a));
    return 0;
}

void reset_overlay() { ov() = Overlay{}; }

}  // namespace detail

void set_dry_run(bool on) {
    detail::reset_overlay();
    detail::ov().on = on;
}

bool dry_run() { return detail::ov().on; }

std::vector<DryAction> dry_run_actions() {
    std::vector<DryAction> out;
    for (const auto& a : detail::ov().actions) {
        out.push_back(a.what);
        if (a.mem) out.back().content = detail::content_of(*a.mem);
    }
    return out;
}

}  // namespace pc

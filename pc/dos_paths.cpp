// Drives, their current directories, and the resolution of DOS paths.
#include "pc/dos_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "pc/console.h"
#include "pc/dir_index.h"
#include "pc/disk.h"
#include "pc/dos_names.h"
#include "pc/dos_path_pieces.h"
#include "pc/dos_state.h"
#include "pc/host_files_detail.h"
#include "pc/printable.h"

namespace pc {
namespace detail {

// Resolves a DOS path: drive, "\" and "/" separators, "." and "..", names
// found without regard to case.  The last component is taken as given when
// it does not exist; a missing directory on the way is error 3.
Resolved resolve(std::string_view path, bool check_twins) {
    CallScope call;
    Dos& s = d();
    Resolved r;
    r.drive = s.current;
    if (path.size() >= 2 && path[1] == ':') {
        char letter = ascii_upper(path[0]);
        if (letter < 'A' || letter > 'Z') {
            s.error = 15;
            return r;
        }
        r.drive = letter - 'A';
        path.remove_prefix(2);
    }
    const Drive& drv = s.drives[r.drive];
    if (!path.empty() && is_dos_sep(path[0]))
        path.remove_prefix(1);
    else
        r.parts = drv.cwd;
    std::vector<std::string> comps;
    std::string cur;
    for (char c : path) {
        if (is_dos_sep(c)) {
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
        // An alias (MYDESI~1.SD) stands for exactly its host name, made as
        // that name when it is gone.
        bool via_alias = false;
        if (!found) {
            if (std::optional<std::string> host = alias_host(dir, c)) {
                via_alias = true;
                c = *host;
                const std::string host_file = join_host(dir, {c});
                const Held held = disk().held(host_file);
                if (held == Held::file || held == Held::dir || (held == Held::none && exists(host_file)))
                    found = c;
            }
        }
        if (!last) {
            if (!found || !is_dir(join_host(dir, {*found}))) {
                s.error = 3;
                return r;
            }
            r.parts.push_back(*found);
        } else {
            r.last_exists = found.has_value();
            r.given = c;
            r.parts.push_back(found ? *found : c);
            // An alias names one host entry, never twins.
            if (check_twins && found && !via_alias) {
                std::vector<std::string> all = case_matches(dir, c);
                if (all.size() >= 2) r.twins = std::move(all);
            }
        }
    }
    r.host = join_host(drv.root, r.parts);
    r.ok = true;
    return r;
}

// Works only on a path resolved with check_twins; without it twins is empty and nothing is
// refused.
bool refuse_twins(const Resolved& r) {
    if (r.twins.empty()) return false;
    fail(5);
    return true;
}

}  // namespace detail

using namespace detail;

// ---- drives and directories --------------------------------------------------------------

int dos_get_drive() { return d().current; }

// A drive number out of range is ignored without an error; the count is returned either way. 0 is
// A.
int dos_set_drive(int drive) {
    if (drive >= 0 && drive < drive_count) d().current = drive;
    return drive_count;
}

// Here drive 0 means the current drive and 1 is A, so 3 gives index 2, C. The result has no drive
// letter or leading backslash, and the root gives an empty string. buf is emptied first, so it
// holds a valid string on failure as well.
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
    // At most 63 characters pass the check above, so with the terminating zero the copy fits the
    // 64 bytes of buf.
    std::memcpy(buf, p.c_str(), p.size() + 1);
    return 0;
}

// The drive's directory is replaced only after every check has passed, so a failed call leaves it
// as it was. A path with a letter changes that drive's directory without making the drive current.
int dos_chdir(const char* path) {
    if (!path) return fail(3);
    Resolved r = resolve(path);
    if (!r.ok) return -1;
    if (!r.last_exists || !is_dir(r.host)) return fail(3);
    std::size_t len = 0;
    // Counts the length dos_get_cwd would build, with one backslash between components: QV and SRC
    // give 2 + 1 + 3 = 6. A directory too long to report is therefore refused here.
    for (const auto& c : r.parts) len += c.size() + (len ? 1 : 0);
    if (len > max_cwd) return fail(3);
    d().drives[r.drive].cwd = r.parts;
    return 0;
}

int dos_mkdir(const char* path) {
    CallScope call;
    if (!path) return fail(3);
    Resolved r = resolve(path);
    if (!r.ok) return -1;
    if (r.last_exists || r.parts.empty()) return fail(5);
    return disk().mkdir(r, path);
}

int dos_rmdir(const char* path) {
    CallScope call;
    if (!path) return fail(3);
    Resolved r = resolve(path, true);
    if (!r.ok) return -1;
    if (!r.last_exists || !is_dir(r.host)) return fail(3);
    if (r.parts.empty() || refuse_twins(r)) return fail(5);
    return disk().rmdir(r, path);
}

bool dos_is_dir(const char* path) {
    if (!path) return false;
    Resolved r = resolve(path);
    return r.ok && r.last_exists && is_dir(r.host);
}

// The last component need not exist, so this also gives the path a new file would have. An empty
// string means the path could not be resolved.
std::string host_path(const char* dos_path) {
    if (!dos_path) return {};
    Resolved r = resolve(dos_path);
    return r.ok ? r.host : std::string();
}

std::vector<std::string> host_twins(const char* dos_path) {
    if (!dos_path) return {};
    Resolved r = resolve(dos_path, true);
    return r.ok ? r.twins : std::vector<std::string>();
}

// Gives one result per path in the order passed. A null or unresolvable path leaves a default
// HostName in its place, so positions still match the arguments.
std::vector<HostName> host_names(std::initializer_list<const char*> dos_paths) {
    CallScope call;
    std::vector<HostName> out;
    out.reserve(dos_paths.size());
    for (const char* p : dos_paths) {
        HostName n;
        if (p)
            if (Resolved r = resolve(p, true); r.ok) {
                n.host = std::move(r.host);
                n.exists = r.last_exists;
                n.twins = std::move(r.twins);
            }
        out.push_back(std::move(n));
    }
    return out;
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

// The absolute host directory a mapping names, or empty with why not.
std::string absolute_dir(const std::string& p, std::string& why) {
    std::string out = real_path(p);
    if (out.empty()) {
        why = errno == ENOENT ? "the directory " + printable(p) + " does not exist"
                              : printable(p) + ": " + std::strerror(errno);
        return out;
    }
    if (!is_dir(out)) {
        why = printable(p) + " is not a directory";
        out.clear();
    }
    return out;
}

}  // namespace

void setup_drives(const char* pc_drives) {
    Dos& s = d();
    std::vector<std::string> here = host_cwd_parts();
    for (auto& drv : s.drives) {
        drv.root.assign(1, '/');  // (gcc 12 warns falsely of -Wrestrict on = "/" here)
        drv.start = here;
    }
    std::string_view mapping = pc_drives ? pc_drives : "";
    while (!mapping.empty()) {
        std::size_t semi = mapping.find(';');
        std::string_view item = mapping.substr(0, semi);
        mapping = semi == std::string_view::npos ? std::string_view() : mapping.substr(semi + 1);
        if (item.empty()) continue;
        char letter = ascii_upper(item[0]);
        if (item.size() < 3 || item[1] != '=' || letter < 'A' || letter > 'Z') {
            std::fprintf(stderr, "PC_DRIVES: ignoring \"%.*s\" (want LETTER=DIRECTORY)\n",
                         static_cast<int>(item.size()), item.data());
            continue;
        }
        std::string why;
        std::string dir = absolute_dir(std::string(item.substr(2)), why);
        if (dir.empty()) {
            std::fprintf(stderr, "PC_DRIVES: ignoring \"%s\": %s\n", printable(item).c_str(), why.c_str());
            continue;
        }
        Drive& drv = s.drives[letter - 'A'];
        drv.root = dir;
        drv.start.clear();
    }
    s.start_drive = 2;
    reset_dos();
}

// host_dir becomes the root as given, without the checks setup_drives makes, so the caller must
// pass a usable directory.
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

// The directory index of the DOS services.
#include "pc/dir_index.h"

#include <dirent.h>
#include <sys/stat.h>

#include <map>
#include <set>
#include <string_view>

#include "pc/dos_names.h"
#include "pc/dos_state.h"

namespace pc::detail {
namespace {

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
        idx.names[ascii_upper(n)].insert(std::string(n));
    }
    ::closedir(dp);
    if (cache.size() >= max_indexed_dirs && it == cache.end()) cache.clear();
    return &(cache[dir] = std::move(idx));
}

}  // namespace

std::optional<std::string> find_name(const std::string& dir, const std::string& name) {
    std::string base = dir == "/" ? std::string() : dir;
    if (exists(base + "/" + name)) return name;
    const DirIndex* idx = index_of(dir);
    if (!idx) return std::nullopt;
    auto it = idx->names.find(ascii_upper(name));
    if (it == idx->names.end() || it->second.empty()) return std::nullopt;
    return *it->second.begin();
}

std::vector<std::string> case_matches(const std::string& dir, const std::string& name) {
    const DirIndex* idx = index_of(dir);
    if (!idx) return {};
    auto it = idx->names.find(ascii_upper(name));
    if (it == idx->names.end()) return {};
    return {it->second.begin(), it->second.end()};
}

DirChange::DirChange(const std::string& host_path) {
    std::size_t slash = host_path.rfind('/');
    dir_ = slash == 0 ? std::string("/") : host_path.substr(0, slash);
    name_ = host_path.substr(slash + 1);
    auto& cache = dir_indexes();
    auto it = cache.find(dir_);
    DirStamp now;
    current_ = it != cache.end() && stamp_of(dir_, now) && it->second.stamp == now;
}

void DirChange::done(bool added) {
    auto& cache = dir_indexes();
    auto it = cache.find(dir_);
    if (it == cache.end()) return;
    DirStamp now;
    if (!current_ || !stamp_of(dir_, now)) {
        cache.erase(it);
        return;
    }
    auto& set = it->second.names[ascii_upper(name_)];
    if (added)
        set.insert(name_);
    else
        set.erase(name_);
    it->second.stamp = now;
}

void clear_dir_indexes() { dir_indexes().clear(); }

}  // namespace pc::detail

// The directory index of the DOS services.
#include "pc/dir_index.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <set>
#include <string_view>

#include "pc/dos_names.h"
#include "pc/disk.h"
#include "pc/dos_state.h"

namespace pc::detail {
namespace {

// The names of one host directory by their upper-case form, so that a name
// that does not exist as given (a file about to be created, a rename's
// target) is looked up without reading the whole directory every time.  An
// index is used only while the directory's stamp (device, inode, change
// times) is the one it was built at; the layer's own creates, renames and
// deletes update it in place, so a program working through a large
// directory does not rescan it after every file it writes.
//
// A host that keeps times coarsely (to a clock tick, or to seconds) gives
// two changes within one tick the same times, so a change made by another
// process right after the stamp was read can leave the stamp as it was.  A
// stamp read less than `settle` after the directory's last change is
// therefore unsettled: the index is used as it is until `settle` has passed
// since that change, and then read again, so such a change is seen at the
// latest then, however the layer changed the directory meanwhile.  On a
// host with fine-grained times the stamp moves on every change and this
// costs at most one more read of a directory after a pause.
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

// The later of the two change times.
timespec last_change(const DirStamp& s) {
    auto before = [](const timespec& a, const timespec& b) {
        return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
    };
    return before(s.mtime, s.ctime) ? s.ctime : s.mtime;
}

std::int64_t nanos(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::int64_t clock_nanos() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return nanos(t);
}

constexpr std::int64_t default_settle = 2'000'000'000;  // the 2 s of the coarsest common hosts
std::int64_t settle = default_settle;
std::int64_t coarse_tick = 0;  // tests: the times are cut to this (0: as the host keeps them)

struct DirIndex {
    DirStamp stamp;
    std::int64_t read_at = 0;  // the clock when the stamp was read
    std::map<std::string, std::set<std::string>> names;  // upper case -> host names
};

constexpr std::size_t max_indexed_dirs = 64;

std::map<std::string, DirIndex>& dir_indexes() {
    static std::map<std::string, DirIndex> cache;
    return cache;
}

bool read_stamp(const std::string& dir, DirStamp& out) {
    if (!disk().host_beneath()) return false;  // no host directory to index
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    out.dev = st.st_dev;
    out.ino = st.st_ino;
    out.mtime = st.st_mtim;
    out.ctime = st.st_ctim;
    if (coarse_tick > 0)
        for (timespec* t : {&out.mtime, &out.ctime})
            t->tv_nsec = static_cast<long>(t->tv_nsec - t->tv_nsec % coarse_tick);
    return true;
}

// The stamps read during the current DOS call (CallScope), each good until
// the layer changes a directory (every DirChange's done counts as one).
struct CallStamps {
    int depth = 0;
    unsigned long changes = 0;
    struct Read {
        bool ok;
        DirStamp stamp;
        unsigned long changes;
    };
    std::map<std::string, Read> reads;
};

CallStamps& call_stamps() {
    static CallStamps c;
    return c;
}

bool stamp_of(const std::string& dir, DirStamp& out) {
    CallStamps& c = call_stamps();
    if (c.depth == 0) return read_stamp(dir, out);
    auto it = c.reads.find(dir);
    if (it != c.reads.end() && it->second.changes == c.changes) {
        out = it->second.stamp;
        return it->second.ok;
    }
    CallStamps::Read r{read_stamp(dir, out), out, c.changes};
    c.reads[dir] = r;
    return r.ok;
}

// The index may be used: its stamp is the directory's stamp `now`, and it
// was read after the directory's last change settled, or that change is
// too recent for a read now to be any surer.
bool current(const DirIndex& idx, const DirStamp& now) {
    if (!(idx.stamp == now)) return false;
    const std::int64_t settled_at = nanos(last_change(now)) + settle;
    return idx.read_at >= settled_at || clock_nanos() < settled_at;
}

// The index of dir when there is one and it is current; none is read.
const DirIndex* current_index(const std::string& dir) {
    auto& cache = dir_indexes();
    auto it = cache.find(dir);
    if (it == cache.end()) return nullptr;
    DirStamp now;
    if (!stamp_of(dir, now) || !current(it->second, now)) return nullptr;
    return &it->second;
}

const DirIndex* index_of(const std::string& dir) {
    DirStamp now;
    auto& cache = dir_indexes();
    if (!stamp_of(dir, now)) {
        cache.erase(dir);
        return nullptr;
    }
    auto it = cache.find(dir);
    if (it != cache.end() && current(it->second, now)) return &it->second;
    DirIndex idx;
    idx.read_at = clock_nanos();
    DIR* dp = open_host_dir(dir);
    if (!dp) return nullptr;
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

// The aliases of one directory.
struct AliasTable {
    std::map<std::string, std::string> of_host;  // host name -> alias
    std::map<std::string, std::string> host_of;  // alias -> host name
};

std::map<std::string, AliasTable>& alias_tables() {
    static std::map<std::string, AliasTable> tables;
    return tables;
}

bool needs_alias(std::string_view n) { return !n.empty() && n[0] != '.' && !dos_name_ok(n); }

void give_alias(AliasTable& t, const DirIndex* idx, const std::string& host) {
    if (t.of_host.count(host)) return;
    constexpr int most = 999999;  // "~999999" leaves one character of the base
    for (int n = 1; n <= most; ++n) {
        std::string a = dos_alias(host, n);
        if (t.host_of.count(a) || (idx && idx->names.count(a))) continue;
        t.host_of[a] = host;
        t.of_host[host] = std::move(a);
        return;
    }
}

// Gives every name of the directory that has none its alias, in sorted order.
AliasTable& aliases_of(const std::string& dir) {
    AliasTable& t = alias_tables()[dir];
    const DirIndex* idx = index_of(dir);
    if (!idx) return t;
    for (const auto& [upper, hosts] : idx->names)
        for (const std::string& h : hosts)
            if (needs_alias(h)) give_alias(t, idx, h);
    return t;
}

// The host names of `dir` equal to `upper` without regard to case, as the
// disk in use shows them: its own names added, the ones it took away
// dropped.
std::set<std::string> names_in_view(const std::string& dir, const DirIndex* idx, const std::string& upper) {
    std::set<std::string> names;
    if (idx)
        if (auto it = idx->names.find(upper); it != idx->names.end()) names = it->second;
    disk().adjust_names(dir, upper, names);
    return names;
}

}  // namespace

std::string shown_name(const std::string& dir, const std::string& host_name) {
    if (host_name.empty() || host_name[0] == '.') return {};
    if (dos_name_ok(host_name)) return ascii_upper(host_name);
    auto& tables = alias_tables();
    auto t = tables.find(dir);
    if (t != tables.end()) {
        auto it = t->second.of_host.find(host_name);
        if (it != t->second.of_host.end()) return it->second;
    }
    AliasTable& all = aliases_of(dir);
    give_alias(all, index_of(dir), host_name);  // a name the index does not hold yet
    return all.of_host[host_name];
}

std::optional<std::string> alias_host(const std::string& dir, const std::string& name) {
    if (name.find('~') == std::string::npos) return std::nullopt;
    const std::string upper = ascii_upper(name);
    // The aliases given so far answer first; the directory is read only
    // for an alias not given yet.
    auto& tables = alias_tables();
    if (auto t = tables.find(dir); t != tables.end())
        if (auto it = t->second.host_of.find(upper); it != t->second.host_of.end()) return it->second;
    const AliasTable& all = aliases_of(dir);
    auto it = all.host_of.find(upper);
    if (it == all.host_of.end()) return std::nullopt;
    return it->second;
}

void clear_aliases() { alias_tables().clear(); }

std::optional<std::string> find_name(const std::string& dir, const std::string& name) {
    const std::string upper = ascii_upper(name);
    // A directory whose index is current answers from it, the exact name
    // as well as one in another case; any other (one not indexed, or one
    // that changed since, which a busy directory does all the time) is
    // asked for the exact name first, and read only when that is not there.
    const bool own = disk().own_entries();
    const DirIndex* idx = own ? nullptr : current_index(dir);
    if (idx) {
        if (auto it = idx->names.find(upper); it != idx->names.end() && it->second.count(name)) return name;
    } else {
        std::string base = dir == "/" ? std::string() : dir;
        if (exists(base + "/" + name)) return name;
        idx = index_of(dir);
    }
    if (own) {
        const std::set<std::string> names = names_in_view(dir, idx, upper);
        if (names.empty()) return std::nullopt;
        return *names.begin();
    }
    if (!idx) return std::nullopt;
    auto it = idx->names.find(upper);
    if (it == idx->names.end() || it->second.empty()) return std::nullopt;
    return *it->second.begin();
}

std::vector<std::string> case_matches(const std::string& dir, const std::string& name) {
    const std::set<std::string> names = names_in_view(dir, index_of(dir), ascii_upper(name));
    return {names.begin(), names.end()};
}

DirChange::DirChange(const std::string& host_path) {
    std::size_t slash = host_path.rfind('/');
    dir_ = slash == 0 ? std::string("/") : host_path.substr(0, slash);
    name_ = host_path.substr(slash + 1);
    auto& cache = dir_indexes();
    auto it = cache.find(dir_);
    DirStamp now;
    current_ = it != cache.end() && stamp_of(dir_, now) && current(it->second, now);
}

void DirChange::done(bool added) {
    ++call_stamps().changes;  // what this call read of the directory is old now
    apply(added);
}

void DirChange::renamed(DirChange& gone, DirChange& added) {
    ++call_stamps().changes;
    gone.apply(false);
    added.apply(true);
}

void DirChange::apply(bool added) {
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
    it->second.read_at = clock_nanos();
}

void clear_dir_indexes() { dir_indexes().clear(); }

CallScope::CallScope() {
    CallStamps& c = call_stamps();
    if (c.depth++ == 0) c.reads.clear();
}

CallScope::~CallScope() { --call_stamps().depth; }

void coarse_dir_times(std::int64_t tick_ns) {
    clear_dir_indexes();
    coarse_tick = tick_ns > 0 && tick_ns <= 1'000'000'000 ? tick_ns : 0;
    settle = coarse_tick > 0 ? coarse_tick : default_settle;
}

}  // namespace pc::detail

// The shared state of the DOS services, the last error, faults and reset.
#include "pc/dos_state.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "pc/dir_index.h"
#include "pc/dos_names.h"
#include "pc/disk.h"
#include "pc/dos_overlay.h"
#include "pc/host_files_detail.h"

namespace pc {
namespace detail {

// Holds the one state object that the DOS services share, with the helpers that resolve() and the
// calls built on it use to report errors and look at the host. A failing call stores its DOS code
// through fail() and dos_error() reads it back later. Questions about a path go to the current
// disk() first and reach the host only when it holds nothing for that path. reset_dos() returns
// the state to its starting point.
Dos& d() {
    static Dos dos;
    return dos;
}

int fail(int code) {
    d().error = code;
    return -1;
}

// Only the year is clamped. 5 March 2024, 13:45:31 gives 44<<9 | 3<<5 | 5 = 22629 and 13<<11 |
// 45<<5 | 15 = 28079, so odd seconds are lost.
void dos_stamp(std::time_t t, std::uint16_t& date, std::uint16_t& time) {
    std::tm tm{};
    localtime_r(&t, &tm);
    int year = std::clamp(tm.tm_year + 1900, 1980, 2107);
    date = static_cast<std::uint16_t>((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    time = static_cast<std::uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
}

// Counts every call, armed or not, and is true only on the one whose number equals fault_at; 0
// means no fault.
bool faulted(Op op) {
    Dos& s = d();
    int i = static_cast<int>(op);
    ++s.count[i];
    return s.fault_at[i] != 0 && s.count[i] == s.fault_at[i];
}

std::string join_host(const std::string& root, const std::vector<std::string>& parts) {
    // A root of "/" is dropped so that "/" with A gives "/A", not "//A".
    std::string p = root == "/" ? std::string() : root;
    for (const auto& c : parts) {
        p += '/';
        p += c;
    }
    return p.empty() ? std::string("/") : p;
}

std::string dos_key(const std::string& host_path) {
    std::size_t slash = host_path.rfind('/');
    if (slash == std::string::npos) return ascii_upper(host_path);
    return host_path.substr(0, slash + 1) + ascii_upper(std::string_view(host_path).substr(slash + 1));
}

bool is_dir(const std::string& host) {
    if (Held h = disk().held(host); h != Held::none) return h == Held::dir;
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// On failure errno is left for the caller, as absolute_dir() words its message from it.
std::string real_path(const std::string& host) {
    char* r = ::realpath(host.c_str(), nullptr);
    if (!r) return {};
    std::string out(r);
    std::free(r);
    return out;
}

bool exists(const std::string& host) {
    if (Held h = disk().held(host); h != Held::none) return h != Held::gone;
    struct stat st;
    // lstat, unlike the stat in is_dir(), also finds a link whose target is missing.
    return ::lstat(host.c_str(), &st) == 0;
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

}  // namespace detail

using namespace detail;

int dos_error() { return d().error; }

// nth counts from the last reset_dos(), not from this call.
void inject_fault(Op op, int nth) { d().fault_at[static_cast<int>(op)] = nth; }

int op_count(Op op) { return d().count[static_cast<int>(op)]; }

void reset_dos() {
    Dos& s = d();
    // Handles go before reset_overlay(), since those opened in dry-run mode must be closed before
    // it ends.
    for (auto& h : s.handles) h.reset();
    reset_host_files();
    s.searches.clear();
    clear_dir_indexes();
    reset_overlay();
    clear_aliases();
    s.fault_at.fill(0);
    s.count.fill(0);
    s.removed.clear();
    s.error = 0;
    for (auto& drv : s.drives) drv.cwd = drv.start;
    s.current = s.start_drive;
}

}  // namespace pc

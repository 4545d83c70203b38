// The state the DOS services share inside the layer: drives, handles,
// searches, the last error and the fault counters, with the small host
// helpers every room of the layer uses.  Not for programs: they use dos.h.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pc/dos.h"

namespace pc::detail {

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
    // Gives the descriptor up without closing it.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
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
    // The files this run has renamed away or deleted, by directory and DOS
    // name (dos_key): a create of such a name means a new file.
    std::set<std::string> removed;
};

// A host path's directory and its last component in upper case: the key
// of a DOS name in one directory.
std::string dos_key(const std::string& host_path);

Dos& d();

// Sets the DOS error code and returns -1.
int fail(int code);

// Counts a call of `op`; true when this call is the one to fail.
bool faulted(Op op);

// DOS packed date and time of a host time stamp (years clamped to DOS's
// 1980-2107).
void dos_stamp(std::time_t t, std::uint16_t& date, std::uint16_t& time);

// The DOS error code of a host errno.
int errno_to_dos(int e);

// The host path of components below a drive's root.
std::string join_host(const std::string& root, const std::vector<std::string>& parts);
bool is_dir(const std::string& host);   // stat: a directory, links followed
std::string real_path(const std::string& host);  // realpath(3), or empty (errno set)
bool exists(const std::string& host);   // lstat: any entry, a dangling link too

}  // namespace pc::detail

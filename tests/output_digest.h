// Digests of what a run of a built program leaves behind: every file of a
// scratch directory tree (by relative name and bytes), its standard output
// and its exit status.  A test keeps the digest of a large generated run,
// so that any change of a single output byte shows.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace digest {

namespace fs = std::filesystem;

// 64-bit FNV-1a, fed piece by piece; each piece is preceded by its length
// so that moving bytes from one piece to the next changes the value.
struct Fnv {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    void bytes(const std::string& s) {
        for (char c : std::to_string(s.size()) + ":" + s) {
            h ^= static_cast<unsigned char>(c);
            h *= 0x100000001b3ULL;
        }
    }
    std::string hex() const {
        char b[17];
        std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(h));
        return b;
    }
};

inline std::string read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline void write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A scratch directory that is removed at the end unless kept (a test keeps
// it when the digest differs, so that the outputs can be compared).
struct Scratch {
    fs::path dir;
    bool keep = false;
    explicit Scratch(const char* tag) {
        std::string t = "/tmp/" + std::string(tag) + "-XXXXXX";
        std::vector<char> buf(t.begin(), t.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data())) dir = buf.data();
    }
    ~Scratch() {
        if (!keep && !dir.empty()) fs::remove_all(dir);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
};

struct Run {
    int status = -1;
    std::string out;  // standard output and standard error, as written
};

// Runs a shell command line in dir, standard input from the file `input`
// (relative to dir) or /dev/null.
inline Run run(const fs::path& dir, const std::string& cmd, const std::string& input = "") {
    std::string line = "cd '" + dir.string() + "' && " + cmd + " <" +
                       (input.empty() ? std::string("/dev/null") : "'" + input + "'") + " 2>&1";
    Run r;
    FILE* p = ::popen(line.c_str(), "r");
    if (!p) return r;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Every regular file under dir, by relative name in sorted order, with its
// bytes.
inline void tree(Fnv& f, const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(fs::relative(e.path(), dir));
    std::sort(files.begin(), files.end());
    for (const auto& p : files) {
        f.bytes(p.generic_string());
        f.bytes(read(dir / p));
    }
}

inline void add(Fnv& f, const Run& r) {
    f.bytes(std::to_string(r.status));
    f.bytes(r.out);
}

}  // namespace digest

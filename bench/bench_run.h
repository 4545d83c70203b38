// What the benchmark drivers share: running a program as a child in a
// directory (its wall time, peak memory and exit status), medians, and the
// command line every driver takes.
#pragma once

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

namespace fs = std::filesystem;

struct Result {
    double seconds = 0;
    long peak_kib = 0;  // the child's peak resident memory
    int status = -1;    // exit status, -1 when it did not exit
};

// Runs argv[0] (a path) with the arguments, in dir, standard input and
// output on /dev/null, PC_HEADLESS=1 in the environment.
inline Result run(const std::vector<std::string>& argv, const fs::path& dir) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> env_s{"PC_HEADLESS=1"};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "PC_", 3) != 0) env_s.emplace_back(*e);
    std::vector<char*> env;
    for (auto& e : env_s) env.push_back(e.data());
    env.push_back(nullptr);

    Result r;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        ::execve(args[0], args.data(), env.data());
        ::_exit(127);
    }
    if (pid < 0) return r;
    int st = 0;
    rusage ru{};
    ::wait4(pid, &st, 0, &ru);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.peak_kib = ru.ru_maxrss;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The path of a host program (wc, cp) for execve.
inline std::string host_tool(const char* name) {
    for (const char* d : {"/usr/bin/", "/bin/"}) {
        std::string p = std::string(d) + name;
        if (::access(p.c_str(), X_OK) == 0) return p;
    }
    return name;
}

// A scratch directory under the system's temporary directory, removed at
// the end.
struct Scratch {
    fs::path dir;
    explicit Scratch(const char* tag) {
        std::string t = (fs::temp_directory_path() / (std::string(tag) + "-XXXXXX")).string();
        std::vector<char> buf(t.begin(), t.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data())) dir = buf.data();
    }
    ~Scratch() {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
};

// The command line of every driver:
//   --once         the smallest size only, one run (what the test suite does)
//   --sizes A,B,C  the sizes to measure instead of the driver's own
//   --runs N       runs per size (the median is shown)
struct Options {
    bool once = false;
    std::vector<long> sizes;
    int runs = 0;
};

inline bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--once") {
            o.once = true;
        } else if (a == "--sizes" && i + 1 < argc) {
            o.sizes.clear();
            std::string s = argv[++i];
            for (std::size_t p = 0; p < s.size();) {
                std::size_t q = s.find(',', p);
                if (q == std::string::npos) q = s.size();
                long v = std::atol(s.substr(p, q - p).c_str());
                if (v <= 0) return false;
                o.sizes.push_back(v);
                p = q + 1;
            }
        } else if (a == "--runs" && i + 1 < argc) {
            o.runs = std::atoi(argv[++i]);
            if (o.runs <= 0) return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace bench

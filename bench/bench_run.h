// What the benchmarks share: running a program as a child in a directory
// (its wall time, peak memory and exit status), a scratch directory that
// holds one size's generated data across the calls of a benchmark, the
// counters every benchmark reports, and the main that fails when a run
// failed.
//
// Every benchmark times its child processes by hand (UseManualTime): the
// time shown is the program's wall time per iteration; the floor of the
// same work, run in the same iteration, its ratio, the cost per item and
// the child's peak memory are user counters.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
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
// output on /dev/null, PC_HEADLESS=1 and the PC_ settings of pc_env (say
// "PC_MEMORY=1024") in the environment instead of the caller's.  The peak
// memory is the child's own, from wait4.
inline Result run(const std::vector<std::string>& argv, const fs::path& dir,
                  const std::vector<std::string>& pc_env = {}) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> env_s{"PC_HEADLESS=1"};
    env_s.insert(env_s.end(), pc_env.begin(), pc_env.end());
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
    if (::wait4(pid, &st, 0, &ru) != pid) return r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.peak_kib = ru.ru_maxrss;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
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

// One benchmark's generated data for its current size.  The library calls
// a benchmark several times for one size (to settle the iteration count,
// and once per repetition), so the data is made once per size and the
// previous size's is removed when the size changes.
class Data {
public:
    explicit Data(const char* tag) : tag_(tag) {}
    // The directory holding the data of that size, made by make(dir) when
    // the size is new.
    template <class Make>
    const fs::path& of(long size, Make make) {
        if (!scratch_ || size_ != size) {
            scratch_.reset();
            scratch_ = std::make_unique<Scratch>(tag_);
            size_ = size;
            make(scratch_->dir);
        }
        return scratch_->dir;
    }

private:
    const char* tag_;
    long size_ = -1;
    std::unique_ptr<Scratch> scratch_;
};

// Set when a run failed; the main then exits with status 1.
inline bool failed = false;

inline void fail(benchmark::State& state, const std::string& why) {
    failed = true;
    state.SkipWithError(why.c_str());
}

// Sums over one call's iterations of the program and of its floor.
struct Totals {
    double program = 0, floor = 0;
    long peak_kib = 0;
    void add(const Result& p, const Result& f) {
        program += p.seconds;
        floor += f.seconds;
        peak_kib = std::max(peak_kib, p.peak_kib);
    }
};

// A peak memory in KiB as a counter in bytes, shown in binary units.
inline benchmark::Counter memory_counter(long kib) {
    return benchmark::Counter(double(kib) * 1024, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}

// The counters every benchmark reports: the floor's wall time per
// iteration (named by floor_name), the program's time against it, the
// program's cost per item (ns_per_line, us_per_design) and its peak memory
// in bytes.  scale turns seconds into the per-item counter's unit (1e9
// for ns).
inline void report(benchmark::State& state, const Totals& t, const char* floor_name, const char* per_item_name,
                   double items, double scale) {
    const double n = static_cast<double>(state.iterations());
    if (n == 0 || t.floor <= 0) return;
    state.counters[floor_name] = t.floor / n;
    state.counters["ratio"] = t.program / t.floor;
    state.counters[per_item_name] = t.program / n / items * scale;
    state.counters["peak_mem"] = memory_counter(t.peak_kib);
}

// The main of every benchmark: the library's own, with status 1 when a run
// failed or no benchmark matched the filter.
inline int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    const std::size_t ran = benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return ran == 0 || failed ? 1 : 0;
}

}  // namespace bench

// sdconv over folders of 1,000, 10,000 and 100,000 legacy designs of mixed
// layouts, converted by one run (`sdconv '*.SD'`).  The names of one
// pattern's matches are held in the program's DOS memory, with room kept
// for their sorted pointers and the list window: at the default 560 KiB
// some 11,000 of them fit, and a folder of more ends the run with the
// memory message, as on DOS; so the runs here give the PC 8 MiB
// (PC_MEMORY=8192, room for some 200,000 names).  Each iteration converts
// a fresh copy of the folder made by `cp -r` just before: the floor of
// moving the same bytes.  A second fresh copy gets the floor of the
// conversion itself (conversion_floor below).  Shown per size: sdconv's
// time, and as counters the copy's (cp_s), the ratio to it, the floor's
// (floor_s) and the ratio to that (floor_ratio), the cost per design
// (us_per_design), the peak memory and the folder's bytes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_run.h"
#include "design_fixtures.h"

namespace {

// The floor of a conversion: a child that makes only the system calls
// converting the folder's designs needs: it lists the folder, and for each
// design, in name order, opens, reads and closes it, renames it to .OSD,
// then creates, writes and closes the new design and its dictionary (every
// design of the folder has one), writing back the bytes it read.  Its wall
// time from the fork to its end; status 0 when every call worked.
bench::Result conversion_floor(const bench::fs::path& dir) {
    bench::Result r;
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        std::vector<std::string> names;
        DIR* d = ::opendir(".");
        if (!d) ::_exit(1);
        while (dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n.size() > 3 && n.compare(n.size() - 3, 3, ".SD") == 0) names.push_back(n);
        }
        ::closedir(d);
        std::sort(names.begin(), names.end());
        static char buf[1 << 16];
        for (const std::string& n : names) {
            const std::string base = n.substr(0, n.size() - 3);
            int fd = ::open(n.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) ::_exit(1);
            ssize_t len = 0;
            for (ssize_t got; (got = ::read(fd, buf + len, sizeof buf - std::size_t(len))) > 0;) len += got;
            ::close(fd);
            if (::rename(n.c_str(), (base + ".OSD").c_str()) != 0) ::_exit(1);
            for (const std::string& out : {n, base + ".DIC"}) {
                fd = ::open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
                if (fd < 0 || ::write(fd, buf, std::size_t(len)) != len || ::close(fd) != 0) ::_exit(1);
            }
        }
        ::_exit(0);
    }
    if (pid < 0) return r;
    int st = 0;
    if (::waitpid(pid, &st, 0) != pid) return r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

void Sdconv(benchmark::State& state) {
    static bench::Data data("sdconv-bench");
    static const std::string cp = bench::host_tool("cp");
    const long designs = long(state.range(0));
    static std::uintmax_t bytes = 0;
    const bench::fs::path& dir = data.of(designs, [&](const bench::fs::path& d) {
        bench::fs::create_directories(d / "SRC");
        bytes = 0;
        for (long i = 0; i < designs; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "B%06ld.SD", i);
            const std::string design = fixtures::sample_design(int(i % 6) - 1, unsigned(i));
            std::ofstream(d / "SRC" / name, std::ios::binary) << design;
            bytes += design.size();
        }
    });
    bench::Totals t;
    double floor_s = 0;
    for (auto _ : state) {
        const bench::Result f = bench::run({cp, "-r", "SRC", "RUN"}, dir);
        if (f.status != 0) {
            bench::fail(state, "cp -r exited with status " + std::to_string(f.status));
            break;
        }
        const bench::Result p = bench::run({SDCONV_BIN, "*.SD"}, dir / "RUN", {"PC_MEMORY=8192"});
        // The exit status counts the matches, modulo 256 on the host.
        std::error_code ec;
        const bool converted = p.status == (designs & 0xFF) && bench::fs::exists(dir / "RUN" / "B000000.OSD", ec);
        bench::fs::remove_all(dir / "RUN", ec);
        if (!converted) {
            bench::fail(state, "sdconv exited with status " + std::to_string(p.status) + " or wrote no B000000.OSD");
            break;
        }
        if (bench::run({cp, "-r", "SRC", "FLOOR"}, dir).status != 0) {
            bench::fail(state, "cp -r of the floor's copy failed");
            break;
        }
        const bench::Result c = conversion_floor(dir / "FLOOR");
        bench::fs::remove_all(dir / "FLOOR", ec);
        if (c.status != 0) {
            bench::fail(state, "the floor's calls failed");
            break;
        }
        state.SetIterationTime(p.seconds);
        t.add(p, f);
        floor_s += c.seconds;
    }
    bench::report(state, t, "cp_s", "us_per_design", double(designs), 1e6);
    if (state.iterations() > 0 && floor_s > 0) {
        state.counters["floor_s"] = floor_s / double(state.iterations());
        state.counters["floor_ratio"] = t.program / floor_s;
    }
    state.counters["bytes"] = double(bytes);
}

}  // namespace

BENCHMARK(Sdconv)->ArgName("designs")->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(
    benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::main(argc, argv); }

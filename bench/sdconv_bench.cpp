// sdconv over folders of 1,000, 10,000 and 25,000 legacy designs of mixed
// layouts, converted by one run (`sdconv '*.SD'`).  The names of one
// pattern's matches are held in the program's DOS memory (560 KiB unless
// PC_MEMORY says more), which takes some 29,000 of them: a folder of many
// more ends the run with the memory message, as on DOS.  Each run converts a
// fresh copy of the folder made by `cp -r` in the same loop: the floor of
// moving the same bytes.  Shown per size: the medians, the cost per
// design, the ratio to the floor, the peak memory, and the cost per design
// against the smallest size's.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_run.h"
#include "design_fixtures.h"

int main(int argc, char** argv) {
    bench::Options o;
    if (!bench::parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: sdconv_bench [--once] [--sizes DESIGNS,...] [--runs N]\n");
        return 2;
    }
    if (o.sizes.empty()) o.sizes = {1000, 10000, 25000};
    if (o.once) o.sizes.resize(1);
    const std::string cp = bench::host_tool("cp");

    std::printf("sdconv '*.SD' over a folder of legacy designs of mixed layouts\n");
    std::printf("%9s %8s %5s %10s %11s %10s %7s %9s %9s\n", "designs", "MB", "runs", "sdconv s", "per design",
                "cp -r s", "ratio", "peak KiB", "vs first");
    double first_per = 0;
    for (long size : o.sizes) {
        const int runs = o.once ? 1 : o.runs ? o.runs : size >= 5000 ? 3 : 5;
        bench::Scratch s("sdconv-bench");
        const bench::fs::path src = s.dir / "SRC";
        bench::fs::create_directories(src);
        std::uintmax_t bytes = 0;
        for (long i = 0; i < size; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "B%06ld.SD", i);
            const std::string d = fixtures::sample_design(int(i % 6) - 1, unsigned(i));
            std::ofstream(src / name, std::ios::binary) << d;
            bytes += d.size();
        }
        std::vector<double> prog, floor;
        long peak = 0;
        for (int r = 0; r < runs; ++r) {
            bench::Result f = bench::run({cp, "-r", "SRC", "RUN"}, s.dir);
            if (f.status != 0) {
                std::fprintf(stderr, "cp -r failed\n");
                return 1;
            }
            bench::Result p = bench::run({SDCONV_BIN, "*.SD"}, s.dir / "RUN");
            // The exit status counts the matches, modulo 256 on the host.
            if (p.status != (size & 0xFF) || !bench::fs::exists(s.dir / "RUN" / "B000000.OSD")) {
                std::fprintf(stderr, "sdconv failed (status %d) at %ld designs\n", p.status, size);
                return 1;
            }
            bench::fs::remove_all(s.dir / "RUN");
            prog.push_back(p.seconds);
            floor.push_back(f.seconds);
            peak = std::max(peak, p.peak_kib);
        }
        const double t = bench::median(prog), c = bench::median(floor);
        const double per = t / static_cast<double>(size);
        if (first_per == 0) first_per = per;
        std::printf("%9ld %8.1f %5d %10.4f %8.1f us %10.4f %6.2fx %9ld %8.2fx\n", size, double(bytes) / 1e6, runs,
                    t, per * 1e6, c, t / c, peak, per / first_per);
    }
    return 0;
}

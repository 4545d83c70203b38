// QVflow over generated libraries of 100,000, 1,000,000 and 10,000,000
// lines: the listing with action diagrams, the variables list of every
// function and the cross-reference into one file, the screen listing off.
// Beside each run, in the same loop, `wc -l` of the same file: the floor
// of reading it.  Shown per size: the medians, the cost per line, the
// ratio to the floor, the peak memory, and the cost per line against the
// smallest size's.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_run.h"
#include "bench/qvflow_library.h"


int main(int argc, char** argv) {
    bench::Options o;
    if (!bench::parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: qvflow_bench [--once] [--sizes LINES,...] [--runs N]\n");
        return 2;
    }
    if (o.sizes.empty()) o.sizes = {100000, 1000000, 10000000};
    if (o.once) o.sizes.resize(1);
    const std::string wc = bench::host_tool("wc");

    std::printf("QVflow GEN.TLB -C /OGEN.LST (listing, variables lists, cross-reference into one file)\n");
    std::printf("%10s %9s %5s %10s %10s %10s %7s %9s %9s\n", "lines", "functions", "runs", "QVflow s",
                "per line", "wc -l s", "ratio", "peak KiB", "vs first");
    double first_per_line = 0;
    for (long size : o.sizes) {
        const long functions = std::max(1L, size / bench::lines_per_function);
        const long lines = functions * bench::lines_per_function + 3;
        const int runs = o.once ? 1 : o.runs ? o.runs : size >= 5000000 ? 3 : 5;
        bench::Scratch s("qvflow-bench");
        bench::write_library(s.dir / "GEN.TLB", functions);
        std::vector<double> prog, floor;
        long peak = 0;
        for (int r = 0; r < runs; ++r) {
            bench::Result f = bench::run({wc, "-l", "GEN.TLB"}, s.dir);
            bench::Result p = bench::run({QVFLOW_BIN, "GEN.TLB", "-C", "/OGEN.LST"}, s.dir);
            if (p.status != 0 || !bench::fs::exists(s.dir / "GEN.LST")) {
                std::fprintf(stderr, "QVflow failed (status %d) at %ld lines\n", p.status, lines);
                return 1;
            }
            bench::fs::remove(s.dir / "GEN.LST");
            prog.push_back(p.seconds);
            floor.push_back(f.seconds);
            peak = std::max(peak, p.peak_kib);
        }
        const double t = bench::median(prog), w = bench::median(floor);
        const double per_line = t / static_cast<double>(lines);
        if (first_per_line == 0) first_per_line = per_line;
        std::printf("%10ld %9ld %5d %10.4f %7.0f ns %10.4f %6.1fx %9ld %8.2fx\n", lines, functions, runs, t,
                    per_line * 1e9, w, t / w, peak, per_line / first_per_line);
    }
    return 0;
}

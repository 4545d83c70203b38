// What QVflow's long options add to a run: the same generated library as
// qvflow_bench (10,000 and 100,000 lines) listed into one file, once
// plainly and once with the editor messages, the UTF-8 listing, the call
// graph in DOT and the page (--gnu --utf8 --dot --html), in one loop.
// Shown per size: both medians, their ratio, both peak memories and the
// bytes the new outputs wrote.  The 10,000-line library's graph (454
// functions, each calling a distant one) is within the layout's size
// limits, so its time includes the layout being given up after its time;
// the 100,000-line graph is over them and is not tried.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_run.h"
#include "bench/qvflow_library.h"

int main(int argc, char** argv) {
    bench::Options o;
    if (!bench::parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: qvflow_outputs_bench [--once] [--sizes LINES,...] [--runs N]\n");
        return 2;
    }
    if (o.sizes.empty()) o.sizes = {100000, 10000};
    if (o.once) o.sizes.resize(1);

    std::printf("QVflow GEN.TLB -C /OGEN.LST, plain and with --gnu --utf8 --dot=GEN.DOT --html=GEN.HTML\n");
    std::printf("%10s %5s %9s %9s %7s %10s %10s %12s\n", "lines", "runs", "plain s", "new s", "ratio",
                "plain KiB", "new KiB", "new bytes");
    for (long size : o.sizes) {
        const long functions = std::max(1L, size / bench::lines_per_function);
        const long lines = functions * bench::lines_per_function + 3;
        const int runs = o.once ? 1 : o.runs ? o.runs : 3;
        bench::Scratch s("qvflow-outputs-bench");
        bench::write_library(s.dir / "GEN.TLB", functions);
        std::vector<double> plain, added;
        long plain_peak = 0, added_peak = 0;
        std::uintmax_t bytes = 0;
        for (int r = 0; r < runs; ++r) {
            bench::Result p = bench::run({QVFLOW_BIN, "GEN.TLB", "-C", "/OGEN.LST"}, s.dir);
            bench::Result n = bench::run({QVFLOW_BIN, "--gnu", "--utf8", "--dot=GEN.DOT", "--html=GEN.HTML",
                                          "GEN.TLB", "-C", "/OGEN.LST"},
                                         s.dir);
            if (p.status != 0 || n.status != 0 || !bench::fs::exists(s.dir / "GEN.HTML")) {
                std::fprintf(stderr, "QVflow failed (status %d, %d) at %ld lines\n", p.status, n.status, lines);
                return 1;
            }
            bytes = bench::fs::file_size(s.dir / "GEN.DOT") + bench::fs::file_size(s.dir / "GEN.HTML");
            plain.push_back(p.seconds);
            added.push_back(n.seconds);
            plain_peak = std::max(plain_peak, p.peak_kib);
            added_peak = std::max(added_peak, n.peak_kib);
        }
        const double t = bench::median(plain), u = bench::median(added);
        std::printf("%10ld %5d %9.4f %9.4f %6.2fx %10ld %10ld %12ju\n", lines, runs, t, u, u / t, plain_peak,
                    added_peak, bytes);
    }
    return 0;
}

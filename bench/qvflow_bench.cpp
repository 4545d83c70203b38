// QVflow over generated libraries of 100,000, 1,000,000 and 10,000,000
// lines: the listing with action diagrams, the variables list of every
// function and the cross-reference into one file, the screen listing off.
// In each iteration, before the program, `wc -l` of the same file: the
// floor of reading it.  Shown per size: QVflow's time, and as counters the
// floor's (wc_s), the ratio to it, the cost per line (ns_per_line), the
// peak memory and the library's lines.
#include <string>

#include "bench/bench_run.h"
#include "bench/qvflow_library.h"

namespace {

void QVflow(benchmark::State& state) {
    static bench::Data data("qvflow-bench");
    static const std::string wc = bench::host_tool("wc");
    const long functions = std::max(1L, long(state.range(0)) / bench::lines_per_function);
    const long lines = functions * bench::lines_per_function + 3;
    const bench::fs::path& dir =
        data.of(functions, [&](const bench::fs::path& d) { bench::write_library(d / "GEN.TLB", functions); });
    bench::Totals t;
    for (auto _ : state) {
        const bench::Result f = bench::run({wc, "-l", "GEN.TLB"}, dir);
        const bench::Result p = bench::run({QVFLOW_BIN, "GEN.TLB", "-C", "/OGEN.LST"}, dir);
        std::error_code ec;
        if (f.status != 0 || p.status != 0 || !bench::fs::remove(dir / "GEN.LST", ec)) {
            bench::fail(state, "QVflow exited with status " + std::to_string(p.status) + " (wc -l " +
                                   std::to_string(f.status) + ") or wrote no GEN.LST");
            break;
        }
        state.SetIterationTime(p.seconds);
        t.add(p, f);
    }
    bench::report(state, t, "wc_s", "ns_per_line", double(lines), 1e9);
    state.counters["lines"] = double(lines);
}

}  // namespace

BENCHMARK(QVflow)->ArgName("lines")->Arg(100000)->Arg(1000000)->Arg(10000000)->UseManualTime()->Unit(
    benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::main(argc, argv); }

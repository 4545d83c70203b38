// What QVflow's long options add to a run: the same generated library as
// qvflow_bench (100,000 and 10,000 lines) listed into one file, in each
// iteration once plainly and once with the editor messages, the UTF-8
// listing, the call graph in DOT and the page (--gnu --utf8 --dot --html).
// Shown per size: the time of the run with the new outputs, and as
// counters the plain run's (plain_s), their ratio, both peak memories and
// the bytes the graph and the page take.  The 10,000-line library's graph
// (454 functions, each calling a distant one) is within the layout's size
// limits, so its time includes the layout being given up after its time;
// the 100,000-line graph is over them and is not tried.
#include <string>

#include "bench/bench_run.h"
#include "bench/qvflow_library.h"

namespace {

void QVflowOutputs(benchmark::State& state) {
    static bench::Data data("qvflow-outputs-bench");
    const long functions = std::max(1L, long(state.range(0)) / bench::lines_per_function);
    const long lines = functions * bench::lines_per_function + 3;
    const bench::fs::path& dir =
        data.of(functions, [&](const bench::fs::path& d) { bench::write_library(d / "GEN.TLB", functions); });
    double plain_s = 0, new_s = 0;
    long plain_peak = 0, new_peak = 0;
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        const bench::Result p = bench::run({QVFLOW_BIN, "GEN.TLB", "-C", "/OGEN.LST"}, dir);
        const bench::Result n = bench::run(
            {QVFLOW_BIN, "--gnu", "--utf8", "--dot=GEN.DOT", "--html=GEN.HTML", "GEN.TLB", "-C", "/OGEN.LST"}, dir);
        std::error_code ec;
        if (p.status != 0 || n.status != 0 || !bench::fs::exists(dir / "GEN.HTML", ec)) {
            bench::fail(state, "QVflow exited with status " + std::to_string(p.status) + " plainly, " +
                                   std::to_string(n.status) + " with the new outputs, or wrote no GEN.HTML");
            break;
        }
        bytes = bench::fs::file_size(dir / "GEN.DOT", ec) + bench::fs::file_size(dir / "GEN.HTML", ec);
        state.SetIterationTime(n.seconds);
        plain_s += p.seconds;
        new_s += n.seconds;
        plain_peak = std::max(plain_peak, p.peak_kib);
        new_peak = std::max(new_peak, n.peak_kib);
    }
    const double iters = double(state.iterations());
    if (iters == 0 || plain_s <= 0) return;
    state.counters["plain_s"] = plain_s / iters;
    state.counters["ratio"] = new_s / plain_s;
    state.counters["plain_mem"] = bench::memory_counter(plain_peak);
    state.counters["new_mem"] = bench::memory_counter(new_peak);
    state.counters["new_bytes"] = double(bytes);
    state.counters["lines"] = double(lines);
}

}  // namespace

// The 100,000-line library first: the test suite runs that size alone.
BENCHMARK(QVflowOutputs)->ArgName("lines")->Arg(100000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::main(argc, argv); }

// sdconv over folders of 1,000, 10,000 and 100,000 legacy designs of mixed
// layouts, converted by one run (`sdconv '*.SD'`).  The names of one
// pattern's matches are held in the program's DOS memory, with room kept
// for their sorted pointers and the list window: at the default 560 KiB
// some 11,000 of them fit, and a folder of more ends the run with the
// memory message, as on DOS; so the runs here give the PC 8 MiB
// (PC_MEMORY=8192, room for some 200,000 names).  Each iteration converts
// a fresh copy of the folder made by `cp -r` just before: the floor of
// moving the same bytes.  Shown per size: sdconv's time, and as counters
// the copy's (cp_s), the ratio to it, the cost per design (us_per_design),
// the peak memory and the folder's bytes.
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/bench_run.h"
#include "design_fixtures.h"

namespace {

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
        state.SetIterationTime(p.seconds);
        t.add(p, f);
    }
    bench::report(state, t, "cp_s", "us_per_design", double(designs), 1e6);
    state.counters["bytes"] = double(bytes);
}

}  // namespace

BENCHMARK(Sdconv)->ArgName("designs")->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(
    benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::main(argc, argv); }

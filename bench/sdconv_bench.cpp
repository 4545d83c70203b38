// sdconv on a batch of 1,000 legacy designs of mixed layouts, converted by
// one run of the program, beside a plain copy of the same files: the
// difference is what reading, converting and writing the designs costs
// over just moving their bytes.
#include <benchmark/benchmark.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "design_fixtures.h"

namespace fs = std::filesystem;

namespace {

constexpr int batch = 1000;

const fs::path& source_dir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("sdconv-bench-src-" + std::to_string(::getpid()));
        fs::create_directories(d);
        for (int i = 0; i < batch; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "B%04d.SD", i);
            std::ofstream(d / name, std::ios::binary) << fixtures::sample_design(i % 6 - 1, unsigned(i));
        }
        return d;
    }();
    return dir;
}

fs::path fresh_copy(const char* tag) {
    fs::path d = fs::temp_directory_path() / (std::string("sdconv-bench-") + tag + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::copy(source_dir(), d);
    return d;
}

void BM_sdconv_batch(benchmark::State& state) {
    source_dir();
    for (auto _ : state) {
        state.PauseTiming();
        fs::path d = fresh_copy("run");
        std::string cmd = "cd '" + d.string() + "' && PC_HEADLESS=1 '" SDCONV_BIN "' '*.SD' </dev/null >/dev/null";
        state.ResumeTiming();
        int st = std::system(cmd.c_str());
        state.PauseTiming();
        // The exit status counts the matches (modulo 256 on the host).
        if (!WIFEXITED(st) || WEXITSTATUS(st) != (batch & 0xFF)) state.SkipWithError("sdconv failed");
        fs::remove_all(d);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_sdconv_batch)->Unit(benchmark::kMillisecond);

void BM_sdconv_plain_copy(benchmark::State& state) {
    source_dir();
    for (auto _ : state) {
        fs::path d = fresh_copy("copy");
        state.PauseTiming();
        fs::remove_all(d);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_sdconv_plain_copy)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(source_dir());
    return 0;
}

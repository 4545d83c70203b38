// QVflow on a generated library of about 10,000 and about 100,000 lines:
// one run of the program writing the listing with action diagrams, the
// variables list of every function and the cross-reference into one file.
// Items are source lines, so the cost per line at both sizes compares
// directly.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int lines_per_function = 22;

// A library of functions with loops, branches, a case selection, calls of
// other functions and of built-ins, declared and undeclared variables.
std::string library(int functions) {
    std::string s = "<<Title Generated library>>\r\n<<qvcode>>\r\n";
    for (int i = 0; i < functions; ++i) {
        const std::string n = std::to_string(i);
        const std::string callee = std::to_string((i * 7 + 1) % functions);
        const std::string next = std::to_string((i + 1) % functions);
        s += "Function F" + n + "\r\nParameters p1, p2\r\nPrivate a" + n + ", b\r\n";
        s += "For j = 1 TO p1\r\n   If a" + n + " > j\r\n";
        s += "      b = F" + callee + "(j) + SUBSTR(p2, 1, 3)\r\n      Loop\r\n   Else\r\n";
        s += "      Do F" + next + "\r\n   Endif\r\n   total = total + j\r\nNext\r\n";
        s += "While b > 0\r\n   b = b - 1\r\nEnddo\r\nDo Case\r\nCase b = 1\r\n";
        s += "   c = LEN(p2)\r\nOtherwise\r\n   c = 0\r\nEndcase\r\nReturn c\r\n";
    }
    s += "<<endqvcode>>\r\n";
    return s;
}

void BM_qvflow_library(benchmark::State& state) {
    const int functions = static_cast<int>(state.range(0)) / lines_per_function;
    fs::path dir = fs::temp_directory_path() / ("qvflow-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "GEN.TLB", std::ios::binary) << library(functions);
    const std::string cmd = "cd '" + dir.string() + "' && PC_HEADLESS=1 '" QVFLOW_BIN
                            "' GEN.TLB /OGEN.LST -C </dev/null >/dev/null";
    for (auto _ : state) {
        int st = std::system(cmd.c_str());
        if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) state.SkipWithError("QVflow failed");
    }
    state.counters["output_bytes"] = static_cast<double>(fs::file_size(dir / "GEN.LST"));
    state.SetItemsProcessed(state.iterations() * functions * lines_per_function);
    fs::remove_all(dir);
}
BENCHMARK(BM_qvflow_library)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

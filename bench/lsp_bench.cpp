// qv-language-server over a generated workspace folder of 100 files of
// 1,000 lines each (50 templates and 50 libraries: functions with loops,
// branches, case selections and calls across the libraries, templates
// whose code calls them; each file with one structure error, so that
// each has a diagnostic to publish), against the floor of the same
// analysis: QVflow's batch run `QVflow -C` of all 100 files, a child
// process as the other QVflow benchmarks run it (batch_s).  In one run:
//
// - ServerStart: the server as an editor starts it (a child process on
//   pipes), from the first byte of initialize, with the folder as its
//   workspace and no file opened, to the diagnostics of all 100 files;
//   the batch run in the same iteration.  Counters: the answer to
//   initialize (init_s), the first diagnostics (first_s), batch_s, the
//   ratio to it, the cost per line, and the server's and the batch run's
//   peak memory.
// - Memory: the peak and current resident memory of this process before
//   and after 10,000 keystrokes as below (the counters, and the ratio of
//   the peaks); the time shown is the mean time of one.
// - Keystroke: one character typed into an open 1,000-line library
//   (typed, then taken back, by turns), from the didChange handed to the
//   server (in this process) to its diagnostics; batch_s (the median of
//   five runs) and the ratio to it.
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/bench_run.h"
#include "lsp/check.h"
#include "lsp/framing.h"
#include "lsp/server.h"

namespace {

using json = nlohmann::json;
using clock_type = std::chrono::steady_clock;

constexpr int file_lines = 1000;
constexpr int libraries = 50, templates = 50;
constexpr int functions_per_library = 45;
constexpr double workspace_lines = double(file_lines) * (libraries + templates);
constexpr int blocks_per_template = 45;
// Where the keystroke goes: LIB00.TLB's line of "   total = total + j"
// in its function 20, after "total" (0-based line and column).
constexpr int typed_line = 2 + 1 + 20 * 22 + 10, typed_column = 8;

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string fn(int lib, int i) { return "L" + two(lib) + "F" + std::to_string(i); }

// Pads the lines to a file of file_lines lines (comments before the last
// line) and writes them with CR LF ends.
void write_dos(const bench::fs::path& file, std::vector<std::string> lines) {
    const std::string last = lines.back();
    lines.pop_back();
    while (int(lines.size()) < file_lines - 1) lines.push_back("* generated padding");
    lines.push_back(last);
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    std::ofstream(file, std::ios::binary) << s;
}

void write_library(const bench::fs::path& file, int lib) {
    std::vector<std::string> l{"<<Title Generated library " + two(lib) + ">>", "<<qvcode>>"};
    for (int i = 0; i < functions_per_library; ++i) {
        const std::string n = std::to_string(i);
        const std::string callee = fn((lib + 1) % libraries, (i * 7 + 1) % functions_per_library);
        const std::string next = fn(lib, (i + 1) % functions_per_library);
        for (const std::string& s :
             {"Function " + fn(lib, i), std::string("Parameters p1, p2"), "Private a" + n + ", b",
              std::string("For j = 1 TO p1"), "   If a" + n + " > j",
              "      b = " + callee + "(j) + SUBSTR(p2, 1, 3)", std::string("      Loop"), std::string("   Else"),
              "      Do " + next, std::string("   Endif"), std::string("   total = total + j"), std::string("Next"),
              std::string("While b > 0"), std::string("   b = b - 1"), std::string("Enddo"), std::string("Do Case"),
              std::string("Case b = 1"), std::string("   c = LEN(p2)"), std::string("Otherwise"),
              std::string("   c = 0"), std::string("Endcase"), std::string("Return c")})
            l.push_back(s);
        if (i == 0) l.push_back("Else");  // the structure error, after the function's Return
    }
    l.push_back("<<endqvcode>>");
    write_dos(file, l);
}

void write_template(const bench::fs::path& file, int tem) {
    std::vector<std::string> l{"<<Title Generated template " + two(tem) + ">>"};
    for (int b = 0; b < blocks_per_template; ++b) {
        const std::string n = std::to_string(b);
        for (const std::string& s :
             {"* Block " + n + " of the screen: {NUMBER_OF_BOXES()} boxes", std::string("<<qvcode>>"),
              "Private cnt" + n + ", total", "cnt" + n + " = 0", std::string("For i = 1 TO NUMBER_OF_FIELDS()"),
              std::string("   fld = GRAB_FIELD(i)"), std::string("   If fld.type = \"N\""),
              "      total = total + " + fn(tem, b % functions_per_library) + "(fld.width, \"x\")",
              std::string("   Else"), "      cnt" + n + " = cnt" + n + " + 1", std::string("   Endif"),
              std::string("Next"), "Do " + fn((tem + 1) % libraries, (b * 3) % functions_per_library),
              "While cnt" + n + " > 0", "   cnt" + n + " = cnt" + n + " - 1", std::string("Enddo"),
              std::string("<<endqvcode>>"), "PROCEDURE Block" + n,
              "   * {cnt" + n + "} character fields, {total} bytes", std::string("<<If total > 0>>"),
              std::string("   DO Totals WITH {total}"), std::string("<<Endif>>")})
            l.push_back(s);
        if (b == 0) l.push_back("<<Else>>");  // the structure error: an Else after the Endif
    }
    l.push_back("* end of the generated template");
    write_dos(file, l);
}

std::vector<std::string> file_names() {
    std::vector<std::string> names;
    for (int i = 0; i < templates; ++i) names.push_back("TEM" + two(i) + ".TEM");
    for (int i = 0; i < libraries; ++i) names.push_back("LIB" + two(i) + ".TLB");
    return names;
}

const bench::fs::path& workspace() {
    static bench::Data data("lsp-bench");
    return data.of(1, [](const bench::fs::path& d) {
        for (int i = 0; i < templates; ++i) write_template(d / ("TEM" + two(i) + ".TEM"), i);
        for (int i = 0; i < libraries; ++i) write_library(d / ("LIB" + two(i) + ".TLB"), i);
    });
}

std::string uri_of(const bench::fs::path& p) { return "file://" + p.string(); }

json initialize_params(const bench::fs::path& dir) {
    return {{"processId", nullptr},
            {"rootUri", uri_of(dir)},
            {"workspaceFolders", json::array({{{"uri", uri_of(dir)}, {"name", "bench"}}})},
            {"capabilities", json::object()}};
}

std::string message(int id, const char* method, const json& params) {
    json m = {{"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
    if (id > 0) m["id"] = id;
    return m.dump();
}

std::string notification(const char* method, const json& params) { return message(0, method, params); }

// The batch run: QVflow -C of every file of the folder.
bench::Result batch(const bench::fs::path& dir) {
    std::vector<std::string> argv{QVFLOW_BIN};
    for (const auto& n : file_names()) argv.push_back(n);
    argv.push_back("-C");
    return bench::run(argv, dir);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The batch run's median time over five runs, measured once.
double batch_seconds() {
    static const double s = [] {
        std::vector<double> t;
        for (int i = 0; i < 5; ++i) t.push_back(batch(workspace()).seconds);
        return median(t);
    }();
    return s;
}

// The server as a child process on pipes.
class Child {
public:
    explicit Child(const bench::fs::path& dir) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            ::execl(LSP_BIN, LSP_BIN, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    ~Child() {
        if (to_ >= 0) ::close(to_);
        if (from_ >= 0) ::close(from_);
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool send(const std::string& body) {
        const std::string bytes = lsp::frame(body);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(to_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) return false;
            done += std::size_t(n);
        }
        return true;
    }
    // The next message's body, or none when none came before the deadline
    // or the server ended.
    std::optional<std::string> receive(clock_type::time_point deadline) {
        for (;;) {
            if (auto m = take()) return m;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{from_, POLLIN, 0};
            if (::poll(&p, 1, int(left.count())) <= 0) continue;
            char buf[1 << 16];
            const ssize_t n = ::read(from_, buf, sizeof buf);
            if (n <= 0) return std::nullopt;
            buf_.append(buf, std::size_t(n));
        }
    }
    // Closes the input and waits for the end: the child's peak memory.
    long finish() {
        ::close(to_);
        to_ = -1;
        int st = 0;
        rusage ru{};
        if (::wait4(pid_, &st, 0, &ru) != pid_) return 0;
        reaped_ = true;
        return ru.ru_maxrss;
    }
    bool started() const { return pid_ > 0 && to_ >= 0; }

private:
    std::optional<std::string> take() {
        const std::size_t end = buf_.find("\r\n\r\n");
        if (end == std::string::npos) return std::nullopt;
        const std::size_t at = buf_.find("Content-Length:");
        if (at == std::string::npos || at > end) return std::nullopt;
        const std::size_t length = std::stoul(buf_.substr(at + 15, end - at - 15));
        if (buf_.size() < end + 4 + length) return std::nullopt;
        std::string body = buf_.substr(end + 4, length);
        buf_.erase(0, end + 4 + length);
        return body;
    }
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    bool reaped_ = false;
    std::string buf_;
};

void ServerStart(benchmark::State& state) {
    const bench::fs::path& dir = workspace();
    std::set<std::string> all;
    for (const auto& n : file_names()) all.insert(uri_of(dir / n));
    double init = 0, first = 0, floor = 0, program = 0;
    long peak = 0, batch_peak = 0;
    for (auto _ : state) {
        const bench::Result f = batch(dir);
        Child server(dir);
        const auto t0 = clock_type::now();
        const auto deadline = t0 + std::chrono::seconds(60);
        if (!server.started() || !server.send(message(1, "initialize", initialize_params(dir)))) {
            bench::fail(state, "the server did not start");
            break;
        }
        std::set<std::string> published;
        bool answered = false, sent_initialized = false;
        double t_init = 0, t_first = -1;
        while (published.size() < all.size()) {
            const auto m = server.receive(deadline);
            if (!m) break;
            const json j = json::parse(*m, nullptr, false);
            if (!answered && j.contains("id") && j["id"] == 1 && j.contains("result")) {
                answered = true;
                t_init = std::chrono::duration<double>(clock_type::now() - t0).count();
                sent_initialized = server.send(notification("initialized", json::object()));
            } else if (j.value("method", "") == "textDocument/publishDiagnostics") {
                if (t_first < 0) t_first = std::chrono::duration<double>(clock_type::now() - t0).count();
                const std::string uri = j["params"].value("uri", "");
                if (all.count(uri)) published.insert(uri);
            }
        }
        const double t = std::chrono::duration<double>(clock_type::now() - t0).count();
        if (!answered || !sent_initialized || published.size() < all.size()) {
            bench::fail(state, "the server published the diagnostics of " + std::to_string(published.size()) +
                                   " of the " + std::to_string(all.size()) + " files (initialize " +
                                   (answered ? "answered" : "not answered") + ")");
            break;
        }
        server.send(message(2, "shutdown", nullptr));
        server.send(notification("exit", nullptr));
        peak = std::max(peak, server.finish());
        batch_peak = std::max(batch_peak, f.peak_kib);
        state.SetIterationTime(t);
        init += t_init;
        first += t_first;
        floor += f.seconds;
        program += t;
    }
    const double n = double(state.iterations());
    if (n == 0 || floor <= 0) return;
    state.counters["init_s"] = init / n;
    state.counters["first_s"] = first / n;
    state.counters["batch_s"] = floor / n;
    state.counters["ratio"] = program / floor;
    state.counters["ns_per_line"] = program / n / workspace_lines * 1e9;
    state.counters["peak_mem"] = bench::memory_counter(peak);
    state.counters["batch_peak_mem"] = bench::memory_counter(batch_peak);
}

// The server in this process over the workspace, with LIB00.TLB open,
// and the two changes typed into it by turns.
struct InProcess {
    // The PC layer started first, as the server's main starts it.
    bool pc = (lsp::start_pc_layer(), true);
    lsp::Server server;
    std::string uri;
    std::string typed, taken_back;
    explicit InProcess(const bench::fs::path& dir) {
        const bench::fs::path file = dir / "LIB00.TLB";
        uri = uri_of(file);
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        server.handle(message(1, "initialize", initialize_params(dir)));
        server.handle(notification("initialized", json::object()));
        server.handle(notification(
            "textDocument/didOpen",
            {{"textDocument", {{"uri", uri}, {"languageId", "qv"}, {"version", 1}, {"text", text}}}}));
        const json at = {{"line", typed_line}, {"character", typed_column}};
        const json after = {{"line", typed_line}, {"character", typed_column + 1}};
        typed = notification("textDocument/didChange",
                             {{"textDocument", {{"uri", uri}, {"version", 2}}},
                              {"contentChanges", json::array({{{"range", {{"start", at}, {"end", at}}}, {"text", "x"}}})}});
        taken_back =
            notification("textDocument/didChange",
                         {{"textDocument", {{"uri", uri}, {"version", 3}}},
                          {"contentChanges", json::array({{{"range", {{"start", at}, {"end", after}}}, {"text", ""}}})}});
    }
    // One change, the n-th: its time to the file's diagnostics, or a
    // negative time when none were published.
    double change(long n) {
        const auto t0 = clock_type::now();
        const std::vector<std::string> out = server.handle(n % 2 == 0 ? typed : taken_back);
        const double t = std::chrono::duration<double>(clock_type::now() - t0).count();
        for (const std::string& m : out)
            if (m.find("\"textDocument/publishDiagnostics\"") != std::string::npos &&
                m.find("\"" + uri + "\"") != std::string::npos)
                return t;
        return -1;
    }
};

void Keystroke(benchmark::State& state) {
    InProcess s(workspace());
    const double floor = batch_seconds();
    double total = 0;
    long n = 0;
    for (auto _ : state) {
        const double t = s.change(n++);
        if (t < 0) {
            bench::fail(state, "no diagnostics for the file changed");
            break;
        }
        state.SetIterationTime(t);
        total += t;
    }
    if (n == 0 || floor <= 0) return;
    state.counters["batch_s"] = floor;
    state.counters["ratio"] = total / double(n) / floor;
}

long peak_kib() {
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

long resident_kib() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

void Memory(benchmark::State& state) {
    const long changes = state.range(0);
    for (auto _ : state) {
        InProcess s(workspace());
        const long peak0 = peak_kib(), rss0 = resident_kib();
        double total = 0;
        for (long i = 0; i < changes; ++i) {
            const double t = s.change(i);
            if (t < 0) {
                bench::fail(state, "no diagnostics for change " + std::to_string(i));
                return;
            }
            total += t;
        }
        state.SetIterationTime(total / double(changes));
        const long peak1 = peak_kib();
        state.counters["peak_before_mem"] = bench::memory_counter(peak0);
        state.counters["peak_after_mem"] = bench::memory_counter(peak1);
        state.counters["rss_before_mem"] = bench::memory_counter(rss0);
        state.counters["rss_after_mem"] = bench::memory_counter(resident_kib());
        state.counters["ratio"] = double(peak1) / double(std::max(1L, peak0));
    }
}

}  // namespace

BENCHMARK(ServerStart)->ArgName("files")->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
// Before the keystrokes, so that its peak before the changes is its own.
BENCHMARK(Memory)->ArgName("changes")->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Keystroke)->ArgName("files")->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::main(argc, argv); }

#include "analyser/outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string_view>

#include "analyser/analysis/run_state.h"
#include "analyser/help.h"
#include "analyser/analysis/state.h"
#include "analyser/callgraph.h"
#include "analyser/html_report.h"
#include "pc/cli.h"
#include "pc/dos.h"
#include "pc/dos_names.h"
#include "pc/host_files.h"

namespace qv {

OutputFiles output_files;

namespace {

namespace fs = std::filesystem;

// A word of two signs and option letters only (--L, --LNV, --M1) is a
// DOS option word, as it always was: the letters switched off.  Any other
// character (--output=X.LST, --verbose) makes it a long option.
bool dos_word(std::string_view w) {
    if (w.size() < 3 || w.substr(0, 2) != "--") return false;
    for (const char c : w.substr(2))
        if (std::string_view("LNVXASCITBOEM0123456789+/-").find(pc::ascii_upper(c)) == std::string_view::npos)
            return false;
    return true;
}

constexpr pc::LongOption long_options[] = {
    {"gnu"}, {"utf8"}, {"quiet"}, {"dot", true}, {"html", true},
};
constexpr pc::CommandLineRules rules{
    .fallback_name = "QVflow", .help = &cli_help, .options = long_options, .own_word = dos_word,
    .option_signs = "-+"};

// What is wrong with the long options of a line the parser took, or empty.
std::string options_error(const pc::CommandLine& line) {
    if (!line.error.empty()) return line.error;
    for (const pc::GivenOption& o : line.options)
        if ((o.name == "dot" || o.name == "html") && o.value.empty())
            return "option '--" + o.name + "' needs a file name";
    return {};
}

// Whether two host paths of outputs lead to one file: the same file when
// both exist (whatever links lead there), else the same name in the same
// directory.  Only outputs of the run are compared so (the graph and the page,
// or one of them and the listing or a reindented copy): what the run
// reads is kept safe by the PC layer.
bool same_target(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    struct stat st;
    if (::stat(a.c_str(), &st) == 0 || ::stat(b.c_str(), &st) == 0) return pc::same_file(a, b);
    const fs::path pa(a), pb(b);
    if (pa.filename() != pb.filename()) return false;
    return pc::same_file(pa.parent_path().empty() ? "." : pa.parent_path().string(),
                         pb.parent_path().empty() ? "." : pb.parent_path().string());
}

// The host paths of the other files the run writes: the option-O file or
// the reindented copies.
std::vector<std::pair<std::string, std::string>> run_outputs() {
    std::vector<std::pair<std::string, std::string>> v;
    if (reindent)
        for (const auto& f : file_list) {
            const std::string copy = cut_ext(f) + reindent_ext;
            v.emplace_back(copy, pc::host_path(copy.c_str()));
        }
    if (out_on && !reindent && !out_name.empty()) v.emplace_back(out_name, pc::host_path(out_name.c_str()));
    return v;
}

bool refuse(const std::string& what) {
    err_line("QVflow: " + what);
    run_state.failed = true;
    return false;
}

bool check_target(const std::string& opt, const std::string& file) {
    if (file.empty()) return true;
    for (const auto& [name, host] : run_outputs())
        if (same_target(file, host))
            return refuse(opt + "=" + file + " would write over " + name + ", which this run writes: refused");
    // A file already there is asked of the PC layer now, before anything
    // is written: an input of the run (by any name or link) is refused
    // then, not after the listing has been made.  Opened for appending,
    // it is left as it is.  A name not there yet, or a device, is left to
    // the creation at the end.
    struct stat st {};
    const bool there = ::lstat(file.c_str(), &st) == 0;
    if (!there || (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))) return true;
    std::string why;
    const int fd = pc::open_output(file, true, why);
    if (fd < 0) return refuse(opt + "=" + file + " refused: " + why);
    pc::close_output(fd);
    return true;
}

// Creates the file through the PC layer and has produce write it through
// the function it is given; the first failed write is kept and reported.
bool write_file(const std::string& opt, const std::string& path,
                const std::function<void(const std::function<void(std::string_view)>&)>& produce) {
    std::string why;
    const int fd = pc::open_output(path, false, why);
    if (fd < 0) return refuse("cannot create " + path + " (" + opt + "): " + why);
    int e = 0;
    produce([&](std::string_view bytes) {
        while (e == 0 && !bytes.empty()) {
            const ssize_t n = ::write(fd, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                e = n < 0 ? errno : EIO;
                break;
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    });
    if (pc::close_output(fd) != 0 && e == 0) e = errno;
    if (e != 0) return refuse("cannot write " + path + " (" + opt + "): " + std::strerror(e));
    return true;
}

}  // namespace

pc::CommandLine read_command_line(int argc, const char* const* argv) {
    pc::CommandLine line = pc::read_command_line(argc, argv, rules);
    if (const std::string why = options_error(line); !why.empty())
        pc::refuse_command_line(pc::program_name(argv[0], "QVflow"), cli_help, why);
    return line;
}

bool take_long_options(std::vector<std::string>& args) {
    output_files = OutputFiles{};
    std::vector<const char*> argv{"QVflow"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    const pc::CommandLine line = pc::parse_command_line(static_cast<int>(argv.size()), argv.data(), rules);
    if (const std::string why = options_error(line); !why.empty()) {
        std::string text = "QVflow: " + why + "\n" + pc::usage_lines("QVflow", cli_help);
        text.pop_back();
        err_line(text);
        run_state.failed = true;
        return false;
    }
    for (const pc::GivenOption& o : line.options) {
        if (o.name == "gnu") run_state.gnu = true;
        if (o.name == "utf8") run_state.utf8 = true;
        if (o.name == "dot" || o.name == "html") {
            (o.name == "dot" ? output_files.dot_file : output_files.html_file) = o.value;
            run_state.keep = true;
            if (o.name == "html") run_state.page = true;
        }
    }
    args = line.words;
    if (!output_files.dot_file.empty()) run_state.wanted.push_back("--dot=" + output_files.dot_file);
    if (!output_files.html_file.empty()) run_state.wanted.push_back("--html=" + output_files.html_file);
    return true;
}

bool check_output_files() {
    if (run_state.utf8 && pass2)
        return refuse("--utf8 refused: the pass-2 library is for the product and stays in code page 437");
    if (run_state.utf8 && reindent)
        return refuse("--utf8 refused: reindented copies are templates for the product and stay in code page 437");
    if (same_target(output_files.dot_file, output_files.html_file))
        return refuse("--dot and --html name the same file: refused");
    return check_target("--dot", output_files.dot_file) && check_target("--html", output_files.html_file);
}

void write_output_files(const Analysis& a) {
    if (!output_files.any()) return;
    // LOAD_TEM may have added inputs while the run went on.
    if (!check_output_files()) return;
    CallGraph g = build_call_graph(a);
    using Emit = std::function<void(std::string_view)>;
    if (!output_files.dot_file.empty())
        write_file("--dot", output_files.dot_file, [&](const Emit& emit) { emit(dot_text(a, g, false)); });
    if (!output_files.html_file.empty())
        write_file("--html", output_files.html_file, [&](const Emit& emit) { html_report(a, g, !output_files.dot_file.empty(), emit); });
}

}  // namespace qv

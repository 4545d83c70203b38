/*
 * Pulls the double-dash options out of the argument list, checks the files they name against the
 * files of the run, and writes the graph and the page from one call graph. The requested names
 * travel in new_out and the switches in outline, so the options must be taken before the check and
 * the writing, which both read them. A refusal queues a message, sets outline.failed and comes
 * back as false, so the failure outlives a caller that ignores the result.
 */
#include "analyser/new_outputs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string_view>

#include "analyser/analysis/outline.h"
#include "analyser/analysis/state.h"
#include "analyser/callgraph.h"
#include "analyser/html_report.h"
#include "pc/dos.h"
#include "pc/dos_names.h"

namespace qv {

NewOutputs new_out;

namespace {

namespace fs = std::filesystem;

constexpr std::string_view usage =
    "usage: QVflow [--gnu] [--utf8] [--dot=FILE] [--html=FILE] FILE... [/OPTIONS]";

// The letters and signs that may follow "--" in a DOS option word that
// works without the long options (the first letter decides whether the
// word is refused as a strange option).
bool dos_word(std::string_view w) {
    if (w.size() < 3) return w.size() == 2;  // "--" alone: two signs, nothing else
    const char c = pc::ascii_upper(w[2]);
    // G, U, D and H are not in the set, so --gnu, --utf8, --dot and --html go on to the option
    // parser, while --L stays a DOS word. A new long option beginning with a letter of the set
    // would never reach the parser.
    return std::string_view("LNVXASCITBOEM+/-").find(c) != std::string_view::npos;
}

// The target may not exist yet: weakly_canonical resolves the part of the path that does and
// normalises the rest. If that fails, the fallback works on the text alone and leaves symbolic
// links unresolved.
fs::path canonical_of(const std::string& host) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(host, ec), ec);
    return ec ? fs::absolute(host).lexically_normal() : p;
}

bool same_file(const fs::path& a, const std::string& host) {
    if (host.empty()) return false;
    std::error_code ec;
    fs::path b = canonical_of(host);
    if (a == b) return true;
    // Catches two names of one existing file, such as hard links, whose paths differ. An error, as
    // when a file does not exist, counts as different.
    return fs::equivalent(a, b, ec);
}

// The host paths the new outputs must never write over: the inputs, the
// option-O file and the reindented copies.
std::vector<std::string> protected_paths() {
    // Built anew from file_list at each call, so a later check also covers inputs added since.
    std::vector<std::string> v;
    for (const auto& f : file_list) {
        v.push_back(pc::host_path(f.c_str()));
        if (reindent) v.push_back(pc::host_path((cut_ext(f) + reindent_ext).c_str()));
    }
    if (out_on && !reindent && !out_name.empty()) v.push_back(pc::host_path(out_name.c_str()));
    return v;
}

bool refuse(const std::string& what) {
    err_line("QVflow: " + what);
    outline.failed = true;
    return false;
}

bool check_target(const std::string& opt, const std::string& file) {
    if (file.empty()) return true;
    fs::path t = canonical_of(file);
    for (const auto& p : protected_paths())
        if (same_file(t, p))
            return refuse(opt + "=" + file + " would write over " + p + ": refused");
    return true;
}

// Creates the file and has produce write it through the function it is
// given; the first failed write is kept and reported.
bool write_file(const std::string& opt, const std::string& path,
                const std::function<void(const std::function<void(std::string_view)>&)>& produce) {
    // Opening with "wb" empties an existing file at once, so the target must have been checked
    // before this point.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return refuse("cannot create " + path + " (" + opt + "): " + std::strerror(errno));
    bool ok = true;
    int e = 0;
    produce([&](std::string_view bytes) {
        // The producer cannot be told to stop, so after a failure further parts are dropped. errno
        // is copied at once, before another call can change it.
        if (ok && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            ok = false;
            e = errno;
        }
    });
    // Closing flushes the buffer, so a full disk may show only here. The file is closed in either
    // case, and an earlier write error keeps its own errno.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (!ok) return refuse("cannot write " + path + " (" + opt + "): " + std::strerror(e));
    return true;
}

}  // namespace

bool take_long_options(std::vector<std::string>& args) {
    new_out = NewOutputs{};
    std::vector<std::string> rest;
    for (const std::string& a : args) {
        if (a.rfind("--", 0) != 0 || a == "--help" || a == "--version" || dos_word(a)) {
            rest.push_back(a);
            continue;
        }
        std::string name = a.substr(2), value;
        // Splits at the first equals sign: --dot=a=b gives the name dot and the value a=b.
        std::size_t eq = name.find('=');
        bool has_value = eq != std::string::npos;
        if (has_value) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        if (name == "gnu" && !has_value) {
            outline.gnu = true;
        } else if (name == "utf8" && !has_value) {
            outline.utf8 = true;
        } else if ((name == "dot" || name == "html") && has_value && !value.empty()) {
            (name == "dot" ? new_out.dot_file : new_out.html_file) = value;
            outline.keep = true;
            if (name == "html") outline.page = true;
        } else {
            err_line(usage);
            outline.failed = true;
            return false;
        }
    }
    // Reached only when every word was accepted; after a usage error the caller's args are
    // unchanged.
    args = std::move(rest);
    return true;
}

bool check_new_outputs() {
    if (outline.utf8 && pass2)
        return refuse("--utf8 refused: the pass-2 library is for the product and stays in code page 437");
    if (outline.utf8 && reindent)
        return refuse("--utf8 refused: reindented copies are templates for the product and stay in code page 437");
    if (!new_out.dot_file.empty() && !new_out.html_file.empty() &&
        canonical_of(new_out.dot_file) == canonical_of(new_out.html_file))
        return refuse("--dot and --html name the same file: refused");
    return check_target("--dot", new_out.dot_file) && check_target("--html", new_out.html_file);
}

void write_new_outputs() {
    if (new_out.dot_file.empty() && new_out.html_file.empty()) return;
    // LOAD_TEM may have added inputs while the run went on.
    if (!check_new_outputs()) return;
    CallGraph g = build_call_graph();
    using Emit = std::function<void(std::string_view)>;
    // A failed graph file does not keep the page from being written.
    if (!new_out.dot_file.empty())
        write_file("--dot", new_out.dot_file, [&](const Emit& emit) { emit(dot_text(g, false)); });
    if (!new_out.html_file.empty())
        write_file("--html", new_out.html_file, [&](const Emit& emit) { html_report(g, emit); });
}

}  // namespace qv

/*
 * Collects what a run reports beyond the DOS listing and turns it into standard error text and an
 * exit status. The hooks append to one global outline, each returning at once unless an option
 * that needs its data is on; what is not passed in comes from the scanner's current state and
 * cur_func, so they must run while those still describe the item. Error lines are only queued
 * until flush_err. At the exit, note_unwritten_outputs has to precede run_status, which reads the
 * failed flag it sets, and flush_err comes last.
 */
#include "analyser/analysis/outline.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "analyser/analysis/names.h"
#include "analyser/analysis/scanner.h"
#include "analyser/analysis/state.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/host_files.h"

namespace qv {

Outline outline;

// Clears the option flags and queued error text too, so options have to be set after it.
void reset_outline() { outline = Outline{}; }

namespace {

// Callers check first that scan.cur_file is not negative, since the cast would make -1 a huge
// index. The reference holds only until the vector next grows.
FileKept& kept_file() {
    auto f = static_cast<std::size_t>(scan.cur_file);
    if (outline.files.size() <= f) outline.files.resize(f + 1);
    return outline.files[f];
}

}  // namespace

void keep_msg(std::string_view text, int line) {
    if ((!outline.gnu && !outline.page) || scan.cur_file < 0) return;
    Diag d{scan.cur_file, line, std::string(text)};
    if (outline.gnu) {
        std::string l = user_path(file_list[static_cast<std::size_t>(d.file)]);
        l += ':';
        l += std::to_string(line);
        l += ": ";
        l += pc::cp437_to_utf8(text);
        err_line(l);
        // A function defined twice: where the first definition is, as
        // compilers point at a previous one.
        if (text.starts_with("Doubly-defined function:"))
            for (const DefSite& def : outline.defs)
                if (def.name == cur_func && !def.tem_own) {
                    err_line(user_path(file_list[static_cast<std::size_t>(def.file)]) + ":" +
                             std::to_string(def.line) + ": note: first defined here");
                    break;
                }
    }
    // Kept with --gnu alone as well, because status_of gives 1 when this list is not empty.
    outline.diags.push_back(std::move(d));
}

void keep_def(int name, int file, int line, bool tem_own) {
    // With --gnu alone the definitions are still needed: keep_msg searches them, oldest first, for
    // the "first defined here" note.
    if (!outline.keep && !outline.gnu) return;
    outline.defs.push_back({name, file, line, tem_own});
}

void keep_line(std::string_view margin, std::string_view text) {
    if (!outline.page || scan.cur_file < 0) return;
    // A line longer than the line buffer goes on as the next line with the
    // next number, so the numbers and the kept lines stay in step.
    auto n = static_cast<std::size_t>(scan.src_line);
    if (n == 0) return;
    FileKept& f = kept_file();
    // Skipped line numbers get empty entries, so index n - 1 stays source line n.
    if (f.lines.size() < n) f.lines.resize(n);
    f.lines[n - 1] = {std::string(margin), std::string(text)};
}

void keep_ref(int id, int kind) {
    if (!outline.page || scan.cur_file < 0) return;
    if (kind != kind_call && kind != kind_tem_load) return;
    kept_file().refs.push_back({scan.src_line, id, kind});
}

void keep_vars(const std::vector<std::string>& priv, const std::vector<std::string>& undecl) {
    if (!outline.page || scan.cur_file < 0) return;
    VarSection s;
    s.file = scan.cur_file;
    s.line = scan.src_line;
    s.owner = cur_func == no_name ? scan.cur_path : name_text(cur_func);
    s.priv = priv;
    s.undecl = undecl;
    std::sort(s.priv.begin(), s.priv.end());
    std::sort(s.undecl.begin(), s.undecl.end());
    outline.sections.push_back(std::move(s));
}

std::string user_path(const std::string& dos_path) {
    namespace fs = std::filesystem;
    std::string host = pc::host_path(dos_path.c_str());
    if (host.empty()) return dos_path;
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) return host;
    fs::path abs = fs::absolute(host, ec).lexically_normal();
    if (ec) return host;
    fs::path rel = abs.lexically_relative(cwd);
    // From /home/u/src, /home/u/src/lib/a becomes lib/a, while /home/u/b would be ../b and is
    // given as the absolute path instead.
    if (rel.empty() || *rel.begin() == "..") return abs.string();
    return rel.string();
}

void keep_cannot_open(const std::string& dos_path) {
    if (!outline.gnu) return;
    std::string host = pc::host_path(dos_path.c_str());
    std::string reason = std::strerror(ENOENT);
    if (!host.empty()) {
        // Opened again through the PC layer only to learn why DOS could
        // not: a FIFO or a device answers at once, without blocking.
        std::string why;
        int fd = pc::open_input(host, why);
        if (fd >= 0) {
            ::close(fd);
            // Opening worked here although DOS refused the file, so there is no system reason to
            // quote.
            reason = "not a readable file";
        } else {
            reason = why;
        }
    }
    err_line(user_path(dos_path) + ": cannot open: " + reason);
    outline.explained = true;
}

void note_why(std::string_view message) {
    // The first message wins; later ones are usually consequences.
    if (outline.why.empty()) outline.why = message;
}

namespace {

// The order decides: a failed output gives 2 even without --gnu. With --gnu, a complete run with
// three messages gives 1, but 2 if a named file was also unopened.
int status_of(int dos_status) {
    if (outline.failed) return 2;
    if (!outline.gnu) return dos_status;
    if (!outline.complete || outline.unopened) return 2;
    return outline.diags.empty() ? 0 : 1;
}

}  // namespace

int run_status(int dos_status) {
    const int status = status_of(dos_status);
    // Structure messages explain a status of 1 with --gnu; a refusal, a
    // file that cannot be opened or the run's own message any other.
    const bool messages = status == 1 && outline.gnu && outline.complete && !outline.unopened;
    if (status != 0 && !messages && !outline.failed && !outline.explained) {
        std::string why = outline.why;
        if (why.empty())
            why = dos_status == 1 ? "an output file could not be created or written in full"
                                  : "the run ended before the analysis did";
        err_line("QVflow: " + pc::cp437_to_utf8(why));
        // Keeps a second call from queuing another explanation.
        outline.explained = true;
    }
    return status;
}

void note_unwritten_outputs() {
    if (outline.complete || outline.failed || outline.wanted.empty()) return;
    for (const std::string& w : outline.wanted)
        err_line("QVflow: " + w + " is not written: the run ended before the analysis did");
    // Forces status 2, and keeps run_status from adding its general line to those just queued.
    outline.failed = true;
}

void err_line(std::string_view text) {
    outline.err += text;
    outline.err += '\n';
}

void flush_err() {
    std::size_t done = 0;
    while (done < outline.err.size()) {
        // A write may take only part: if 60 of 100 bytes go out, the next starts at 60. On an
        // error the rest is dropped.
        ssize_t n = ::write(2, outline.err.data() + done, outline.err.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    outline.err.clear();
}

}  // namespace qv

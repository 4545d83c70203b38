/*
 * Gathers flags and messages in one shared state while the run goes on, then turns them into an
 * exit status and queued standard error text. Lines are only appended to a buffer until flush_err
 * writes them. At the exit, note_unwritten_outputs has to come before run_status, since it sets a
 * flag the status depends on, and flush_err last, since both may queue lines.
 */
#include "analyser/analysis/run_state.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/host_files.h"

namespace qv {

RunState run_state;

void reset_run_state() { run_state = RunState{}; }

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
    // A path that climbs out of the current directory is given in full: from /a/b, /a/b/c/x gives
    // c/x, but /a/x would be ../x and stays /a/x.
    if (rel.empty() || *rel.begin() == "..") return abs.string();
    return rel.string();
}

void keep_cannot_open(const std::string& dos_path) {
    if (!run_state.gnu) return;
    std::string host = pc::host_path(dos_path.c_str());
    // Stands as the reason when the DOS path maps to no host path.
    std::string reason = std::strerror(ENOENT);
    if (!host.empty()) {
        // Opened again through the PC layer only to learn why DOS could
        // not: a FIFO or a device answers at once, without blocking.
        std::string why;
        int fd = pc::open_input(host, why);
        if (fd >= 0) {
            ::close(fd);
            reason = "not a readable file";
        } else {
            reason = why;
        }
    }
    err_line(user_path(dos_path) + ": cannot open: " + reason);
    // Keeps run_status from adding a general line after this one.
    run_state.explained = true;
}

void note_why(std::string_view message) {
    // The first message wins; later ones are dropped.
    if (run_state.why.empty()) run_state.why = message;
}

namespace {

int status_of(int dos_status) {
    // Tested first, so a failure gives 2 even without --gnu.
    if (run_state.failed) return 2;
    if (!run_state.gnu) return dos_status;
    if (!run_state.complete || run_state.unopened) return 2;
    return run_state.messages ? 1 : 0;
}

}  // namespace

int run_status(int dos_status) {
    const int status = status_of(dos_status);
    // Structure messages explain a status of 1 with --gnu; a refusal, a
    // file that cannot be opened or the run's own message any other.
    const bool messages = status == 1 && run_state.gnu && run_state.complete && !run_state.unopened;
    if (status != 0 && !messages && !run_state.failed && !run_state.explained) {
        std::string why = run_state.why;
        if (why.empty())
            why = dos_status == 1 ? "an output file could not be created or written in full"
                                  : "the run ended before the analysis did";
        err_line("QVflow: " + pc::cp437_to_utf8(why));
        run_state.explained = true;
    }
    return status;
}

void note_unwritten_outputs() {
    if (run_state.complete || run_state.failed || run_state.wanted.empty()) return;
    for (const std::string& w : run_state.wanted)
        err_line("QVflow: " + w + " is not written: the run ended before the analysis did");
    // Makes run_status return 2 without a further line, and a second call do nothing.
    run_state.failed = true;
}

void err_line(std::string_view text) {
    run_state.err += text;
    run_state.err += '\n';
}

void flush_err() {
    std::size_t done = 0;
    while (done < run_state.err.size()) {
        // A write may take only part of the text, so the loop goes on from there; on an error the
        // rest is dropped.
        ssize_t n = ::write(2, run_state.err.data() + done, run_state.err.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    run_state.err.clear();
}

}  // namespace qv

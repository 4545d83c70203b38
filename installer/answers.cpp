/*
 * Turns the command line and an optional answers file into one run_options, then serves it to the
 * rest of the installer. parse_options collects the options, and read_answers and the --answer
 * path both send their text through add_answer, so the two sources obey the same rules.
 * set_options stores the result, and answer_for looks names up in it. When a run must stop,
 * input_ran_out and refuse log the reason, queue a line with after_screen and leave through quit;
 * write_after_screen later prints what was queued.
 */
#include "installer/answers.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "installer/console.h"
#include "installer/help.h"
#include "installer/log.h"
#include "installer/script.h"
#include "installer/vars.h"
#include "pc/cli.h"
#include "pc/console.h"
#include "pc/host_files.h"
#include "pc/printable.h"

namespace install {

namespace {

// Longest line of an answers file and of an --answer, and largest file:
// far beyond any answer a field can hold, small enough that a wrong file
// (a device, a binary) is refused at once.
constexpr std::size_t max_line = 1024;
constexpr std::size_t max_file = 1u << 20;

run_options opts;
// The question now waiting for a key, as last set by asking; an empty asked_name means a pause.
std::string asked_name, asked_detail;
std::vector<std::string> error_lines;

// Strips only spaces and tabs. The result still points into the caller's bytes, so it must not
// outlive them.
std::string_view trim_view(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string known_names() {
    std::string all;
    for (const auto& v : var_table) {
        all += v.name;
        all += ' ';
    }
    // CREATE is added by hand, matching the special case in answer_name_ok.
    return all + "CREATE";
}

// Checks one NAME=VALUE and adds it; `where` begins every message.
// `seen` remembers where each name was given (`again_at`), for the message
// of a name given twice.
bool add_answer(std::string_view text, const std::string& where, std::string_view again_at,
                std::map<std::string, std::string>& answers, std::map<std::string, std::string>& seen,
                std::string& error) {
    // The limit covers name, '=' and value together; exactly 1024 characters still pass.
    if (text.size() > max_line) {
        error = where + "longer than " + std::to_string(max_line) + " characters";
        return false;
    }
    if (text.find('\0') != std::string_view::npos) {
        error = where + "a NUL byte in the answer";
        return false;
    }
    // The first '=' splits the text, so a value may hold more of them: "QVDIR=C:\A=B" gives the
    // value "C:\A=B".
    std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) {
        error = where + "no '=' (want NAME=VALUE)";
        return false;
    }
    // Only the name is trimmed and put in upper case. The value keeps its blanks: "qvdir = X" is
    // stored as QVDIR with the value " X".
    const std::string name = trimmed_upper(std::string(text.substr(0, eq)));
    const std::string_view value = text.substr(eq + 1);
    if (!answer_name_ok(name)) {
        error = where + "unknown name \"" + std::string(trim_view(text.substr(0, eq))) +
                "\" (the names are " + known_names() + ")";
        return false;
    }
    for (char c : value) {
        // Without the cast, bytes from 80h up would be negative where char is signed and be
        // refused as control characters. A tab in a value is refused too.
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            error = where + "the answer " + name + " holds a control character";
            return false;
        }
    }
    // The test looks in `seen`, not in `answers`, so only a repeat within one source is an error;
    // parse_options and read_answers each start with an empty `seen`.
    if (auto it = seen.find(name); it != seen.end()) {
        error = where + name + " is answered twice (first " + it->second + ")";
        return false;
    }
    seen[name] = std::string(again_at);
    answers[name] = std::string(value);
    return true;
}

// The file is opened as an input of the run: a FIFO or a device is
// refused without waiting for it, and no output of the run may be it.
bool read_whole(const std::string& path, std::string& bytes, std::string& error) {
    std::string why;
    const int fd = pc::open_input(path, why);
    if (fd < 0) {
        error = path + ": cannot read: " + why;
        return false;
    }
    bytes.clear();
    char buf[8192];
    int e = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // errno is saved here because the close below may change it.
        if (n < 0) e = errno;
        if (n <= 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
        // Stops an endless or huge input early: the buffer passes the limit by at most one read of
        // 8192 bytes. A file of exactly 1 MiB is accepted.
        if (bytes.size() > max_file) break;
    }
    ::close(fd);
    if (e != 0) {
        error = path + ": cannot read: " + std::strerror(e);
        return false;
    }
    if (bytes.size() > max_file) {
        error = path + ": larger than 1 MiB; not an answers file";
        return false;
    }
    return true;
}

}  // namespace

bool answer_name_ok(std::string_view upper_name) {
    return upper_name == "CREATE" || find_var(upper_name) != nullptr;
}

// Answers go into the map as they are read, so after a failure it still holds those from the lines
// before the bad one.
bool read_answers(const std::string& path, std::map<std::string, std::string>& answers,
                  std::string& error) {
    std::string bytes;
    if (!read_whole(path, bytes, error)) return false;
    std::map<std::string, std::string> seen;
    // A UTF-8 byte-order mark, which some editors put at a text's start,
    // is no part of the first line.
    std::size_t start = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0, line = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        // A last line without a newline still counts; start then becomes size + 1 and ends the
        // loop.
        if (end == std::string::npos) end = bytes.size();
        std::string_view text(bytes.data() + start, end - start);
        start = end + 1;
        ++line;
        // The CR of a CR LF ending has to go, or add_answer would refuse the value for a control
        // character.
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        std::string_view content = trim_view(text);
        if (content.empty() || content.front() == '#') continue;
        const std::string at = "line " + std::to_string(line);
        // Passes `text`, not the trimmed `content`, so that blanks at the end of a value survive.
        if (!add_answer(text, path + ":" + std::to_string(line) + ": ", at, answers, seen, error))
            return false;
    }
    return true;
}

bool parse_options(int argc, const char* const* argv, run_options& out, std::string& error) {
    out = run_options{};
    const pc::CommandLine line = pc::parse_command_line(argc, argv, cli_rules);
    if (!line.error.empty()) {
        error = line.error;
        return false;
    }
    out.prog = pc::program_name(argc > 0 ? argv[0] : nullptr, "install");
    std::map<std::string, std::string> given;  // --answer, by name
    std::map<std::string, std::string> seen;
    std::string answers_file;
    bool have_file = false, have_log = false;
    for (const pc::GivenOption& o : line.options) {
        const std::string& value = o.value;
        if (o.name == "answer") {
            if (!add_answer(value, "--answer " + value.substr(0, 40) + ": ", "on the command line", given, seen, error))
                return false;
            out.answers_given = true;
        } else if (o.name == "answers") {
            if (have_file) {
                error = "--answers given twice";
                return false;
            }
            have_file = true;
            answers_file = value;
            out.answers_given = true;
        } else if (o.name == "log") {
            if (have_log || value.empty()) {
                error = have_log ? "--log given twice" : "--log needs a file name";
                return false;
            }
            have_log = true;
            out.log_path = value;
        } else if (o.name == "dry-run") {
            out.dry_run = true;
        } else if (o.name == "strict") {
            out.strict = true;
        }
        // Reached for every accepted option but not for plain words, so a command line of words
        // alone keeps the old endings with status 0.
        out.admin = true;
    }
    out.words = line.words;
    // Read only after the loop, so the order of options does not matter: with QVDIR=B in the file,
    // --answer QVDIR=A wins whether it comes before or after --answers.
    if (have_file && !read_answers(answers_file, out.answers, error)) return false;
    // Answers on the command line override the file's.
    for (auto& [name, value] : given) out.answers[name] = value;
    return true;
}

const run_options& options() { return opts; }
void set_options(run_options o) { opts = std::move(o); }

void reset_answers() {
    opts = run_options{};
    asked_name.clear();
    asked_detail.clear();
    error_lines.clear();
}

// An empty answer ("QVDIR=") gives a pointer to an empty string, not nullptr. The pointer leads
// into opts, so do not keep it across set_options or reset_answers.
const std::string* answer_for(std::string_view name) {
    auto it = opts.answers.find(std::string(name));
    return it == opts.answers.end() ? nullptr : &it->second;
}

void asking(std::string name, std::string detail) {
    asked_name = std::move(name);
    asked_detail = std::move(detail);
}

void input_ran_out() {
    // quit does not return, so everything below runs only when options were given.
    if (!opts.admin) quit(0);
    log_event(asked_name.empty() ? std::string("pause: the input ran out")
                                 : "question " + asked_name + ": no answer, the input ran out");
    if (asked_name.empty())
        after_screen(opts.prog + ": no key for the pause at line " + std::to_string(line_no) +
                     " (the input ran out)");
    else
        after_screen(opts.prog + ": no answer for " + asked_name +
                     (asked_detail.empty() ? std::string() : " (" + asked_detail + ")"));
    quit(status::stopped);
}

void refuse(std::string_view name, std::string_view value, std::string_view why) {
    log_event("answer " + std::string(name) + "=" + std::string(value) + " refused: " + std::string(why));
    after_screen(opts.prog + ": the answer " + std::string(name) + "=" + std::string(value) +
                 " is refused: " + std::string(why));
    quit(status::stopped);
}

void after_screen(std::string line) { error_lines.push_back(std::move(line)); }
bool after_screen_said() { return !error_lines.empty(); }

void write_after_screen() {
    for (auto& l : error_lines) {
        // The newline is added after pc::printable, so it is not part of the text that function
        // converts.
        l = pc::printable(l) + '\n';
        pc::host_write(2, l.data(), l.size());
    }
    // Emptying the list keeps a second call from writing the same lines again, and makes
    // after_screen_said false.
    error_lines.clear();
}

int stopped_status() { return opts.admin ? status::stopped : 0; }

}  // namespace install

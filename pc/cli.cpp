/*
 * Answers --help and --version with text on standard output. The entry point compares argv[1] with
 * the two words and returns at once for anything else, leaving the program to run. A help answer
 * joins the program's own usage and exit statuses with the environment section kept here. Either
 * answer is built whole in memory before it is written, so one check of the result covers all of
 * it.
 */
#include "pc/cli.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifndef QV_TOOLS_VERSION
#error "QV_TOOLS_VERSION is set by the build (the project's version)"
#endif

namespace pc {

namespace {

const char env_text[] =
    "Environment:\n"
    "  PC_DRIVES=MAP    maps drive letters onto host directories, e.g.\n"
    "                   \"A=/media/floppy;C=/home/me/qv\"; a mapped drive's root is\n"
    "                   its directory; an unmapped letter is the host's / with\n"
    "                   the starting directory as its current one; C: is the\n"
    "                   default drive\n"
    "  PC_ADAPTER=KIND  the display adapter the program sees: ega (default), cga\n"
    "                   or mono\n"
    "  PC_MEMORY=KIB    the free memory of the PC, in KiB (default 560); up to\n"
    "                   1024 as on a real PC, up to 65536 to hold more at once\n"
    "                   (DOS reports at most 1023 KiB as its largest block)\n"
    "  PC_HEADLESS=1    runs without taking the terminal over, even on one: keys\n"
    "                   come from standard input (an extended key as a 0 byte and\n"
    "                   its scan code) and the screen's text goes to standard\n"
    "                   output; the same happens when standard input or output is\n"
    "                   not a terminal\n";

const char comspec_text[] =
    "  COMSPEC=PROGRAM  the command interpreter of the DOS command, started as\n"
    "                   PROGRAM /c WORD; unset, WORD runs through /bin/sh -c\n";

// The search resumes in text just after each mark, so a prog that itself contains the mark is not
// expanded again. With "{prog} FILE" and "sdconv", the hit at 0 appends the name, at becomes 6,
// and the tail " FILE" follows.
std::string with_name(std::string_view text, std::string_view prog) {
    std::string out;
    constexpr std::string_view mark = "{prog}";
    std::size_t at = 0;
    for (std::size_t hit; (hit = text.find(mark, at)) != std::string_view::npos; at = hit + mark.size()) {
        out.append(text.substr(at, hit - at));
        out.append(prog);
    }
    out.append(text.substr(at));
    return out;
}

// The result points into path, so it is valid only as long as path is. A null path or one ending
// in a slash gives an empty view.
std::string_view base_name(const char* path) {
    std::string_view p = path ? path : "";
    std::size_t slash = p.find_last_of('/');
    return slash == std::string_view::npos ? p : p.substr(slash + 1);
}

}  // namespace

std::string_view version() { return QV_TOOLS_VERSION; }

std::string help_text(std::string_view prog, const HelpText& help) {
    std::string out = with_name(help.usage, prog);
    out += "\n";
    out += env_text;
    // Continues the list of variables, so it has to follow env_text directly.
    if (help.comspec) out += comspec_text;
    out += "\nExit status:\n";
    out += with_name(help.exit_status, prog);
    std::string_view page = help.man_page;
    out += "\nThe manual page: ";
    out.append(page);
    out += ", shown by: man ";
    // "sdconv(1)" is cut at index 6 to "sdconv"; without a parenthesis the whole text is used.
    out.append(page.substr(0, page.find('(')));
    out += "\n";
    return out;
}

void answer_help_or_version(int argc, char** argv, std::string_view fallback_name,
                            const HelpText& help) {
    if (argc < 2 || !argv[1]) return;
    std::string_view word = argv[1];
    if (word != "--help" && word != "--version") return;
    std::string_view prog = base_name(argv[0]);
    if (prog.empty()) prog = fallback_name;

    std::string answer;
    if (word == "--help") {
        answer = help_text(prog, help);
    } else {
        answer.append(prog);
        answer += " (qv-tools) ";
        answer.append(version());
        answer += "\n";
    }
    // A full disc or a closed pipe is a failure, said as such.
    bool ok = std::fwrite(answer.data(), 1, answer.size(), stdout) == answer.size();
    // A short answer may still sit in the stdio buffer after fwrite, so only the flush shows a
    // failed write. It stands left of && to run even when fwrite fell short.
    ok = std::fflush(stdout) == 0 && ok;
    if (!ok) {
        // Saved first, because the calls below may change errno.
        int e = errno;
        std::string p(prog);
        std::fprintf(stderr, "%s: write error: %s\n", p.c_str(), std::strerror(e));
        std::exit(1);
    }
    std::exit(0);
}

}  // namespace pc

/*
 * Parses a program's command line and answers or refuses it before the program goes on.
 * read_command_line runs parse_command_line, which only collects options, words, an answer or an
 * error into a CommandLine; it then returns that line, or writes the answer or the refusal and
 * ends the process. Help and refusal are built from one HelpText, whose {prog} marks with_name
 * replaces. Callers look options up afterwards through value, has and count.
 */
#include "pc/cli.h"
#include "pc/printable.h"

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

// Each search resumes behind the mark just replaced and reads only the original text, so a program
// name that itself contains {prog} is not expanded again.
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

// Writes all of text to fd; false (errno set) when it could not.
bool write_all(int fd, std::string_view text) {
    // Any fd other than 1 means standard error.
    std::FILE* f = fd == 1 ? stdout : stderr;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The flush comes first in the condition so that it runs even after a short write; buffered
    // text may fail only here, as on a full disc.
    return std::fflush(f) == 0 && ok;
}

const LongOption* find_option(std::span<const LongOption> table, std::string_view name) {
    for (const LongOption& o : table)
        if (o.name == name) return &o;
    return nullptr;
}

bool looks_like_option(std::string_view word, std::string_view signs) {
    // A lone sign is no option, so "-" can still be given as a value.
    return word.size() > 1 && signs.find(word[0]) != std::string_view::npos;
}

}  // namespace

std::string_view version() { return QV_TOOLS_VERSION; }

std::string help_text(std::string_view prog, const HelpText& help) {
    std::string out = with_name(help.usage, prog);
    out += "\n";
    if (help.environment.empty()) {
        out += env_text;
        if (help.comspec) out += comspec_text;
    } else {
        out += with_name(help.environment, prog);
    }
    out += "\nExit status:\n";
    out += with_name(help.exit_status, prog);
    std::string_view page = help.man_page;
    out += "\nThe manual page: ";
    out.append(page);
    out += ", shown by: man ";
    // "sdconv(1)" gives "sdconv"; without a parenthesis find returns npos and the whole page name
    // is used.
    out.append(page.substr(0, page.find('(')));
    out += "\n";
    return out;
}

std::string usage_lines(std::string_view prog, const HelpText& help) {
    // The lines of the help text that begin with its usage: "Usage: ..."
    // and the lines after it that name the program again.
    std::string out;
    std::string_view u = help.usage;
    for (std::size_t at = 0; at < u.size();) {
        const std::size_t nl = u.find('\n', at);
        const std::string_view line = u.substr(at, nl == std::string_view::npos ? u.size() - at : nl - at);
        const bool first = out.empty();
        // The first line must begin with "Usage: " and each later one must contain {prog}; the
        // first line that fails ends the copy. A usage text that starts otherwise leaves just the
        // "Try" line.
        if (first ? line.rfind("Usage: ", 0) != 0 : line.find("{prog}") == std::string_view::npos) break;
        out += with_name(first ? "usage: " + std::string(line.substr(7)) : std::string(line), prog);
        out += '\n';
        // A last line without a newline moves at to the end, which stops the loop.
        at = nl == std::string_view::npos ? u.size() : nl + 1;
    }
    out += "Try '";
    out.append(prog);
    out += " --help' for more.\n";
    return out;
}

std::string program_name(const char* argv0, std::string_view fallback) {
    std::string_view p = argv0 ? argv0 : "";
    const std::size_t slash = p.find_last_of('/');
    if (slash != std::string_view::npos) p.remove_prefix(slash + 1);
    // An argv[0] that is null, empty or ends in a slash leaves nothing here and takes the
    // fallback.
    return std::string(p.empty() ? fallback : p);
}

const std::string* CommandLine::value(std::string_view name) const {
    // Searched from the back so that a repeated option's last value wins. The pointer leads into
    // options and holds only while that vector is unchanged.
    for (auto it = options.rbegin(); it != options.rend(); ++it)
        if (it->name == name) return &it->value;
    return nullptr;
}

int CommandLine::count(std::string_view name) const {
    int n = 0;
    for (const GivenOption& o : options) n += o.name == name;
    return n;
}

CommandLine parse_command_line(int argc, const char* const* argv, const CommandLineRules& rules) {
    CommandLine line;
    bool options_end = false;
    for (int i = 1; i < argc && argv[i]; ++i) {
        const std::string_view a = argv[i];
        // A word of the program's own: after "--", and anything that is no
        // "--NAME" (nor, with short options, a "-X").
        const bool long_word = a.size() > 2 && a.substr(0, 2) == "--";
        // Without short_options a word such as "-x" is no option and ends up among the words.
        const bool short_word = rules.short_options && a.size() > 1 && a[0] == '-' && !long_word && a != "--";
        if (options_end || (!long_word && !short_word && a != "--")) {
            line.words.emplace_back(a);
            continue;
        }
        if (a == "--") {
            options_end = true;
            continue;
        }
        // Only a short word can get here, and no table holds short options, so it is refused.
        if (!long_word) {
            line.error = "unknown option '" + std::string(a) + "'";
            return line;
        }
        const std::size_t eq = a.find('=');
        // For "--log=a" eq is 5, and 5 - 2 leaves the three characters of "log".
        const std::string_view name = a.substr(2, eq == std::string_view::npos ? std::string_view::npos : eq - 2);
        // Tested before the table, so an entry named help or version cannot take over the plain
        // word. With "=", as in "--help=x", the word is looked up like any other option.
        if (eq == std::string_view::npos && (name == "help" || name == "version")) {
            line.answer = name == "help" ? CommandLine::Answer::help : CommandLine::Answer::version;
            return line;
        }
        const LongOption* opt = find_option(rules.options, name);
        if (!opt) {
            // own_word sees the whole word, dashes and any "=" included, and is asked only when
            // the table has no such name: the table goes first.
            if (rules.own_word && rules.own_word(a)) {
                line.words.emplace_back(a);
                continue;
            }
            line.error = "unknown option '" + std::string(a) + "'";
            return line;
        }
        GivenOption given{std::string(name), {}};
        if (!opt->takes_value) {
            // "--name=" is refused as well, since the sign alone counts as giving a value.
            if (eq != std::string_view::npos) {
                line.error = "option '--" + given.name + "' takes no value";
                return line;
            }
        } else if (eq != std::string_view::npos) {
            // Taken as it stands: it may be empty or begin with an option sign, so "--log=-x"
            // works where "--log -x" is refused.
            given.value = std::string(a.substr(eq + 1));
        } else if (i + 1 < argc && argv[i + 1] && !looks_like_option(argv[i + 1], rules.option_signs)) {
            // The increment consumes the next word, so the loop does not read it again as an
            // argument.
            given.value = argv[++i];
        } else {
            line.error = "option '--" + given.name + "' needs a value";
            return line;
        }
        line.options.push_back(std::move(given));
    }
    return line;
}

void refuse_command_line(std::string_view prog, const HelpText& help, std::string_view why) {
    std::string text(prog);
    text += ": ";
    text += printable(why);  // the words are the user's: no control bytes to the terminal
    text += '\n';
    text += usage_lines(prog, help);
    // The result is not looked at, as the process ends with status 2 either way.
    write_all(2, text);
    std::exit(2);
}

CommandLine read_command_line(int argc, const char* const* argv, const CommandLineRules& rules) {
    CommandLine line = parse_command_line(argc, argv, rules);
    const std::string prog = program_name(argc > 0 ? argv[0] : nullptr, rules.fallback_name);
    // parse_command_line stops at the first error or answer, so at most one of the two is set.
    // rules.help must not be null here or for --help, although it is null by default.
    if (!line.error.empty()) refuse_command_line(prog, *rules.help, line.error);
    if (line.answer == CommandLine::Answer::run) return line;
    std::string answer;
    if (line.answer == CommandLine::Answer::help) {
        answer = help_text(prog, *rules.help);
    } else {
        answer = prog + " (qv-tools) ";
        answer.append(version());
        answer += "\n";
    }
    // A full disc or a closed pipe is a failure, said as such.
    if (!write_all(1, answer)) {
        // errno is saved at once, before another library call can change it.
        const int e = errno;
        std::fprintf(stderr, "%s: write error: %s\n", prog.c_str(), std::strerror(e));
        std::exit(1);
    }
    std::exit(0);
}

}  // namespace pc

// The command line of every program: its long options (--name, with a
// value as --name=VALUE or --name VALUE), "--" ending the options, and the
// two words every program answers before anything else, --help and
// --version, wherever they stand.  The answer goes to standard output and
// the process ends; the PC screen is never started, no key is read and no
// file is touched.  A wrong command line is refused the same way in every
// program: "NAME: why", the usage lines and status 2 on standard error,
// before the screen is taken.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// What a program says for --help: its usage and options, then the
// environment of the PC layer, its exit statuses and its manual page.
// "{prog}" in the texts stands for the name the program was started as.
struct HelpText {
    std::string_view usage;        // usage lines, description, arguments, options
    std::string_view exit_status;  // the exit-status lines
    std::string_view man_page;     // e.g. "sdconv(1)"
    bool comspec = false;          // the program runs DOS commands through COMSPEC
    // The environment lines of a program that starts no PC screen, in place
    // of the PC layer's; empty for the PC layer's.
    std::string_view environment = {};
};

// One long option of a program, named without its two dashes.
struct LongOption {
    std::string_view name;
    bool takes_value = false;  // --name=VALUE or --name VALUE
};

// A program's command line: its help, its long options, and the words
// beginning with "--" it still takes as words of its own (QVflow's DOS
// option words such as --L); with short_options a word beginning with a
// single '-' is an option too, and refused as unknown.
struct CommandLineRules {
    std::string_view fallback_name;  // when argv[0] gives none
    const HelpText* help = nullptr;
    std::span<const LongOption> options;
    bool (*own_word)(std::string_view word) = nullptr;
    bool short_options = false;
    // The first characters of the program's option words: a word that
    // begins with one (and is more than that one character) is never taken
    // as the value of the option before it ("--log -x" lacks its value).
    std::string_view option_signs = "-";
};

struct GivenOption {
    std::string name;  // as in the table
    std::string value;
    bool operator==(const GivenOption&) const = default;
};

struct CommandLine {
    enum class Answer { run, help, version };
    Answer answer = Answer::run;
    std::vector<GivenOption> options;  // in the order given
    std::vector<std::string> words;    // every other argument, in order
    std::string error;                 // why the line is refused, or empty
    // The value of the last `name` given, or nullptr; how many times given.
    const std::string* value(std::string_view name) const;
    bool has(std::string_view name) const { return count(name) > 0; }
    int count(std::string_view name) const;
};

// The project's version, as set in the build.
std::string_view version();

// The whole --help text for a program started as prog.
std::string help_text(std::string_view prog, const HelpText& help);

// The usage lines of a help text ("usage: PROG ..."), for a refusal.
std::string usage_lines(std::string_view prog, const HelpText& help);

// The name the program was started as (argv[0] without its folder).
std::string program_name(const char* argv0, std::string_view fallback);

// Reads the words after argv[0] by the rules, in order: the first of
// --help, --version or a wrong word decides (the words after it are not
// looked at).  Nothing is written and nothing ends.
CommandLine parse_command_line(int argc, const char* const* argv, const CommandLineRules& rules);

// parse_command_line, then: --help and --version answered on standard
// output (status 0, or 1 when it cannot be written) and a refusal on
// standard error (status 2); otherwise the line is returned.
CommandLine read_command_line(int argc, const char* const* argv, const CommandLineRules& rules);

// Ends the process with status 2: "PROG: why" and the usage lines on
// standard error.  For the checks a program makes of its own options.
[[noreturn]] void refuse_command_line(std::string_view prog, const HelpText& help, std::string_view why);

}  // namespace pc

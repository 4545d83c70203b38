// The command-line reader every program uses: which words are options,
// which are values and which are the program's own words, and which word
// decides a refusal or an answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/cli.h"

namespace {

// `usage_lines` is checked against this text below: it keeps the two usage lines, puts the
// program's name for each {prog}, and leaves out "Does things.".
constexpr pc::HelpText help{.usage = "Usage: {prog} [OPTION]... FILE...\n"
                                     "       {prog} --list FILE\n"
                                     "Does things.\n",
                            .exit_status = "  0  done\n",
                            .man_page = "prog(1)"};
// The second member says whether the option takes a value: `--flag=1` is refused, and so is
// `--log` as the last word.
constexpr pc::LongOption options[] = {{"flag"}, {"log", true}};

// True when no character falls outside the set, so `--LNV` passes and the X in `--LNX` fails it.
// An empty word would pass too.
bool letters_only(std::string_view w) { return w.find_first_not_of("-LNV") == std::string_view::npos; }

struct Case {
    std::vector<const char*> args;
    std::vector<pc::GivenOption> options;
    std::vector<std::string> words;
    std::string error;
    // Rows that name no answer expect `run`, and this holds for refused lines as well.
    pc::CommandLine::Answer answer = pc::CommandLine::Answer::run;
};

TEST(CommandLine, WordsOptionsValuesAndRefusals) {
    using A = pc::CommandLine::Answer;
    const pc::CommandLineRules rules{.fallback_name = "prog", .help = &help, .options = options,
                                     .own_word = letters_only};
    // The reader stops at the first deciding word: `a --help --bogus` answers help with only "a"
    // collected, and the bad option after it is never reported. A first `--` is dropped although
    // `letters_only` would accept it; a second one is kept as a word.
    const std::vector<Case> cases = {
        {{"a", "--flag", "b"}, {{"flag", ""}}, {"a", "b"}, ""},
        {{"--log=x", "--log", "y"}, {{"log", "x"}, {"log", "y"}}, {}, ""},
        {{"--log="}, {{"log", ""}}, {}, ""},                     // empty, for the program to judge
        {{"--log", "-"}, {{"log", "-"}}, {}, ""},                // "-" alone is a value
        {{"--log", "-x"}, {}, {}, "option '--log' needs a value"},
        {{"a", "--log"}, {}, {"a"}, "option '--log' needs a value"},
        {{"--flag=1"}, {}, {}, "option '--flag' takes no value"},
        {{"--bogus", "--help"}, {}, {}, "unknown option '--bogus'"},  // the first decides
        {{"a", "--help", "--bogus"}, {}, {"a"}, "", A::help},
        {{"--version", "--help"}, {}, {}, "", A::version},
        {{"--", "--help", "--flag", "--"}, {}, {"--help", "--flag", "--"}, ""},
        {{"--LNV", "-x", "-"}, {}, {"--LNV", "-x", "-"}, ""},  // own words, single dashes
        {{"--LNX"}, {}, {}, "unknown option '--LNX'"},
        {{"--help=1"}, {}, {}, "unknown option '--help=1'"},
    };
    for (const Case& c : cases) {
        // Slot 0 is the program's name, as in `main`. No null pointer closes the array, so the
        // count passed along is what marks its end.
        std::vector<const char*> argv{"prog"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const pc::CommandLine line = pc::parse_command_line(static_cast<int>(argv.size()), argv.data(), rules);
        std::string shown;
        for (const char* a : c.args) shown += std::string(a) + " ";
        EXPECT_EQ(line.error, c.error) << shown;
        EXPECT_EQ(line.answer, c.answer) << shown;
        // For a refused line only the error and the answer are compared; what was collected before
        // the refusal is left open.
        if (c.error.empty()) {
            EXPECT_EQ(line.options, c.options) << shown;
            EXPECT_EQ(line.words, c.words) << shown;
        }
    }
}

TEST(CommandLine, SingleDashOptionsAndSigns) {
    // With `short_options` set, `-x` is looked up as an option and refused; in the table above,
    // without it, `-x` is a plain word.
    const pc::CommandLineRules strict{.help = &help, .options = options, .short_options = true};
    const char* dash[] = {"prog", "-x", "a"};
    EXPECT_EQ(pc::parse_command_line(3, dash, strict).error, "unknown option '-x'");
    // After `--` the same `-x` is a word again, even under the strict rules.
    const char* after[] = {"prog", "--", "-x"};
    EXPECT_EQ(pc::parse_command_line(3, after, strict).words, std::vector<std::string>{"-x"});
    // A program whose option words also begin with + takes none as a value.
    const pc::CommandLineRules signs{.help = &help, .options = options, .option_signs = "-+"};
    const char* plus[] = {"prog", "--log", "+C"};
    EXPECT_EQ(pc::parse_command_line(3, plus, signs).error, "option '--log' needs a value");
}

TEST(CommandLine, UsageLinesAndName) {
    EXPECT_EQ(pc::usage_lines("tool", help),
              "usage: tool [OPTION]... FILE...\n"
              "       tool --list FILE\n"
              "Try 'tool --help' for more.\n");
    // The last path component wins over the fallback, which serves when argv[0] is null.
    EXPECT_EQ(pc::program_name("/usr/bin/qv-install", "install"), "qv-install");
    EXPECT_EQ(pc::program_name(nullptr, "install"), "install");
}

}  // namespace

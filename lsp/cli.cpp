/*
 * Settles the command line before the server starts, so that a normal return is the signal to run.
 * The constant tables feed one another: the rules point at the help text and the options, the PC
 * layer's parser works from the rules, and a refusal uses the same help text and fallback name.
 */
#include "lsp/cli.h"

#include <string>

#include "pc/cli.h"

namespace lsp {

namespace {

// Adjacent literals join into one string, so each line needs its own \n. The indent range given
// here has to agree with reindent_file, which gives no copy for 1 or 10.
constexpr pc::HelpText help{
    .usage =
        "Usage: {prog} [--stdio]\n"
        "Serves QVflow's analysis of QV templates (.TEM) and template libraries\n"
        "(.TLB), in either case, to an editor over the language server protocol:\n"
        "JSON-RPC messages with a Content-Length header on standard input, the\n"
        "answers on standard output.  QVflow's messages about a template open in\n"
        "the editor come as its diagnostics (source \"QVflow\"), and the server\n"
        "answers definitions, references, symbols, the call hierarchy, hovers,\n"
        "formatting as QVflow's -EEXT reindents, folding ranges, quick fixes and\n"
        "semantic tokens.  The editor starts the server; it is not run by hand.\n"
        "\n"
        "  --stdio        talks over standard input and output, as without it (the\n"
        "                 one way the server talks; some editors name it)\n"
        "  --help         shows this text\n"
        "  --version      shows the program's version\n"
        "\n"
        "Settings, from the editor's initializationOptions and its\n"
        "workspace/didChangeConfiguration, at the top or under \"qvflow\":\n"
        "  templateDirectory  the folder of templates named without one (by a\n"
        "                     LOAD_TEM), as QVflow's -TDIR\n"
        "  libraryDirectory   the folder of libraries named without one (by a\n"
        "                     LOAD_LIB), as QVflow's -BDIR\n"
        "  indent             the columns of one level when formatting, 0 or 2 to\n"
        "                     9, as QVflow's +In and -I (default 3)\n",
    .exit_status =
        "  0    the editor sent exit after shutdown\n"
        "  1    exit without shutdown, standard input ended before exit, the\n"
        "       editor could not be written to, or a message too long to follow\n"
        "  2    a wrong command line (the reason and the usage go to standard error)\n",
    .man_page = "qv-language-server(1)",
    .environment =
        "Environment:\n"
        "  none of its own: the PC layer's variables (PC_DRIVES, PC_ADAPTER,\n"
        "  PC_MEMORY, PC_HEADLESS) are not read; the analysis runs on a disk in\n"
        "  memory and files are named by their host paths\n",
};

// Nothing below looks at whether --stdio was given, since the server talks the same way with or
// without it.
constexpr pc::LongOption options[] = {{"stdio"}};

// Holds the address of help, which must therefore keep static storage for this to remain a
// constant expression.
constexpr pc::CommandLineRules rules{
    .fallback_name = "qv-language-server", .help = &help, .options = options, .short_options = true};

}  // namespace

void read_command_line(int argc, char** argv) {
    const pc::CommandLine line = pc::read_command_line(argc, argv, rules);
    // Any plain word is refused, and only the first is named: "a b" gives "unexpected argument
    // 'a'".
    if (!line.words.empty())
        pc::refuse_command_line(pc::program_name(argv[0], rules.fallback_name), help,
                                "unexpected argument '" + line.words.front() + "'");
}

}  // namespace lsp

// What install says for --help.
#pragma once

#include "pc/cli.h"

namespace install {

// Holds the wording and option table that main hands to pc::read_command_line through cli_rules,
// before the screen starts. The text only describes behaviour that is coded elsewhere, so a change
// there has to be repeated here: run_install checks the A to P range, and quit() picks the exit
// status. A stop passes code -1 to quit(), which stopped_status() turns into 3 or 0, hence the two
// status lists; a failed write of the configuration file gives 1 in both.
inline constexpr pc::HelpText cli_help{
    .usage =
        "Usage: {prog} [OPTION]... [DRIVE [DIRECTORY]]\n"
        "Runs the installation script INSTALL.CFG of the QV application generator\n"
        "from the diskette in DRIVE: shows its texts, asks its questions, creates\n"
        "directories, runs DOS commands and writes the configuration file with the\n"
        "answers filled in.  Installed as qv-install; built as bin/install.\n"
        "\n"
        "  DRIVE          the drive that holds INSTALL.CFG, A to P (the colon may\n"
        "                 be left out); without it the program asks, offering A:\n"
        "  DIRECTORY      the first answer of QVDIR, upper-cased\n"
        "\n"
        "  --answer NAME=VALUE\n"
        "                 answers the question of NAME as if VALUE were typed and\n"
        "                 Enter pressed (repeatable; overrides --answers)\n"
        "  --answers FILE answers from FILE, one NAME=VALUE a line (blank lines and\n"
        "                 lines beginning with # are passed over)\n"
        "  --dry-run      carries the script out without changing anything on the\n"
        "                 host, then reports each directory it would create, command\n"
        "                 it would run and file it would write, with its content\n"
        "  --log FILE     appends one timestamped line per event to FILE\n"
        "  --strict       a DOS command that exits with a status other than 0, or\n"
        "                 is killed, stops the installation as a failed line does\n"
        "  --             ends the options: every later argument is a DRIVE or\n"
        "                 DIRECTORY\n"
        "  --help         shows this text\n"
        "  --version      shows the program's version\n"
        "NAME is a variable of the script, in either case: QVDIR DBFDIR DEMODIR\n"
        "DICDIR GENDIR GENLIBDIR NDXDIR TEMDIR TLBDIR SDDIR MULTI LANG NDX, or DR\n"
        "(the source drive) or CREATE (Y or N, for every \"create it\" question).\n"
        "An answer that is refused or missing stops the run.\n",
    .exit_status =
        "Without the options above:\n"
        "  0    every ending but a failed write\n"
        "  1    \"Disc write error\": the configuration file could not be written\n"
        "With --answer, --answers, --dry-run, --log or --strict:\n"
        "  0    the script ran to its end\n"
        "  1    \"Disc write error\"\n"
        "  2    a wrong command line or answers file, or a log that cannot be opened\n"
        "  3    the installation stopped: a line failed, an answer was refused or\n"
        "       missing, Esc, Ctrl-C, or too little memory (with --strict also a\n"
        "       DOS command that failed)\n"
        "A status other than 0 has one line on standard error that says why.\n",
    .man_page = "qv-install(1)",
    .comspec = true,
};

// The second member is true for an option that takes a value, as in --log FILE; --dry-run and
// --strict leave it out because they stand alone. --help and --version need no entry, since
// read_command_line answers them itself. A new option needs its entry here, its lines in the usage
// text and its handling in parse_options.
inline constexpr pc::LongOption long_options[] = {
    {"answer", true}, {"answers", true}, {"dry-run"}, {"log", true}, {"strict"},
};
// Points at the two objects above rather than copying them, which is sound because both last for
// the whole run. The fallback name matches the one start_install gives pc::program_name for its
// error messages, so keep the two alike.
inline constexpr pc::CommandLineRules cli_rules{.fallback_name = "install", .help = &cli_help, .options = long_options};

}  // namespace install

// What sdview says for --help as its first argument.
#pragma once

#include "pc/cli.h"

namespace viewer {

// The field initializers must stay in the order in which HelpText declares its members, as C++
// demands of designated initializers. Adjacent literals join into one string, so each line needs
// its own \n. The key list repeats what Browser::step handles and what its F1 window shows, so a
// change to a key has to be made in all three places. Being inline, the object is one and the same
// in every source file that includes this header.
inline constexpr pc::HelpText cli_help{
    .usage =
        "Usage: {prog} [--text | --html FILE | --json] DESIGN...\n"
        "Shows QV design files (.SD) of every layout, the current one and all the\n"
        "older ones, as the screens they describe, with their variables, tables\n"
        "and data dictionary (the NAME.DIC beside the design, when there is one).\n"
        "\n"
        "  DESIGN         a design file; a name with * or ? is a DOS wildcard\n"
        "                 pattern and stands for every file it matches\n"
        "  --text         writes every design to standard output as UTF-8 text: the\n"
        "                 whole screen, each box alone with its variables, the local\n"
        "                 tables and the dictionary\n"
        "  --html FILE    writes one self-contained web page with every design, in\n"
        "                 the colours of the colour adapter, with its variables,\n"
        "                 tables and dictionary under each box\n"
        "  --json         writes one JSON array with an object per design to\n"
        "                 standard output (sdconv --from-json reads it back)\n"
        "  --             ends the options: every later argument is a DESIGN\n"
        "  --help         shows this text\n"
        "  --version      shows the program's version\n"
        "\n"
        "Without --text, --html or --json the designs are shown one after another\n"
        "on the screen: the whole design first, then each box alone.\n"
        "  Right Down PgDn Tab Space +  next box\n"
        "  Left Up PgUp Shift-Tab -     previous box\n"
        "  Home  whole design           End  last box\n"
        "  V Enter F2  variables        T F3  tables\n"
        "  D  data dictionary           I  facts about the box\n"
        "  S  status line over the bottom row of a design that fills the screen\n"
        "  F1 ?  keys                   Esc  close a window / next design\n"
        "  Ctrl-arrows  move the view of a design larger than the screen\n"
        "A design that cannot be read is named on standard error with the reason,\n"
        "and the others are still shown.\n",
    .exit_status =
        "  0    every design was shown\n"
        "  1    a design could not be read, or the page could not be written\n"
        "  2    a wrong command line\n",
    .man_page = "sdview(1)",
};

// Only html has the second value set, matching the usage text, where it alone is followed by FILE.
// The usage text also describes --help, --version and --, which have no entry here. A new option
// needs both an entry and a line in cli_help. The table and cli_help must be defined before
// cli_rules, which refers to both of them.
inline constexpr pc::LongOption long_options[] = {{"text"}, {"json"}, {"html", true}};
// A word beginning with one '-' is an option too: none is known.
inline constexpr pc::CommandLineRules cli_rules{
    .fallback_name = "sdview", .help = &cli_help, .options = long_options, .short_options = true};

}  // namespace viewer

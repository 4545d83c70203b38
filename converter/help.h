// What sdconv says for --help.
#pragma once

#include "pc/cli.h"

namespace sdconv {

// Holds the help text as compile-time data; main hands it to pc::refuse_command_line, with the
// program's name and the reason, when parse_options leaves opts.bad non-empty. Nothing ties the
// wording to the parser, so a change to an option or an exit status in Options or sdconv_main has
// to be repeated here by hand. Adjacent literals join into one string, so each printed line needs
// its own \n, and the designated fields must stay in the order HelpText declares them. The modulo
// 256 note matters to scripts: 300 matches give status 44, and 256 give 0, the same as after the
// picker.
inline constexpr pc::HelpText cli_help{
    .usage =
        "Usage: {prog} [OPTION]... [--] [PATTERN]...\n"
        "       {prog} [OPTION]... --from-json FILE.json...\n"
        "Converts QV design files (.SD) of every older layout into the current one.\n"
        "Each old file is kept as NAME.OSD with its bytes unchanged, the design is\n"
        "written anew under its own name, and the data dictionary of its tables as\n"
        "NAME.DIC beside it.  Designs already in the current layout are named and\n"
        "left alone.\n"
        "\n"
        "  PATTERN        a file name, a DOS wildcard pattern (* and ?; quote it for\n"
        "                 the shell) or a directory; every match is converted, in\n"
        "                 order, and a design that cannot be read is named with the\n"
        "                 reason and left as it was\n"
        "  (none)         a full-screen file picker, again and again until Esc\n"
        "\n"
        "  --from-json FILE.json...\n"
        "                 writes every design of each JSON file (as sdview --json\n"
        "                 writes them) back as a current-layout design and its .DIC,\n"
        "                 in the JSON file's own folder; an existing design of that\n"
        "                 name is first kept as .OSD; - reads standard input, whose\n"
        "                 designs go into the current directory\n"
        "  --output-dir DIR\n"
        "                 with --from-json: writes the designs into DIR instead\n"
        "  --dry-run      says for every match what would happen (converted, with the\n"
        "                 .OSD and .DIC it would write; already current; refused,\n"
        "                 with the reason) and changes nothing; with --from-json,\n"
        "                 the same for the designs of the JSON files\n"
        "  --strict       exit status 0 when every design named or matched was\n"
        "                 converted or already current, 1 when any was not\n"
        "  --quiet        writes nothing of the screen's text to standard output\n"
        "                 when it is no terminal or the run is headless (not with\n"
        "                 --dry-run, whose report that text is)\n"
        "  --             ends the options: every later argument is a PATTERN\n"
        "  --help         shows this text\n"
        "  --version      shows the program's version\n",
    .exit_status =
        "  N    the number of files that matched the patterns (the system keeps it\n"
        "       modulo 256); 0 after the file picker, and when a failed write or\n"
        "       a lack of memory ends the run early\n"
        "  2    a wrong command line (the reason and the usage go to standard error)\n"
        "  With --strict: 0 when every design was converted or already current, 1\n"
        "  when one was refused, not found or could not be written (a line on\n"
        "  standard error counts them), 2 a wrong command line.\n"
        "  With --from-json: 0 when every design was written, 1 when a JSON file\n"
        "  could not be read or a design was refused or could not be written (a\n"
        "  line on standard error counts them)\n",
    .man_page = "sdconv(1)",
};

}  // namespace sdconv

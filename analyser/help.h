// What QVflow says for --help (QVflow alone shows its own help screens).
#pragma once

#include "pc/cli.h"

namespace qv {

// Holds the usage text, the exit statuses and the manual page name as one compile-time constant,
// with no logic of its own. The option letters, defaults and status numbers are plain text tied to
// no parser or exit code, so a change to an option or a status has to be repeated here by hand.
// Adjacent literals join into one string, so each line carries its own \n; without it two lines of
// help would run together. {prog} is still a literal placeholder in this constant. The designated
// initializers must keep the order in which pc::HelpText declares its members, or the header does
// not compile.
inline constexpr pc::HelpText cli_help{
    .usage =
        "Usage: {prog} [LONG OPTION]... FILE... [/OPTIONS]\n"
        "       {prog} [LONG OPTION]... FROM LISTFILE [/OPTIONS]\n"
        "       {prog} [LONG OPTION]... WILDCARD... [/OPTIONS]\n"
        "Analyses QV templates (.TEM) and template libraries (.TLB): checks their\n"
        "block structure and reports errors on the screen, lists them with line\n"
        "numbers and action-diagram margins, lists each function's variables,\n"
        "prints a cross-reference, writes reindented copies, and in two passes\n"
        "builds a library of just the functions one template needs.  With no\n"
        "argument it shows its own three help screens.\n"
        "\n"
        "  FILE           a template or library; LISTFILE names one a line (its\n"
        "                 first word); a WILDCARD (* and ?) stands for its matches\n"
        "\n"
        "Options: a word beginning with / or + switches the letters after it on, -\n"
        "switches them off, and a sign holds until the next one.  Defaults:\n"
        "  +L          source listing\n"
        "  +N          line numbers\n"
        "  +V          variables list of every function\n"
        "  +X          cross-reference\n"
        "  +A          action-diagram characters in the margin\n"
        "  +S          a screen at a time (off: a continuous listing)\n"
        "  +C          output on the screen\n"
        "  -TDIR       default directory of templates\n"
        "  -BDIR       default directory of libraries\n"
        "  +I3         indentation, 2 to 9 (-I: none)\n"
        "  -OFILE      all output into FILE (also on the screen while C is on)\n"
        "  -EEXT       reindented copies with extension EXT (not with O)\n"
        "  -M1         minimal function set, pass 1: the functions needed, into the\n"
        "              O file\n"
        "  -MO         as M1, leaving out the functions defined in .TEM files\n"
        "  -M2LIST     pass 2: a library of the functions named in LIST (the pass-1\n"
        "              file), into the O file\n"
        "The values of I, O, E, T, B and M2 follow their letter directly and end at\n"
        "a blank.  M1, MO and M2 override every other output option.\n"
        "\n"
        "Long options (anywhere on the command line; --dot FILE and --html FILE\n"
        "too; a word of two signs and option letters only, such as --L, is a DOS\n"
        "option word):\n"
        "  --gnu          also writes every message about a line to standard error\n"
        "                 as PATH:LINE: MESSAGE, the form editors read\n"
        "  --utf8         writes the listing file (O) in UTF-8 with LF line ends\n"
        "                 (refused with M2 or E)\n"
        "  --dot=FILE     writes the call graph of the run in Graphviz's DOT language\n"
        "  --html=FILE    writes a browsable report of the run as one web page\n"
        "  --quiet        writes nothing of the screen's text to standard output\n"
        "                 when it is no terminal or the run is headless (for\n"
        "                 editors, with --gnu)\n"
        "  --             ends the long options: every later word is a DOS word\n"
        "  --help         shows this text\n"
        "  --version      shows the program's version\n",
    .exit_status =
        "  0    the run ended (structure messages, other errors and Esc included)\n"
        "  1    \"Cannot create ...\" or \"Disc write error\": the output is\n"
        "       incomplete\n"
        "  2    a long option refused (unknown, --dot or --html without FILE or\n"
        "       naming an input or output of the run, --utf8 with M2 or E), or a\n"
        "       --dot or --html file that cannot be written\n"
        "With --gnu: 0 no message, 1 one or more messages, 2 the run did not reach\n"
        "its end or a file named could not be opened (a bad option, an output\n"
        "that cannot be created or written, Esc at a pause).  A status other\n"
        "than 0 always has a line on standard error that says why.\n",
    .man_page = "QVflow(1)",
};

}  // namespace qv

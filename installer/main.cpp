#include "installer/help.h"
#include "installer/script.h"
#include "pc/cli.h"
#include "pc/console.h"

int main(int argc, char** argv) {
    // The command line and the answers file are read before the screen is
    // started, so that their message stands alone on standard error: an
    // unknown option or one without its value with the usage, --help and
    // --version answered.
    pc::read_command_line(argc, argv, install::cli_rules);
    return install::start_install(argc, argv, [] { pc::boot({.rows_from_terminal = true}); });
}

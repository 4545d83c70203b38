#include <cstdio>
#include <string>

#include "installer/help.h"
#include "installer/script.h"
#include "pc/cli.h"
#include "pc/console.h"
#include "pc/printable.h"

int main(int argc, char** argv) {
    // The command line and the answers file are read before the screen is
    // started, so that their message stands alone on standard error: an
    // unknown option or one without its value with the usage, --help and
    // --version answered.
    pc::read_command_line(argc, argv, install::cli_rules);
    std::string error;
    if (!install::prepare(argc, argv, error)) {
        const std::string prog = pc::program_name(argv[0], "install");
        std::fprintf(stderr, "%s: %s\n", prog.c_str(), pc::printable(error).c_str());
        return 2;
    }
    pc::boot({.rows_from_terminal = true});
    install::run_install();
}

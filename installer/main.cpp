#include <cstdio>
#include <string>

#include "installer/help.h"
#include "installer/script.h"
#include "pc/cli.h"
#include "pc/console.h"
#include "pc/printable.h"

int main(int argc, char** argv) {
    pc::answer_help_or_version(argc, argv, "install", install::cli_help);
    // The command line and the answers file are read before the screen is
    // started, so that their message stands alone on standard error.
    std::string error;
    if (!install::prepare(argc, argv, error)) {
        std::fprintf(stderr, "install: %s\n", pc::printable(error).c_str());
        return 2;
    }
    pc::boot({.rows_from_terminal = true});
    install::run_install();
}

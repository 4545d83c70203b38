#include "installer/help.h"
#include "installer/script.h"
#include "pc/cli.h"
#include "pc/console.h"

int main(int argc, char** argv) {
    pc::answer_help_or_version(argc, argv, "install", install::cli_help);
    pc::boot(true);
    install::install_main(argc, argv);
}

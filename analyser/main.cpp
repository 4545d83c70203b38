#include <string>
#include <vector>

#include "analyser/driver.h"
#include "analyser/help.h"
#include "pc/cli.h"
#include "pc/console.h"

int main(int argc, char** argv) {
    pc::answer_help_or_version(argc, argv, "QVflow", qv::cli_help);
    // QVflow takes the screen's size from the BIOS: on a terminal the BIOS
    // data area carries the terminal's size.
    pc::boot({.rows_from_terminal = true});
    std::vector<std::string> args(argv + 1, argv + argc);
    qv::qvflow_main(args);
}

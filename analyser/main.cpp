#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "analyser/driver.h"
#include "analyser/outputs.h"
#include "pc/console.h"

int main(int argc, char** argv) {
    // --help, --version and a wrong long option are answered before the
    // screen is started.
    const pc::CommandLine line = qv::read_command_line(argc, argv);
    // QVflow takes the screen's size from the BIOS: on a terminal the BIOS
    // data area carries the terminal's size.
    pc::boot({.rows_from_terminal = true});
    // --quiet: the screen's text is not written to standard output (as a
    // headless run writes it, and a run on a terminal whose standard
    // output is redirected), which then holds nothing: editors read
    // standard error.
    if (line.has("quiet") && (pc::mode() == pc::Mode::headless || !::isatty(1))) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::close(null);
        }
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    qv::qvflow_main(args);
}

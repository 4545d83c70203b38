#include <fcntl.h>
#include <unistd.h>

#include "converter/convert.h"
#include "converter/help.h"
#include "pc/cli.h"
#include "pc/console.h"
#include "pc/dos.h"

int main(int argc, char** argv) {
    // --help, --version and a wrong command line are answered before the
    // screen is started.
    pc::read_command_line(argc, argv, sdconv::command_line_rules());
    const sdconv::Options opts = sdconv::parse_options(argc, argv);
    if (!opts.bad.empty()) pc::refuse_command_line(pc::program_name(argv[0], "sdconv"), sdconv::cli_help, opts.bad);
    pc::boot();
    // --quiet: the screen's text is not written to standard output (as a
    // headless run writes it, and a run on a terminal whose standard
    // output is redirected).
    if (opts.quiet && (pc::mode() == pc::Mode::headless || !::isatty(1))) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::close(null);
        }
    }
    pc::dos_exit(sdconv::sdconv_main(argc, argv));
}

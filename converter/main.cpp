#include <cstdlib>

#include "converter/convert.h"
#include "converter/help.h"
#include "pc/cli.h"
#include "pc/console.h"
#include "pc/dos.h"

int main(int argc, char** argv) {
    pc::answer_help_or_version(argc, argv, "sdconv", sdconv::cli_help);
    // A wrong command line gets its usage on standard error and never
    // takes the terminal over.
    if (!sdconv::parse_options(argc, argv).bad.empty()) setenv("PC_HEADLESS", "1", 1);
    pc::boot();
    pc::dos_exit(sdconv::sdconv_main(argc, argv));
}

#include "converter/convert.h"
#include "converter/help.h"
#include "pc/cli.h"
#include "pc/console.h"
#include "pc/dos.h"

int main(int argc, char** argv) {
    pc::answer_help_or_version(argc, argv, "sdconv", sdconv::cli_help);
    pc::boot();
    pc::dos_exit(sdconv::sdconv_main(argc, argv));
}

/*
 * Runs the help and version check before the viewer, whose call never returns.
 */
#include "pc/cli.h"
#include "viewer/help.h"
#include "viewer/sdview.h"

int main(int argc, char** argv) {
    pc::answer_help_or_version(argc, argv, "sdview", viewer::cli_help);
    viewer::sdview_main(argc, argv);
}

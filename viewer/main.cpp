#include "viewer/sdview.h"

int main(int argc, char** argv) {
    // The command line is read (--help and --version answered, a wrong one
    // refused) before the screen is started.
    viewer::sdview_main(argc, argv);
}

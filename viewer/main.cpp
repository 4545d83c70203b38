#include "viewer/sdview.h"

int main(int argc, char** argv) { viewer::sdview_main(argc, argv); }

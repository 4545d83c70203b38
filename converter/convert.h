// The converter's driver: start-up, the choice of files (patterns on the
// command line, or the file picker) and the conversion of one file with
// its backup, the new design file and its data dictionary.
#pragma once

#include "converter/design/workspace.h"

namespace sdconv {

// The whole program after pc::boot: returns the exit status, the number of
// files that matched the arguments (0 after the picker).
int sdconv_main(int argc, char** argv);

// Converts the file named; 0 when it cannot be opened (silently).
int convert_match(const char* name);
// Converts the design open in the read stream whose path is design_path.
int convert_file();
// The picker again and again until the user leaves it; returns 0.
int pick_loop();

// Reserves the fixed work area: 9300 bytes of the program's memory, taken
// at start-up so that the memory left for the designs is what it has always
// been.  Nothing is kept in it: the variable table and the screen image it
// was laid out for live elsewhere in this program.
void work_init();

// The program's workspace (tests look into it).
design::Workspace& workspace();

// Everything back to start-up (tests run the program twice in one process).
void reset_converter();

}  // namespace sdconv

// The converter's driver: start-up, the choice of files (patterns on the
// command line, or the file picker) and the conversion of one file with
// its backup, the new design file and its data dictionary.
#pragma once

#include <string>
#include <vector>

#include "design/base/helpers.h"
#include "design/stream.h"
#include "design/workspace.h"

namespace pc {
struct HostName;
struct CommandLineRules;
}

namespace sdconv {

// The command line: arguments that begin with "--" are options until "--"
// alone, which ends them; everything else is a name or pattern.
struct Options {
    bool from_json = false;       // --from-json: the names are JSON files of designs
    bool dry_run = false;         // --dry-run: nothing is changed, what would be is said
    bool strict = false;          // --strict: status 0 all converted or current, 1 any refused or failed
    bool quiet = false;           // --quiet: headless, no screen text on standard output
    std::string output_dir;       // --output-dir DIR: designs from JSON go into DIR
    std::vector<const char*> args;
    std::string bad;              // the first unknown option (or what is wrong), "" when all is well
};
Options parse_options(int argc, char** argv);
// The program's long options, for pc::read_command_line.
const pc::CommandLineRules& command_line_rules();
// The usage lines that a wrong command line gets on standard error.
std::string usage_lines();

// Writes the designs of the JSON files (names or patterns) as current
// designs with their dictionaries; 0 when every design was written.
int from_json_main(const std::vector<const char*>& files);

// In a dry run: what the file just handled would have changed, from the
// PC layer's list of held actions ("it would rename ... and write ...").
void dry_report();

// The whole program after pc::boot: returns the exit status, the number of
// files that matched the arguments (0 after the picker).
int sdconv_main(int argc, char** argv);

// The files of the one design being converted or written from JSON: its
// path (the design's host name is taken into it when the host has one),
// the stream the design is read from and written through, and the
// dictionary's.
struct DesignFiles {
    char path[path_max] = {};
    design::Stream design;
    design::Stream dict;
};

// Converts the file named; 0 when it cannot be opened (silently).
int convert_match(const char* name);
// Converts the design open for reading in files.design, whose path is
// files.path; opened is what its open found of that path
// (pc::dos_open_named), or null to look the name up.
int convert_file(DesignFiles& files, const pc::HostName* opened = nullptr);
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

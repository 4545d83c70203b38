// The QVflow driver: banner and help screens, the command line (option
// words, file names, wildcard patterns, FROM list files), the output file,
// the overrides of the two minimal-function passes, the analysis of every
// listed file and the end actions.
#pragma once

#include <string>
#include <vector>

namespace qv {

// Puts every table and option of the program back to its start state.
void reset_qvflow();

// One whole run with the command-line words after the program name.  Ends
// through the common exit (never returns).
[[noreturn]] void qvflow_main(const std::vector<std::string>& args);

struct Analysis;

// An editor's run (run_state.editor): the run the command-line words ask
// for, on the PC layer as it stands (the caller has put the files on its
// disk), ended through the common exit and caught; its analysis.  The PC
// layer must be in its harness mode (pc::enter_harness); what the run
// showed on the screen is dropped.
//
// The words for one file: {"-CXV", FILE}, with "/T<dir>", "/B<dir>" and
// "/I<n>" as needed; FILE a DOS path with its directory (C:\W\A.TLB),
// since a bare name is looked for in the /T and /B directories first and
// a name like "FROM" or "-X.TLB" would be a word of the command line.
// LOAD_TEM and LOAD_LIB targets are looked up under /T and /B (else the
// current directory).  -C is needed: with the screen listing on, the
// listing pauses every 16 lines for a key, and with no keys to read the
// run ends there, its analysis cut short.  -X and -V leave out the
// cross-reference and the variables lists, which the run would otherwise
// put together for no output (the analysis keeps the variables all the
// same).  --gnu is not needed: an editor's run keeps every message about
// a line by itself, and --gnu would only add its standard-error text.
// A reindented copy: {"-CXVNA", "/I<n>", "/E<ext>", FILE} (-N and -A for
// a copy without line numbers and box characters, -V for one without the
// variables lists; -L would leave it empty); the copy lies beside FILE
// with the extension <ext> (not .TEM or .TLB), for pc::file_bytes.
Analysis editor_run(const std::vector<std::string>& args);

// Parts of the run, for tests.
void scan_args(const std::vector<std::string>& words);
void do_option(std::string word);
void expand_wild(std::string pattern);
[[noreturn]] void show_help();

}  // namespace qv

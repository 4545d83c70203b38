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
// layer must be in its harness mode (pc::enter_harness).
Analysis editor_run(const std::vector<std::string>& args);

// Parts of the run, for tests.
void scan_args(const std::vector<std::string>& words);
void do_option(std::string word);
void expand_wild(std::string pattern);
[[noreturn]] void show_help();

}  // namespace qv

// How QVflow's run goes and ends, beside what its analysis finds
// (result.h): which of the editor, graph and page outputs were asked for
// and so what the analysis keeps, whether the run was complete or failed
// and why, its exit status, and the text for standard error, which is
// written once the screen has been given back to the terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct RunState {
    bool gnu = false;      // --gnu: messages on standard error, status 0/1/2
    bool keep = false;     // --dot or --html: keep the definitions
    bool page = false;     // --html: keep the lines, references and variables too
    // An editor's run (the language server): everything page keeps, and
    // with it the tokens' columns, the variables' uses, the structures and
    // the tokens' kinds (result.h).  A LOAD_TEM target is looked up but not
    // added to the files of the run: the editor analyses each file on its
    // own and puts the results together.
    bool editor = false;
    bool utf8 = false;     // --utf8: the listing file in UTF-8 with LF
    bool complete = false; // the run reached its normal end
    bool failed = false;   // a graph or page was refused or could not be written
    bool unopened = false; // a file named on the command line could not be opened
    bool explained = false;  // a line on standard error says why the run failed
    bool messages = false;   // --gnu: a structure message was given
    std::string why;         // the message the run ended with, when it failed
    // The graph and page outputs asked for ("--dot=FILE"), written only at
    // the normal end of the run.
    std::vector<std::string> wanted;
    std::string err;  // for standard error, written at the exit
};

extern RunState run_state;
void reset_run_state();

// A file that could not be opened: "PATH: cannot open: REASON" with --gnu.
void keep_cannot_open(const std::string& dos_path);
// The message a run ends with when it fails (the screen's "Cannot create
// X.LST", "Nothing to do"): said on standard error at the exit when the
// status is not 0 and no other line says why.
void note_why(std::string_view message);

// The host path of a DOS path as the user can open it: relative to the
// current directory when it lies below it.
std::string user_path(const std::string& dos_path);

// The exit status of the run: the DOS run's own (dos_status) unless --gnu
// asked for 0 (no message), 1 (messages) or 2 (the run ended on an error,
// or a file named could not be opened); 2 whenever a graph or page was
// refused or failed.  A status other than 0 that no line on standard
// error explains yet gets one.
int run_status(int dos_status);

// A run that ends before its normal end (Esc, Ctrl-C, keys run out at a
// pause, an error) has not written the graph and page it was asked for:
// each is named on standard error and the status becomes 2.  Called by
// the common exit; nothing when the run was complete or a refusal already
// said why it stopped.
void note_unwritten_outputs();

// Queues text for standard error; written by flush_err (at the exit, after
// the terminal is restored).
void err_line(std::string_view text);
void flush_err();

}  // namespace qv

// What the analysis keeps for QVflow's editor, graph and page outputs
// (--gnu, --dot, --html): every message with the line it is about, every
// definition's line, the listing lines with their margins, the names
// referred to on each line and the variables lists of every section.  The
// scanner, the listing and the name tables hand these over as they make
// them, so the outputs come from the same single pass as the DOS listing.
// Nothing is kept unless one of those outputs is asked for.
//
// It also holds the run's exit status and the text for standard error,
// which is written once the screen has been given back to the terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct Diag {
    int file;  // index in file_list
    int line;  // the line the message is about
    std::string text;
};

// A function's or a template's own definition: where its lines begin.
struct DefSite {
    int name;  // stored name (the template's path for a template)
    int file;
    int line;
    bool tem_own;  // a template's own code (its lines before any Function)
};

// A listing line as the DOS listing shows it (code page 437 bytes).
struct KeptLine {
    std::string margin;  // empty when the listing shows none for the line
    std::string text;
};

struct LineRef {
    int line;
    int name;  // stored name referred to
    int kind;  // kind_call or kind_tem_load
};

struct VarSection {
    int file;
    int line;                  // the line at which the section ended
    std::string owner;         // the function or template path
    std::vector<std::string> priv;    // sorted as the DOS list sorts them
    std::vector<std::string> undecl;
};

struct FileKept {
    std::vector<KeptLine> lines;  // lines[i] is source line i + 1
    std::vector<LineRef> refs;    // in the order met
};

struct Outline {
    bool gnu = false;      // --gnu: messages on standard error, status 0/1/2
    bool keep = false;     // --dot or --html: keep the definitions
    bool page = false;     // --html: keep the lines, references and variables too
    bool utf8 = false;     // --utf8: the listing file in UTF-8 with LF
    bool complete = false; // the run reached its normal end
    bool failed = false;   // a new output was refused or could not be written
    bool unopened = false; // a file named on the command line could not be opened
    bool explained = false;  // a line on standard error says why the run failed
    std::string why;         // the message the run ended with, when it failed
    // The new outputs asked for ("--dot=FILE"), written only at the normal
    // end of the run.
    std::vector<std::string> wanted;
    std::vector<Diag> diags;
    std::vector<DefSite> defs;
    std::vector<FileKept> files;  // by file_list index
    std::vector<VarSection> sections;
    std::string err;  // for standard error, written at the exit
};

extern Outline outline;
void reset_outline();

// Hooks of the analysis.
void keep_msg(std::string_view text, int line);
void keep_def(int name, int file, int line, bool tem_own);
// The current line as the listing shows it: its margin (empty when none is
// shown) and its text, trimmed.
void keep_line(std::string_view margin, std::string_view text);
void keep_ref(int name, int kind);  // a stored name
void keep_vars(const std::vector<std::string>& priv, const std::vector<std::string>& undecl);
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
// or a file named could not be opened); 2 whenever a new output was
// refused or failed.  A status other than 0 that no line on standard error
// explains yet gets one.
int run_status(int dos_status);

// A run that ends before its normal end (Esc, Ctrl-C, keys run out at a
// pause, an error) has not written the new outputs it was asked for: each
// is named on standard error and the status becomes 2.  Called by the
// common exit; nothing when the run was complete or a refusal already
// said why it stopped.
void note_unwritten_outputs();

// Queues text for standard error; written by flush_err (at the exit, after
// the terminal is restored).
void err_line(std::string_view text);
void flush_err();

}  // namespace qv

// QVflow's long options (--gnu, --utf8, --dot=FILE, --html=FILE): taken
// out of the command line before its DOS words are read, checked against
// the files of the run, and the graph and page written at the end.
#pragma once

#include <string>
#include <vector>

namespace qv {

struct NewOutputs {
    std::string dot_file;   // host paths, empty when not asked for
    std::string html_file;
};
extern NewOutputs new_out;

// Removes the long options from args and sets them.  A word beginning
// with "--" is one of them unless the DOS option words would take it as
// it is (such as --L, which switches the listing off); --help and
// --version are left where they are.  An unknown long option or one
// without its =FILE queues the usage line and returns false.
bool take_long_options(std::vector<std::string>& args);

// Refuses (on standard error, and false) a --utf8 that would change a
// file made for the product, and a --dot or --html file that is an input,
// the option-O file, a reindented copy, or the other of the two.
bool check_new_outputs();

// At the normal end of the run: writes the graph and the page.  A file
// that cannot be written is reported and makes the status 2.
void write_new_outputs();

}  // namespace qv

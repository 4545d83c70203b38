// QVflow's long options (--gnu, --utf8, --dot=FILE, --html=FILE) and the
// graph and page files they ask for: the options taken out of the command
// line before its DOS words are read, the files checked against the files
// of the run, and the graph and page written from the analysis at the end.
#pragma once

#include <string>
#include <vector>

#include "analyser/analysis/result.h"
#include "pc/cli.h"

namespace qv {

// The graph (--dot) and page (--html) files of the run.
struct OutputFiles {
    std::string dot_file;   // host paths, empty when not asked for
    std::string html_file;
    bool any() const { return !dot_file.empty() || !html_file.empty(); }
};
extern OutputFiles output_files;

// The program's command line before the screen is started: --help and
// --version answered, an unknown long option or one without its FILE
// refused with the usage (status 2); otherwise the line as read.
pc::CommandLine read_command_line(int argc, const char* const* argv);

// Removes the long options from args and sets them; "--" ends them.  A
// word beginning with "--" is one of them unless it holds only signs and
// DOS option letters (such as --L, which switches the listing off).  An
// unknown long option or one without its FILE queues the reason and the
// usage and returns false.
bool take_long_options(std::vector<std::string>& args);

// Refuses (on standard error, and false) a --utf8 that would change a
// file made for the product, and a --dot or --html file that is an input,
// the option-O file, a reindented copy, or the other of the two.
bool check_output_files();

// At the normal end of the run: writes the graph and the page of the
// analysis.  A file that cannot be written is reported and makes the
// status 2.
void write_output_files(const Analysis& a);

}  // namespace qv

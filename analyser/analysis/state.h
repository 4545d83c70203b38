// Program-wide state of QVflow that the command line sets and the analysis
// reads: the option values, the output file, the file list, and the helpers
// that take paths apart and find files under the default directories.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// ---- Options -----------------------------------------------------------------
extern bool opt_L;  // source listing
extern bool opt_N;  // line numbers
extern bool opt_V;  // variables lists
extern bool opt_X;  // cross-reference
extern bool opt_A;  // action-diagram characters in the margin
extern bool opt_S;  // regular pauses of the screen listing
extern bool opt_C;  // listing also on the screen
extern int indent;  // columns per structure level, 0 = no margin

// Default directories of templates (kind 0) and libraries (kind 1).  Kept
// as strings of any length: a host path is not bound to 66 bytes.
extern std::string tem_dir;
extern std::string tlb_dir;

extern std::string out_name;     // the single output file (option O)
extern bool out_on;              // listing output also goes to the output file
extern bool reindent;            // option E: one reindented copy per input
extern std::string reindent_ext; // its extension, dot included, at most 4
extern bool pass1;               // minimal function set, pass 1
extern bool omit_tem_funcs;      // pass 1 leaves out functions of .TEM files
extern bool pass2;               // minimal function set, pass 2
extern bool title_due;           // pass 2 has still to write its title

// Resets every option to its default (and the output switches).
void reset_options();

// ---- File list ---------------------------------------------------------------
// The paths to analyse, in order.  It only grows, also while it is walked
// (templates loaded with LOAD_TEM join it); it has no size limit, so any
// number of libraries is analysed whole.
extern std::vector<std::string> file_list;
extern int file_count;

void reset_file_list();
// Appends the path unless it is there already (letters compared without
// regard to case), and notes it with the PC layer as an input of the run,
// so that no output of the run is created over it.  Returns 1 when it was
// added.
int add_file(const std::string& path);
// Index in file_list of the next path to analyse, -1 at the end.
int next_file();

// ---- Paths ---------------------------------------------------------------------
// Both "\" and "/" separate directories wherever a path is taken apart.
bool is_sep(char c);
// The part after the last separator; with none, after a drive colon in
// the second position; else the whole path.
std::string base_name(std::string_view path);
// Cuts the path at the last dot of its base_name, if there is one.
std::string cut_ext(std::string_view path);
// The extension of the base_name with its dot, or empty.
std::string ext_of(std::string_view path);
// True when the path ends in ".TEM".
bool is_tem(std::string_view path);
// True when the path has a directory part (a separator, or a drive colon).
bool has_dir(std::string_view path);
// Appends a backslash unless the text is a drive prefix followed by a
// single backslash or already ends in a separator.
std::string add_slash(std::string dir);
// The name under the kind's default directory (when it has none) with the
// kind's default extension (when its base_name has no dot).
std::string default_path(const std::string& name, int kind);
// Replaces word with the first of its template and library candidates that
// names an existing normal file; 1 found, 0 neither exists.
int find_file(std::string& word);

// ASCII helpers.
std::string upper(std::string_view s);
bool same_text(std::string_view a, std::string_view b);  // case-insensitive

}  // namespace qv

// The installer's own options: answers by name (--answer, --answers), the
// dry run (--dry-run) and the log (--log), with the way a run ends when any
// of them is given (its exit statuses, and the message of a refused or
// missing answer).  Without them the program runs as it always has.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace install {

// Exit statuses when any option of this room is given.
namespace status {
constexpr int done = 0, disc_write = 1, usage = 2, stopped = 3;
}

struct run_options {
    std::vector<std::string> words;              // the DOS command line: drive, directory
    std::map<std::string, std::string> answers;  // NAME (upper case) -> value
    bool answers_given = false;                  // --answer or --answers
    bool dry_run = false;
    std::string log_path;                        // empty: no log
    bool strict = false;                         // --strict: a DOS command that fails stops the run
    bool admin = false;                          // any option of this room given
    std::string prog = "install";                // the name the program was started as
};

// The names an answer may have: the script's variables and CREATE.
bool answer_name_ok(std::string_view upper_name);

// Reads argv into `out`.  Every word that is not one of the options is a
// word of the DOS command line, in order.  On a wrong command line or
// answers file returns false with a one-line message in `error`.
bool parse_options(int argc, const char* const* argv, run_options& out, std::string& error);
// Adds the answers of one file (NAME=VALUE a line, blank lines and lines
// beginning with # passed over) to `answers`.  Messages name the file as
// given, with the line.
bool read_answers(const std::string& path, std::map<std::string, std::string>& answers,
                  std::string& error);

// The options of this run.
const run_options& options();
void set_options(run_options o);
// Everything of this room back to a run without options.
void reset_answers();

// The answer for NAME (upper case), or nullptr.
const std::string* answer_for(std::string_view name);

// The question being asked now: its name ("QVDIR", "CREATE", "DR", or
// empty at a pause) and, for CREATE, the directory.  An ending while it
// waits for a key that cannot come names it.
void asking(std::string name, std::string detail = {});
// The input ran out while the program waited for a key.
[[noreturn]] void input_ran_out();

// An answer given by name that the question's handler does not take: the
// message goes to standard error after the screen, and the run stops.
[[noreturn]] void refuse(std::string_view name, std::string_view value, std::string_view why);

// A line for standard error, written once the screen is given back.
void after_screen(std::string line);
// Whether a line for standard error is waiting.
bool after_screen_said();
// Writes the lines kept by after_screen.
void write_after_screen();

// The dry run's report (what a real run would have done), and its writing
// to standard output when the run is a dry run.
std::string dry_run_report();
void write_dry_run_report();

// Status of a stopped installation: 3 with the options, 0 without.
int stopped_status();

}  // namespace install

// How a report words the actions of a dry run (dos_overlay.h's DryAction):
// the verb a program gives each kind of action and what else the action
// names.  The kinds are switched over here once; every program keeps its
// own verbs and its own sentences around them.
#pragma once

#include <string_view>

#include "pc/dos_overlay.h"

namespace pc {

// The program's verb for each kind of action ("make the directory",
// "write", "run" ...).
struct DryVerbs {
    std::string_view make_dir, remove_dir, write_file, rename_file, delete_file, run_command;
};

// What an action names after its verb: one file (a directory, a file
// deleted); a file and its new name (rename_file); a file with the content
// it would be given (write_file); or a program with its arguments and
// directory (run_command).
enum class DryObject { file, file_and_new_name, file_with_content, program };

struct DryWords {
    std::string_view verb;
    DryObject object;
};

DryWords dry_words(const DryVerbs& verbs, DryAction::Kind kind);

}  // namespace pc

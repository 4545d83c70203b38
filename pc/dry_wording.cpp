/*
 * Pairs an action's kind with the caller's verb and what to name after it.
 */
#include "pc/dry_wording.h"

namespace pc {

// The returned verb only views the caller's text, which must outlive it.
DryWords dry_words(const DryVerbs& verbs, DryAction::Kind kind) {
    switch (kind) {
    case DryAction::make_dir: return {verbs.make_dir, DryObject::file};
    case DryAction::remove_dir: return {verbs.remove_dir, DryObject::file};
    case DryAction::delete_file: return {verbs.delete_file, DryObject::file};
    case DryAction::rename_file: return {verbs.rename_file, DryObject::file_and_new_name};
    case DryAction::write_file: return {verbs.write_file, DryObject::file_with_content};
    case DryAction::run_command: return {verbs.run_command, DryObject::program};
    }
    // A kind matching no case is worded as a command.
    return {verbs.run_command, DryObject::program};
}

}  // namespace pc

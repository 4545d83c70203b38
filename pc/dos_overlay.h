// Dry-run mode of the DOS file and directory services.
//
// While it is on, nothing on the host is changed: directories made or
// removed, files created, written, renamed or deleted, and programs run
// through COMSPEC are held in memory instead, over an unchanged view of the
// host.  Later calls see those changes as if they had been made: a new
// directory can be made current and searched, a file written can be read
// back, a second create of the same file empties it again, a deleted file
// is gone.  Reading a host file that was not changed reads the host file.
// The current drive and directories are the layer's own and never the
// host's, so changing them changes nothing either.
//
// What a real run would have done is kept as a list of actions in the
// order they were taken.
//
// Limits: renaming a directory is refused (error 5) while the mode is on,
// and a handle that opened an unchanged host file for reading goes on
// reading the host's bytes after the file is changed through another handle.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Turns the mode on (with nothing done yet) or off (forgetting what was
// done).  Handles opened while it was on must be closed before it is
// turned off.  reset_dos() turns it off.
void set_dry_run(bool on);
bool dry_run();

struct DryAction {
    enum Kind { make_dir, remove_dir, write_file, rename_file, delete_file, run_command };
    Kind kind;
    std::string dos_path;   // full DOS path ("C:\QV\QV.CFG"); rename: the old name
    std::string host_path;  // the host path it names; rename: the old one
    std::string dos_to, host_to;  // rename: the new name
    // write_file: the file's content as it stands now (after every later
    // write, under whatever name it was renamed to).
    std::string content;
    // write_file: whether the name held a file in the view when it was
    // first opened for writing (a host file, or one the run renamed to that
    // name), and that file's size then: a real run replaces or changes it.
    bool replaces = false;
    std::uint64_t old_size = 0;
    // run_command: the program and its arguments, as the call would be
    // made, and the host directory it would run in.
    std::string program;
    std::vector<std::string> args;
    std::string directory;
};

// Everything done since the mode was turned on, in order.  A file that was
// created or opened for writing appears once, where that first happened.
std::vector<DryAction> dry_run_actions();

// ---- used inside the layer ---------------------------------------------------------
// The view is one of the disks of disk.h (dry_run_disk()); the rooms reach
// it through disk() like any other.
namespace detail {

// Turns the mode off and forgets what was done.
void reset_overlay();

}  // namespace detail
}  // namespace pc

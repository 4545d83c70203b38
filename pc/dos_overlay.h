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
#include <set>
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
// The rooms of the DOS services call these while the mode is on.
namespace detail {

struct Resolved;
struct Entry;

// What the view holds at a host path: not held (the host decides), gone, a
// file or a directory.
enum class Held { none, gone, file, dir };
Held overlay_held(const std::string& host);
// Adjusts the host names of `dir` that match `upper` (upper case) to the
// view: the gone dropped, the view's own added.
void overlay_names(const std::string& dir, const std::string& upper, std::set<std::string>& names);
// Adjusts a directory listing to the view.
void overlay_list(const std::string& dir, std::string_view pattern, bool want_dirs, std::vector<Entry>& found);

// The operations, each after the room's own checks; they return as the
// room would (a descriptor or -1, 0 or -1) with the DOS error set.
int overlay_mkdir(const Resolved& r);
int overlay_rmdir(const Resolved& r);
int overlay_open(const Resolved& r, int flags);  // host open(2) flags
int overlay_rename(const Resolved& from, const Resolved& to);
int overlay_delete(const Resolved& r);
int overlay_exec(const std::string& program, const std::vector<std::string>& args, const std::string& directory);

void reset_overlay();

}  // namespace detail
}  // namespace pc

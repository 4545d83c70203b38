// DOS services (interrupt 21h) mapped onto the host: files by handle,
// directory searches with DOS wildcards, drives and their current
// directories, memory, running a program through COMSPEC, and the exit.
//
// Drives and names on the host
//   Every drive letter A: to Z: names the host file system, and each drive's
//   current directory starts as the host directory the program was started
//   in, so `A:INSTALL.CFG` and `C:QV` resolve there.  The environment
//   variable PC_DRIVES maps letters onto other host directories, as a DOS
//   emulator's mount does:  PC_DRIVES="A=/media/floppy;C=/home/me/dos".
//   A mapped drive's root is that host directory and its current directory
//   starts at its root.  Both "\" and "/" separate components; "." and ".."
//   work; ".." never climbs above a mapped drive's root.  A name with a
//   wildcard (* or ?), or of dots alone ("..."), names no file: every call
//   given one fails with error 3 (find first takes wildcards in its last
//   component only).
//   Existing names are found without regard to case: an exact match wins,
//   otherwise the first match in sorted order.  New files and directories
//   get the name as given.  Directory searches report names in upper case.
//   Host names beginning with a dot are hidden and never listed or matched
//   by a wildcard.
//
// Aliases
//   A host name that is no DOS name (longer than 8.3, with blanks, two
//   dots, a dot at the end, or bytes DOS cannot hold such as UTF-8) is
//   given an alias NAME~N.EXT (dos_alias in dos_names.h): "my design.sd" is
//   MYDESI~1.SD.  Directory searches list the alias, and a pattern matches
//   either the alias or the host name ("my design.sd", "my*.sd");
//   every call takes it, in any case, and reaches the host file by its own
//   name.  An alias is kept for the run, one per host name and directory
//   (numbered in sorted order as the directory is first met, never the
//   DOS name of another entry there), so a file renamed away and made again
//   through its alias gets its host name back.  The host name itself, typed
//   as it is, works too.
//
// Case twins
//   Two or more host entries whose names differ only in case ("a.sd" and
//   "A.SD") are one DOS name, and a program cannot tell which of them it
//   means.  Reading keeps the rule above (open for reading, find, chdir),
//   but nothing is changed through such a name: create, open for writing
//   (modes 1 and 2), rename (of the twin itself), delete, mkdir and rmdir
//   fail with error 5 and leave every twin as it was.  host_twins() names
//   them, so that a program can say which files are in the way.  An alias
//   (above) names one entry, so long names that differ only in case are
//   each reached, and changed, through their own aliases.
//   A create (3Ch) of a name that exists on the host only in another case
//   ("A.SD" where "a.sd" is) truncates that file, as DOS does: it is the
//   file of that DOS name.  The one exception is a name this run has
//   renamed away or deleted: the program then means a new file, and the
//   other file is one it never reached by that name (it became visible only
//   once the first was gone), so the create fails with error 5 and leaves
//   it as it was.  reset_dos() forgets which names were removed.
//
// Files by identity
//   Opens, creates, renames and deletes also follow the rules of
//   host_files.h: an output is never a file the run reads, only regular
//   files are opened, writes stay inside a mapped drive, a rename never
//   replaces; a call refused by them fails with error 5.
//
// Errors: functions that fail return -1 (or 0 where documented) and leave
// a DOS error code in `dos_error()` (1 invalid function: a seek origin
// other than 0, 1, 2; 2 file not found, 3 path not found, 4 too many open
// files, 5 access denied, 6 invalid handle, 8 not enough memory, 12 invalid
// access code, 15 invalid drive, 18 no more files, 25 seek error, 29 write
// fault, 30 read fault, 31 general failure).
//
// The services live in rooms of their own: dos_names (8.3 names, aliases and
// wildcards), dir_index (the case-insensitive directory index and the
// aliases of each directory), dos_paths
// (drives, current directories, path resolution), dos_files (handles and
// searches), dos_exec (memory, running programs, the exit) and dos_state
// (the state they share, the last error, faults and reset).  They reach the
// files through one disk (disk.h): the host's, the dry-run view or a disk
// in memory.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos_names.h"

namespace pc {

int dos_error();

// ---- Files by handle ---------------------------------------------------------
// Handles 0, 1 and 2 are standard input, output and error.  Writing to
// handle 1 or 2 is DOS console output: on a terminal it goes through the
// BIOS teletype onto the screen; without a terminal it goes to the host's
// standard output / standard error byte for byte, in the order written
// (standard output that is no terminal in blocks: see console.h).
enum OpenMode { read_only = 0, write_only = 1, read_write = 2 };
// 3Dh: the access code is mode's low two bits (3 is error 12); sharing
// bits above them are accepted and have no effect.
int dos_open(const char* path, int mode = read_only);
struct HostName;
// dos_open for reading that also gives what host_names would give for the
// path, found in the same call (exists is true once the file is open).
int dos_open_named(const char* path, HostName& found);
int dos_create(const char* path);                       // 3Ch, truncates
int dos_read(int handle, void* buf, unsigned count);    // 3Fh, bytes read or -1
int dos_write(int handle, const void* buf, unsigned count);  // 40h, bytes written or -1
int dos_close(int handle);                              // 3Eh, 0 or -1
long dos_seek(int handle, long offset, int whence);     // 42h, new position or -1
int dos_rename(const char* from, const char* to);       // 56h, 0 or -1
int dos_delete(const char* path);                       // 41h, 0 or -1

// RAII owner of a DOS handle (closes it, ignoring the result, when it still
// owns one at destruction; call `close()` to see the result).
class File {
public:
    File() = default;
    explicit File(int handle) : h_(handle) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& o) noexcept : h_(o.h_) { o.h_ = -1; }
    File& operator=(File&& o) noexcept;
    ~File();
    bool ok() const { return h_ >= 0; }
    int handle() const { return h_; }
    int close();  // 0 or -1
    int release() { int h = h_; h_ = -1; return h; }
private:
    int h_ = -1;
};

// ---- Directory searches ------------------------------------------------------
namespace attr {
constexpr std::uint8_t read_only = 0x01, hidden = 0x02, system = 0x04,
                       volume = 0x08, directory = 0x10, archive = 0x20;
}
// The DTA of a search.  find_first takes a snapshot of the directory, so a
// search stays stable while the program renames and creates files in it.
struct FindData {
    std::uint8_t attrib = 0;
    std::uint16_t time = 0, date = 0;  // DOS packed time and date
    std::uint32_t size = 0;            // capped at FFFFFFFFh
    char name[13] = {};                // upper case or the alias, NUL-terminated
    std::string host_name;             // the entry's name on the host
    // search state
    std::uint32_t search_id = 0;
    std::size_t next = 0;
};
// 4Eh: ordinary files always; directories too when attr has 10h.  The
// pattern's last component holds the wildcards; "." and ".." are reported
// for directory searches in a subdirectory, as DOS does.  A host name
// that is no DOS name is listed by its alias.  Returns 1 found, 0 none.
int dos_find_first(const char* pattern, std::uint8_t attr, FindData& fd);
int dos_find_next(FindData& fd);  // 4Fh: 1 found, 0 no more files

// (wild_match, the 8.3 wildcard rule, is in dos_names.h.)

// ---- Drives and directories -----------------------------------------------------
int dos_get_drive();              // 19h: 0 = A
int dos_set_drive(int drive);     // 0Eh: selects (if valid), returns number of drives (26)
// 47h: current directory of drive (0 default, 1 = A) without drive letter and
// without leading backslash, at most 63 characters; 0, or -1 for a bad drive
// (error 15).  A directory too long for those 63 characters (an unmapped
// drive started in a deep host directory) is never cut: -1 with error 3 and
// buf empty, so a caller must not build a path from buf after a failure.
int dos_get_cwd(int drive, char buf[64]);
int dos_chdir(const char* path);  // 3Bh, 0 or -1 (tested first, stored after)
int dos_mkdir(const char* path);  // 39h, 0 or -1
int dos_rmdir(const char* path);  // 3Ah, 0 or -1
bool dos_is_dir(const char* path);

// The host path a DOS path names: existing components found without regard
// to case, the last one taken as given when it does not exist.  Empty when
// the drive is invalid, a directory on the way does not exist, or a name
// holds a wildcard.
std::string host_path(const char* dos_path);
// The host names (not paths) that the last component of dos_path matches
// when they are two or more, differing only in case (sorted byte for
// byte); empty when the name matches one entry or none, or the path is bad.
std::vector<std::string> host_twins(const char* dos_path);
// What host_path and host_twins give for one DOS path, and whether it names
// an existing entry.
struct HostName {
    std::string host;                // empty for a bad path
    bool exists = false;
    std::vector<std::string> twins;  // as host_twins gives them
};
// The HostName of each of several DOS paths (a null one gives an empty
// HostName), looked up as one call: each directory's times are read once
// for all of them, as for the lookups of one DOS call.
std::vector<HostName> host_names(std::initializer_list<const char*> dos_paths);

// ---- Memory ----------------------------------------------------------------
// 48h with BX = FFFFh: the largest free block in paragraphs (machine.h's
// free_memory() / 16, at most FFFFh).
std::uint16_t dos_largest_block();

// ---- Programs ---------------------------------------------------------------
// 4B00h through the command interpreter: runs %COMSPEC% with the tail
// "/c WORD" (WORD may be empty), or, when COMSPEC is unset, the host shell
// (/bin/sh -c WORD), in the host folder of the current drive's current
// directory (PWD set to it), as a DOS child inherits that directory.  On a
// terminal the screen steps aside while the command runs and is shown
// again after.  Returns the command's exit code, or -1 when it could not be
// started (error 3 when that directory is gone; on the disk in memory of
// disk.h, which has no host folder to run it in, always).
int dos_exec_comspec(const char* word);
// The signal that ended the last command dos_exec_comspec ran (it then
// returned -1 with error 31), or 0.
int dos_exec_signal();

// The interpreter dos_exec_comspec runs: %COMSPEC% with the switch "/c", or
// /bin/sh (started as "sh") with "-c" when COMSPEC is unset or empty.
struct CommandInterpreter {
    std::string program, argv0, flag;
};
CommandInterpreter command_interpreter();

// 4Ch: ends the program with the exit code.  Restores the terminal (or, in
// headless mode, writes out the final screen) first.  Inside the test
// harness it throws pc::ProgramExit instead, so that a test can go on.
[[noreturn]] void dos_exit(int code);
struct ProgramExit { int code; };

// ---- Faults, for tests ---------------------------------------------------------
// Makes the Nth call (counted from the last reset, starting at 1) of an
// operation fail as a full or broken disk would: create and rename return
// -1, write writes nothing and returns -1 (error 29), close returns -1 after
// closing the host file.  0 turns the fault off.  Only calls on file handles
// count: console output (handles 1 and 2) is never faulted.
enum class Op { create, write, close, rename };
void inject_fault(Op op, int nth);
int op_count(Op op);  // calls of op since the last reset

// Closes every open handle, forgets searches, faults and counters, and puts
// every drive's current directory back to where it started.
void reset_dos();

// ---- used inside the layer -------------------------------------------------------
// Sets the drives up from the host's current directory and a PC_DRIVES value
// (nullptr or empty: no mapped drives); the default drive is C:.  Entries it
// cannot use are reported on standard error and skipped.
void setup_drives(const char* pc_drives);
// Maps every drive onto host_dir, each current directory at its root.
void map_all_drives(const std::string& host_dir);

}  // namespace pc

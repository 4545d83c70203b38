// Host files by identity.  Every program opens, creates, renames and
// deletes host files through the layer, and the layer keeps them safe by
// what a file is, not by what it is called:
//
// Inputs and outputs
//   Every file a run reads is noted by identity (device and inode, links
//   followed): each DOS open for reading, each open_input(), and each name
//   a program announces with note_input() before it writes anything (a
//   listing created before its templates are read).  An output -- a DOS
//   create or open for writing, or open_output() -- whose file is one of
//   them is refused, whatever name or link leads to it; so is an output
//   that would be a second host name of an input differing only in case
//   ("orders.tem" beside ORDERS.TEM).  The other way round, a file this run
//   has open for writing is never read as an input.
// Only regular files
//   Inputs and outputs are regular files; a FIFO, socket, device or
//   directory is refused without blocking (the file is opened with
//   O_NONBLOCK and its type checked on the open descriptor).  /dev/null
//   and the standard streams are accepted where a host path is given.
// Writes stay inside
//   Where PC_DRIVES maps a drive to a folder, no create, write, rename or
//   delete lands outside it, through symlinks or not.  A symlink at a name
//   to be written that leads nowhere is refused, never followed.
// Renames never replace
//   A rename fails (error 5) when its new name is taken, also when another
//   process took it a moment ago.
//
// A DOS call refused by one of these rules fails with error 5, and
// refusal() says why in a line that names the files.
#pragma once

#include <string>

namespace pc {

// Why the last DOS call refused with error 5 by one of the rules above
// ("A:\LINK.CFG is INSTALL.CFG, which this run reads"), or empty.  Each
// DOS file call clears it.
const std::string& refusal();

// Notes the file a DOS path names (when it exists) as an input of the run,
// before it is opened.
void note_input(const char* dos_path);

// Opens the host file at `host` for reading, as an input of the run: a
// descriptor, or -1 with `why` set (a text without the path: "not a
// regular file", "No such file or directory", ...).
int open_input(const std::string& host, std::string& why);

// Creates (emptying it) or, with `append`, opens for appending the host file
// at `host`, for an output given by its host path (a page, a graph, a log):
// a descriptor, or -1 with `why` set (a text that names the path and what
// is in the way).  The descriptor stays an open output of the run until
// close_output() closes it.
int open_output(const std::string& host, bool append, std::string& why);
int close_output(int fd);  // close(2)'s result
// (Outputs by host path and the requested standard output below are the
// program's own: reset_dos() and boot() leave them as they are.)

// Whether two host paths, or a host path and an open descriptor, lead to
// one existing file or directory (device and inode, links followed).
bool same_file(const std::string& a, const std::string& b);
bool same_file(int fd, const std::string& host);

// Takes an exclusive lock, for the length of a change, on the file a DOS
// handle has open for reading: false, with refusal() set, when another run
// holds it or the name the handle was opened under no longer leads to that
// file (another run replaced it).  The lock outlives the handle and is let
// go by release_locks() (or reset_dos()).
bool lock_for_change(int handle);
void release_locks();

// Standard output carries what the user asked for (a report, a JSON text):
// when writing it fails (a full disk, /dev/full), the run's exit status
// becomes 1 if it was 0, and one line on standard error says so.
void stdout_is_output(const char* program);

}  // namespace pc

// The disk interface (disk.h) calls these around every file it opens,
// creates, renames or deletes, and the room of the handles as each handle
// is opened and closed (host_files.h says the rules).
#pragma once

#include <sys/stat.h>

#include <string>

namespace pc::detail {

struct Resolved;

// How a DOS call opens a file: for reading (an input of the run), as an
// output (created, emptied, or opened for writing only), or to update it
// in place (read and write: neither).
enum class Access { input, output, update };

// Before a DOS call opens what r names (dry run or not): false, with
// error 5 and refusal() set, when a rule forbids it.  `given` is the path
// as the program gave it, for the message.
bool may_open(const Resolved& r, const char* given, Access access);
// Opens what r names on the host, for a call may_open allowed: the rules
// again on the open descriptor (a file replaced in between), O_TRUNC only
// after them, O_CREAT of a name that does not exist never through a link.
// The descriptor (st its status), or -1 with the DOS error set.
int open_checked(const Resolved& r, const char* given, int flags, bool create, Access access, struct stat& st);
// The handle now has open the file of status st (opened as given/r).
void handle_opened(int handle, const struct stat& st, const Resolved& r, const char* given, Access access);
// The handle is being closed: true when its descriptor holds a change's
// lock, and is to be given to keep_lock() instead of being closed.
bool handle_closed(int handle);
void keep_lock(int fd);
// A change to the entry r names (created, renamed, deleted) stays inside
// the drive's mapped root: false with error 5 and refusal() set otherwise.
bool may_change(const Resolved& r, const char* given);
// rename(2) that never replaces what the new name holds: 0, or -1 with
// errno set (EEXIST when it is taken).
int rename_no_replace(const std::string& from, const std::string& to);

void clear_refusal();
void reset_host_files();
// The exit status once the run's output is out: with standard output
// the requested output and a write to it failed, one line says so on
// standard error and a status of 0 becomes 1.
int final_status(int code);

}  // namespace pc::detail

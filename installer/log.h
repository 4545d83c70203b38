// The log of a run (--log FILE): one event a line, each with a local time
// stamp, appended to the file and written as the run goes, so that a run
// that crashes or is killed leaves every line up to that point.
#pragma once

#include <string>
#include <string_view>

namespace install {

// Tries FILE for appending (created if missing) as an output of the run: a
// FIFO, a device or a file the run reads is refused.  False with the
// message.  reopen_log() opens it for the run once the PC layer has
// started (false with the message); lines go to it from then on.
bool open_log(const std::string& path, std::string& error);
bool reopen_log(std::string& error);
// Writes one event (nothing without a log).  Texts of the program's own
// (code page 437) are written as UTF-8; host names that are UTF-8 already
// stay as they are.  Control bytes are shown as \xHH.  A write that fails
// closes the log and is kept for log_failure().
void log_event(std::string_view text);
bool log_open();
// Closes the log (after the run's last line).
void close_log();

// While the log is open and its lines go straight out, SIGINT, SIGTERM or
// SIGHUP writes its end line ("end: the installation was ended by SIGTERM
// at line N") before the run ends of the signal.  log_at_line tells the
// line being carried out; log_ending, called before the run writes its own
// end line, leaves the ending to it.
void log_at_line(int line);
void log_ending();

// Keeps the events from now on in memory instead of writing them, until
// release_log() writes them (and the later ones go straight out again) or
// drop_log() closes the log without them.
void hold_log();
void release_log();
void drop_log();
// Whether the log is open and is the host file at `host`.
bool log_is(const std::string& host);

// The message of the first log write that failed ("--log FILE: cannot
// write: REASON"), once: empty when none failed or it was taken already.
std::string log_failure();

// Quotes a text for a log line: control characters and the quote itself
// as \xNN.
std::string log_quote(std::string_view text);

}  // namespace install

// The log of a run (--log FILE): one event a line, each with a local time
// stamp, appended to the file and written as the run goes, so that a run
// that crashes or is killed leaves every line up to that point.
#pragma once

#include <string>
#include <string_view>

namespace install {

// Opens FILE for appending (created if missing); false with the message.
bool open_log(const std::string& path, std::string& error);
// Writes one event (nothing without a log).  Texts of the program's own
// (code page 437) are written as UTF-8; host names that are UTF-8 already
// stay as they are.
void log_event(std::string_view text);
bool log_open();
// Closes the log (after the run's last line).
void close_log();

// Quotes a text for a log line: control characters and the quote itself
// as \xNN.
std::string log_quote(std::string_view text);

}  // namespace install

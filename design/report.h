// Where the design code and the converter send what the user should see.
//
// Progress lines go to DOS standard output (the console), exactly as given:
// each begins with its own line break and ends without one.  Problems that
// need the user's attention go to the message window, which waits for a key.
//
// Unattended runs: when nobody can answer a key (the program runs headless,
// its keys coming from standard input), a waiting message window would end
// the whole batch at the first problem, because the PC layer ends the
// program when a waiting read finds the input used up.  A user converting
// many files unattended wants every file tried and every problem in the
// log, so in unattended mode a window message is written to the console
// instead ("\n  - " and the text with the tildes as blanks) and key waits
// are skipped.  The converter chooses the mode at start-up: unattended
// exactly when the PC layer runs headless.  A viewer that loads designs
// can make the console lines silent too.
#pragma once

#include <cstdarg>
#include <initializer_list>
#include <string>

namespace design {

struct ReportMode {
    bool unattended = false;  // no message windows, no key waits
    bool console = true;      // progress lines reach the console
};
void set_report_mode(const ReportMode& m);
const ReportMode& report_mode();

// printf-style progress line to the console (DOS handle 1).
void say(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A message in the message window made of the pieces, laid out one after
// the other as the window lays out the pieces of one message.
void alert(std::initializer_list<std::string> pieces);
// The message window alert() opens when the run is attended: the screen
// library's msg_box_pieces, set by the converter as it starts (the design
// code itself needs no screen); with none, such an alert shows nothing.
using AlertWindow = void (*)(std::initializer_list<std::string> pieces);
void set_alert_window(AlertWindow window);
// Waits for one key press (nothing in unattended mode).
void pause_for_key();

// Puts the mode back to its start values (tests).
void reset_report();

}  // namespace design

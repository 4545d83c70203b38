// The listing: the one output routine (file and screen), the regular pauses
// of the screen listing, the listing line with its number and margin, the
// margin of structure levels (blanks or action-diagram characters), and
// the function header shown on the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

struct ListingState {
    std::string margin;       // grows with the levels; the screen cuts it
    std::string next_margin;
    bool margin_due = false;
    long screen_lines = 0;
    bool force_pause = false;
    std::string line_out;  // the listing line being put together
    // The last four digits of the line number last listed (numbers go up
    // one at a time, so the next one is counted on from these).
    int number_of = -1;
    std::uint32_t digits = 0x30303030;  // "0000", the first digit lowest
};

extern ListingState lst;
void reset_listing();

// Output file: create (true on success), and close after writing out what
// is buffered.  A failed write shows "\nDisc write error" and ends the run
// with exit status 1.
bool out_create(const std::string& name);
void out_close();
// At the common exit: writes out and closes whatever output file is still
// open, so that a run ended early (Esc at a pause, an error) keeps what it
// listed; false (after "\nDisc write error") when that failed.
bool out_finish();

void out_char(char c);
void out_str(std::string_view s);

void print_line();

void margin_empty();
void margin_open(char p, char q);
void margin_close(char c);
void margin_mid(char c);
// Loop, Exit (level_from = the enclosing loop's level) and Return
// (level_from = 0): a mark over the levels from level_from to the last.
void margin_mark(char p, char q, int level_from, int levels);

void screen_line();
void pause_prompt(int key);
void func_header(std::string_view name);

}  // namespace qv

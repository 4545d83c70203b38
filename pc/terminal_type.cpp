// What the system's terminal descriptions say of a terminal type, asked
// without taking a screen (a failed newterm would keep memory for good).
// A file of its own: <term.h> defines a macro for every capability name.
#include "pc/terminal_state.h"

// After our own header, whose names the capability macros would take.
#include <curses.h>
#include <term.h>

namespace pc::term::detail {

TypeFit type_fit(const char* name, int fd) {
    int err = 0;
    if (setupterm(name, fd, &err) != OK) return TypeFit::unknown;
    const char* cup = tigetstr("cup");
    bool addressable = cup && cup != reinterpret_cast<const char*>(-1);
    del_curterm(cur_term);
    return addressable ? TypeFit::screen : TypeFit::no_screen;
}

}  // namespace pc::term::detail

// The two words every program answers before it does anything else:
// --help and --version, taken only as the first argument (whatever
// follows them is ignored).  The answer goes to standard output and the
// process ends; the PC screen is never started, no key is read and no
// file is touched.
#pragma once

#include <string>
#include <string_view>

namespace pc {

// What a program says for --help: its usage and options, then the
// environment of the PC layer, its exit statuses and its manual page.
// "{prog}" in the texts stands for the name the program was started as.
struct HelpText {
    std::string_view usage;        // usage lines, description, arguments, options
    std::string_view exit_status;  // the exit-status lines
    std::string_view man_page;     // e.g. "sdconv(1)"
    bool comspec = false;          // the program runs DOS commands through COMSPEC
};

// The project's version, as set in the build.
std::string_view version();

// The whole --help text for a program started as prog.
std::string help_text(std::string_view prog, const HelpText& help);

// When argv[1] is --help or --version: writes the answer and exits with
// status 0 (1 when standard output cannot be written).  Otherwise returns
// and the program goes on as it always does.
void answer_help_or_version(int argc, char** argv, std::string_view fallback_name,
                            const HelpText& help);

}  // namespace pc

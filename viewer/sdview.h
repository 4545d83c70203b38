// The sdview program: its command line, the designs it is given, and the
// way it ends (always through the PC layer's exit, with status 0 when every
// design was shown, 1 after a refusal, 2 for a wrong command line).
#pragma once

namespace viewer {

[[noreturn]] void sdview_main(int argc, char** argv);

}  // namespace viewer

// The command line of qv-language-server: --help and --version answered,
// a wrong line refused (status 2, the reason and the usage on standard
// error), before the server reads a message.  The server takes no words
// of its own: an editor starts it with none, or with --stdio, the one way
// it talks (standard input and output), which some clients name.
#pragma once

namespace lsp {

// Returns when the server is to run; ends the process otherwise.
void read_command_line(int argc, char** argv);

}  // namespace lsp

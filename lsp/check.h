// QVflow's analysis of one template or library as the editor holds it: the
// open buffers of its folder are put in one folder of the PC layer's disk
// in memory, under their host names, and the file is analysed as
// `QVflow --gnu -C FILE` run in that folder would analyse it.  Files of the
// folder that are not open are not there: only the templates the file
// loads (LOAD_TEM) would be read, and their messages are their own.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace lsp {

// One of QVflow's messages about the file: its line (1 and up), its text
// (UTF-8), and for a function defined twice the line of its first
// definition when that lies in the file too (else 0).
struct Finding {
    int line = 0;
    std::string text;
    int first_line = 0;
};

// Starts the PC layer for the server: no terminal, the console's output
// kept in memory (standard output carries the protocol), the DOS services
// on the disk in memory.  Once, before check_file.
void start_pc_layer();

// The messages of the analysis of the file at host path `path` (absolute),
// one of `open` (host path -> UTF-8 text); none when it is not among them.
std::vector<Finding> check_file(const std::string& path, const std::map<std::string, std::string>& open);

}  // namespace lsp

// QVflow's analysis of one template or library as the editor holds it: the
// open buffers are put on the PC layer's disk in memory, each at its host
// path below the disk's root, and the file is analysed as
// `QVflow --gnu -C FILE` run in its folder would analyse it.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace lsp {

// One of QVflow's messages about the file: its line (1 and up) and its
// text (UTF-8).
struct Finding {
    int line = 0;
    std::string text;
};

// Starts the PC layer for the server: no terminal, the console's output
// kept in memory (standard output carries the protocol), the DOS services
// on the disk in memory.  Once, before check_file.
void start_pc_layer();

// The messages of the analysis of the file at host path `path` (absolute),
// with every buffer of `open` (host path -> UTF-8 text) on the disk.
std::vector<Finding> check_file(const std::string& path, const std::map<std::string, std::string>& open);

}  // namespace lsp

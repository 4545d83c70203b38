// QVflow's runs for the language server, on the PC layer's disk in memory:
// the analysis of one file that the caller has put on that disk, the
// reindented copy QVflow's /E writes of a file's bytes, and the text of a
// file's code page 437 bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analyser/analysis/result.h"

namespace lsp {

// Starts the PC layer for the server: no terminal, the console's output
// kept in memory (standard output carries the protocol), the DOS services
// on a new, empty disk in memory.  Called again, it starts that disk anew.
void start_pc_layer();

// Puts the machine, the keyboard and the DOS state back to their start for
// the next run; the disk in memory outlives them, so the files on it stay.
// DOS gives a directory's aliases (the DOS names of host names DOS cannot
// hold) as the directory is first listed after this, so a name to be given
// to a run by its alias is looked up between this and the run.
void new_run();

// One editor run of QVflow with the command-line words, on the machine and
// the disk in memory as they stand (new_run first): the run ends through
// the common exit, its screen output is dropped; its analysis.
qv::Analysis run_analysis(const std::vector<std::string>& args);

// The reindented copy that QVflow's /E writes of a file holding
// `cp437_bytes`, with `indent` columns a level (0 for none, or 2 to 9), as
// its bytes (code page 437): the listing's lines alone, without line
// numbers, action-diagram characters or variables lists.  The file is
// analysed alone in a scratch folder of the disk in memory (a LOAD_TEM in
// it finds nothing there), as a template when `name` ends in ".TEM" (any
// case) and as a library otherwise.  None for another indentation, or when
// the run gives no copy.
std::optional<std::string> reindent_file(std::string_view cp437_bytes, int indent, std::string_view name = "FILE.TEM");

// Code page 437 bytes as UTF-8 text, one character a byte: ASCII as it is
// (line ends, tabs and the other control bytes too, so the lines and
// columns are those of the file), each byte from 80h as its character.
std::string cp437_text(std::string_view bytes);

}  // namespace lsp

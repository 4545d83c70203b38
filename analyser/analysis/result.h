// What one run's analysis found, as one value for the outputs that come
// after it (the DOT graph, the page): every message with the line it is
// about, every definition's line, the listing lines with their margins,
// the names referred to on each line, the variables lists of every
// section, and with them the files, the function table and the names they
// point into.  The scanner, the listing and the name tables hand the parts
// over through the hooks below as they make them, so the value comes from
// the same single pass as the DOS listing; nothing is kept unless an
// output that needs it is asked for (run_state.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analyser/analysis/names.h"

namespace qv {

struct Diag {
    int file;  // index in file_list
    int line;  // the line the message is about
    std::string text;
};

// A function's or a template's own definition: where its lines begin.
struct DefSite {
    int name;  // stored name (the template's path for a template)
    int file;
    int line;
    bool tem_own;  // a template's own code (its lines before any Function)
};

// A listing line as the DOS listing shows it (code page 437 bytes).
struct KeptLine {
    std::string margin;  // empty when the listing shows none for the line
    std::string text;
};

struct LineRef {
    int line;
    int name;  // stored name referred to
    int kind;  // kind_call or kind_tem_load
};

struct VarSection {
    int file;
    int line;                  // the line at which the section ended
    std::string owner;         // the function or template path
    std::vector<std::string> priv;    // sorted as the DOS list sorts them
    std::vector<std::string> undecl;
};

struct FileKept {
    std::vector<KeptLine> lines;  // lines[i] is source line i + 1
    std::vector<LineRef> refs;    // in the order met
};

struct Analysis {
    std::vector<std::string> files;   // DOS paths, by file index
    std::vector<Diag> messages;
    std::vector<DefSite> definitions;
    std::vector<FileKept> kept;       // by file index
    std::vector<VarSection> variables;
    std::vector<func_rec> records;    // the function table, in its order
    std::vector<std::string> names;   // the stored names, by id

    const std::string& name(int id) const { return names[static_cast<std::size_t>(id)]; }
};

// Starts a run with nothing kept.
void reset_analysis();
// At the end of the run: what the hooks kept, with the run's files, its
// function table and its names; the hooks start over empty.
Analysis take_analysis();

// Hooks of the analysis.
void keep_msg(std::string_view text, int line);
void keep_def(int name, int file, int line, bool tem_own);
// The current line as the listing shows it: its margin (empty when none is
// shown) and its text, trimmed.
void keep_line(std::string_view margin, std::string_view text);
void keep_ref(int name, int kind);  // a stored name
void keep_vars(const std::vector<std::string>& priv, const std::vector<std::string>& undecl);

}  // namespace qv

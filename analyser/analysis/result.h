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

// Where a token stands: its line (1 and up), its first column (0-based,
// in the line's code page 437 bytes, one byte a character) and its length;
// col -1 when only the line is known.
struct Where {
    int line = 0;
    int col = -1;
    int len = 0;
};

struct Diag {
    int file;  // index in file_list
    int line;  // the line the message is about
    std::string text;
    // Editor runs: the token the message is about, when one is known
    // (the word that opens, closes or misplaces a structure, the function
    // name of a function defined twice), else col -1.
    int col = -1;
    int len = 0;
    // The text that mends the message, replacing that token, where the
    // message names it ("Endfor disagrees with current structure,
    // substituting Enddo" gives "Enddo"); empty when none.
    std::string fix;
};

// A function's or a template's own definition: where its lines begin.
struct DefSite {
    int name;  // stored name (the template's path for a template)
    int file;
    int line;
    bool tem_own;  // a template's own code (its lines before any Function)
    // Editor runs: the function name's token on its line (col -1 for a
    // template's own code) and the last line of the definition (the line
    // before the next Function, or the file's last line).
    int col = -1;
    int len = 0;
    int end_line = 0;
};

// A listing line as the DOS listing shows it (code page 437 bytes).
struct KeptLine {
    std::string margin;  // empty when the listing shows none for the line
    std::string text;
};

struct LineRef {
    int line;
    int name;  // stored name referred to
    int kind;  // kind_call or kind_tem_load (editor runs: kind_lib_load too)
    // Editor runs: the token on the line (the called name; the quoted file
    // name of a LOAD_TEM or LOAD_LIB, quotes left out), the stored name of
    // the function whose lines hold it (no_name for a template's own code
    // or a library's lines before its first function) and, for a load, the
    // DOS path of the file it loads as the run's lookup finds it (under
    // the template or library directory, default extension added), empty
    // when no such file exists (a template not found is referred to by its
    // name as written).
    int col = -1;
    int len = 0;
    int owner = -1;
    std::string path;
};

// Editor runs: a name the variables lists count, where it is used.
struct VarUse {
    Where at;
    std::string name;  // as the line writes it
    int owner;         // stored name of the function, no_name outside one
    bool declared;     // on a Private or Parameters line
    bool parameter;    // on a Parameters line
};

// Editor runs: a structure from the line of its opening word to the line
// of its closing word (kw: kw_if, kw_for, kw_while, kw_docase, kw_switch,
// and kw_qvcode for a code segment of a template).  An unterminated one
// ends at the file's last line.
struct Block {
    int kw;
    int from;
    int to;
};

// Editor runs: the kinds of the tokens the scanner tells apart, for an
// editor's colouring.
enum class TokenKind { keyword, function, builtin, variable, comment, text, string };

struct Token {
    Where at;
    TokenKind kind;
};

struct VarSection {
    int file;
    int line;                  // the line at which the section ended
    std::string owner;         // the function or template path
    std::vector<std::string> priv;    // sorted as the DOS list sorts them
    std::vector<std::string> undecl;
};

// Editor runs speak of the file's own lines and of the bytes of each:
// every line number, column and line count below.  Other runs number the
// lines as the scanner reads them, a line longer than its line buffer
// going on as the next line with the next number, as the DOS listing
// numbers them.
struct FileKept {
    // lines[i] is line i + 1 (none in editor runs, whose features read the
    // file's own text).
    std::vector<KeptLine> lines;
    std::vector<LineRef> refs;    // in the order met
    // Editor runs only, in the order met.
    std::vector<VarUse> uses;
    std::vector<Block> blocks;
    std::vector<Token> tokens;  // on each line in column order
    int line_count = 0;         // lines read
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
// A definition on the current line (a function's name the current token).
void keep_def(int name, int file, int line, bool tem_own);
// The current line as the listing shows it: its margin (empty when none is
// shown) and its text, trimmed.  Editor runs keep the line's tokens here
// instead (keep_line_tokens).
void keep_line(std::string_view margin, std::string_view text);
// A reference of the current line to a stored name; `written` is the name
// as the line writes it (a view into the line for a call) or, for a load,
// the name looked up.
void keep_ref(int name, int kind, std::string_view written);
void keep_vars(const std::vector<std::string>& priv, const std::vector<std::string>& undecl);

// Hooks of editor runs (they keep nothing in any other run).
// The token of the message kept last, when it stands on that message's
// line, and the text that mends it.
void keep_msg_token(const Where& at, std::string_view fix = {});
// The quoted file name of the load the next keep_ref keeps (col -1: none).
void keep_load_token(int col, int len);
// A name the variables lists count, at its token on the current line.
void keep_use(std::string_view name, int col, bool declared, bool parameter);
// A structure of the current file from line `from` to line `to` (0: to
// the file's last line).
void keep_block(int kw, int from, int to);
// A token of the current line (or of the line before it, when the line's
// statement went on to the next line); kept once the line is done.
void keep_token(TokenKind kind, int line, int col, int len);
// A built-in function called, where the line writes it.
void keep_builtin(std::string_view written);
// The end of a line's scan: its tokens in column order, none overlapping
// another (the one that starts first stays).
void keep_line_tokens();
// The start of the current file: where each line the scanner reads will
// stand among the file's lines, its bytes read through `handle` before the
// scanner reads any (the handle put back at the file's start).  The
// scanner reads a tab as blanks and a line longer than its line buffer as
// lines of their own, numbered on.
void keep_file_lines(int handle);
// The file's own line that holds line `line` of the current file as the
// scanner reads it (editor runs; else the line itself).
int file_line(int line);
// The end of the current file: its line count, the end of its last
// definition and of its structures still open, the structures in the
// order of their first lines; then every line and column kept for the
// file (and any variables section kept after) put back to the file's own
// lines and the bytes of each (keep_file_lines).
void keep_file_end(int line_count);
// The stored name of the function whose lines the current line is among,
// no_name for a template's own code and a library's lines before its
// first function.
int line_owner();

}  // namespace qv

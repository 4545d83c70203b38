// The per-file scanner and structure checker: reads a template or library
// line by line, classifies each line by its first words, keeps the stack of
// open structures and reports structure errors, notices function
// definitions and ends, and scans expressions for names and calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analyser/analysis/result.h"
#include "pc/dos_text.h"

namespace qv {

// Keyword numbers of kw_list.
enum Kw {
    kw_for = 1, kw_next, kw_endfor, kw_while, kw_enddo, kw_loop, kw_exit, kw_if, kw_else,
    kw_endif, kw_switch, kw_endsw, kw_case, kw_otherwise, kw_endcase, kw_function, kw_return,
    kw_end, kw_do, kw_private, kw_parameters, kw_title, kw_qvcode, kw_endqvcode, kw_docase
};

extern const std::string_view kw_list;
extern const std::string_view lang_words;
extern const std::string_view builtin_funcs;
inline constexpr std::string_view tok_seps = " ()=-+<>[]{}'\"?,;:.!&|*/%";

// The 1-based index of word in a list of words separated by blanks or zero
// bytes (the list ends at an empty word), letters compared without regard
// to case and lengths equal; 0 when absent.  *match receives the word as
// the list holds it.
int list_find(std::string_view list, std::string_view word, std::string_view* match = nullptr);
// The same, for a word whose name_hash (name_table.h) is at hand.
int list_find(std::string_view list, std::string_view word, std::uint64_t hash);
int kw_lookup(std::string_view word);
std::string_view kw_name(int k);

// The analyser's reader of DOS text lines (pc/dos_text.h): a line keeps at
// most cap - 1 characters, and what follows the last line end (nothing
// too) is one more line.  Large libraries are read 64 KiB at a time.
struct LineReader {
    pc::DosLineReader rd{-1, pc::DosLineReader::AtEnd::empty_line, 1 << 16};
    void start(int handle) { rd.start(handle); }
    void stop() { rd.stop(); }
    bool read_line(std::string& out, std::size_t cap) { return rd.read_line(out, cap - 1); }
    bool read_line(std::string_view& out, std::size_t cap) { return rd.read_line(out, cap - 1); }
};

// Template lines are read into a 256-byte line buffer: a longer line goes
// on as the next line, which keeps the listing's numbering of such files
// (an editor's run speaks of the file's own lines all the same: result.h).
inline constexpr std::size_t line_cap = 256;

struct StackEntry {
    int kw;
    int line;
};

// Everything that lives for one file (and the token reader).
struct ScanState {
    LineReader rd;
    std::string_view line;   // the current source line, as read (until the next read)
    std::size_t lpos = 0;    // read position in it
    std::string_view tok;    // the last token, a part of line
    char tok_delim = 0;
    int src_line = 0;

    bool scan_rest = false;
    bool line_counts = false;
    bool angle_line = false;
    bool decl_line = false;
    int last_kw = 0;

    bool in_qv = false;
    bool reachable = true;
    bool func_ended = false;
    bool section_used = false;
    int file_kind = 0;
    std::vector<StackEntry> struct_stack;  // grows with the nesting
    std::vector<int> opener_list;
    std::string pending_msg;  // grows with the messages of the line

    int cur_file = -1;  // index in file_list
    std::string cur_path;

    int qv_from = 0;  // the line the code segment began on
    // Editor runs: the statement's keyword on each line read, by line
    // (col -1 for none; Do and the word after it as one).
    std::vector<Where> line_keywords;
};

extern ScanState scan;
void reset_scanner();

void skip_rest();

// The column of a part of the current line (a view into it), -1 for any
// other text.
int line_col(std::string_view part);

// The message of a function defined a second time.
std::string doubly_defined_message(std::string_view name);

// Editor runs: the end of the current line's scan (its keyword, comment
// and template text found, its tokens kept).
void editor_line_end();

// A message of the current line; about_line names the line it is about
// when that is another (the opening line of an unterminated structure).
void add_msg(std::string_view text, int about_line = 0);
void show_msg(bool force);

// The whole analysis of the path at index file of file_list.
void analyse_file(int file);

}  // namespace qv

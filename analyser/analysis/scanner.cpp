#include "analyser/analysis/scanner.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>
#include <string>

#include "analyser/analysis/console.h"
#include "analyser/analysis/listing.h"
#include "analyser/analysis/minimal.h"
#include "analyser/analysis/name_table.h"
#include "analyser/analysis/names.h"
#include "analyser/analysis/result.h"
#include "analyser/analysis/run_state.h"
#include "analyser/analysis/state.h"
#include "pc/dos.h"
#include "pc/dos_names.h"
#include "pc/host_files.h"

namespace qv {

const std::string_view kw_list =
    "For Next Endfor While Enddo Loop Exit If Else Endif Switch Endsw Case Otherwise "
    "Endcase Function Return End Do Private Parameters Title QVCode EndQVCode DoCase ";

const std::string_view lang_words =
    "BOXES FIELDS VARIABLES VARS MEMVARS OPTIONS DBFS RELATIONS COUNT WHILE ALL WHERE TO "
    "DOWNTO IN CASE WHEN DATE FILE FLAVOR NDXTAG SCREEN TEMPLATE TIME SDFILE GENTAG MULTI "
    "DICTIONARY QVCODE ENDQVCODE ";

const std::string_view builtin_funcs =
    "ALLTRIM APPEND_OUTPUT ARRAY ASC ASK_FOR_BOX ASK_FOR_OPTIONS ASK_FOR_FIELD ASK_FOR_MEMVAR "
    "ASK_FOR_STRING ASK_FOR_NUM ASK_FOR_YN AT BEEP BOX BOX_COLOR_AT BOX_COLOR_TEXT_AT "
    "BOX_IS_EMPTY BOX_IS_PAINTED BOX_TEXT CENTER CHR CLEAR CLOSE_SCREEN COL COLOR_AT "
    "COLOR_TEXT_AT CTRL_IN_STR DBCOLOR EMPTY EVAL FILE FREEMEM GEN_ERROR GEN_MSG GET_NUM "
    "GET_STRING GET_TOKENS GET_YN GRAB_BOX GRAB_OPTION GRAB_FIELD GRAB_MEMVAR GRAB_VAR GRAB_DBF "
    "GRAB_INDEX IIF INCLUDE INKEY INT_COLOR ISALNUM ISALPHA ISDIGIT ISLOWER ISPRINT ISUPPER LEN "
    "LOAD_FORM LOAD_LIB LOAD_TEM LOWER LTRIM MAX MIN MOD NUMBER_OF_BOXES NUMBER_OF_OPTIONS "
    "NUMBER_OF_FIELDS NUMBER_OF_MEMVARS NUMBER_OF_VARS NUMBER_OF_DBFS NUMBER_OF_INDEXES "
    "NUMBER_OF_BOXES_IN_BOX NUMBER_OF_OPTIONS_IN_BOX NUMBER_OF_FIELDS_IN_BOX "
    "NUMBER_OF_MEMVARS_IN_BOX NUMBER_OF_VARS_IN_BOX NUMBER_OF_DBFS_IN_BOX "
    "NUMBER_OF_INDEXES_IN_DBF OPEN_SCREEN OPTION_IS_EMPTY OPTION_IS_PAINTED OVERLAY_FORM PAD "
    "PAUSE PCOUNT QMENU RAT REPLICATE RESTSCREEN RJUST RTRIM ROW SAVESCREEN SAY SET_COLOR "
    "SET_OUTPUT SPACE STR STRANGE_OUTLINE STRIPDIR STRIPTAG STRTRAN STRX SUBSTR TEXT_AT TRACE "
    "TRIM TYPE UNLOAD_FORM UPPER VAL ";

ScanState scan;

namespace {

// Margin characters of the statements (code page 437).
constexpr char ch_down_dbl = '\xD6', ch_vert_dbl = '\xBA', ch_up_dbl = '\xD3';
constexpr char ch_down_light = '\xDA', ch_vert_light = '\xB3', ch_up_light = '\xC0';
constexpr char ch_down_sw = '\xD5', ch_up_sw = '\xD4';
constexpr char ch_loop = '\xCC', ch_horiz_dbl = '\xCD', ch_horiz_light = '\xC4';

struct Pair {
    int opener;
    int closer;
    char closing;
};
constexpr Pair struct_pairs[] = {
    {kw_for, kw_endfor, ch_up_dbl},     {kw_while, kw_enddo, ch_up_dbl},
    {kw_if, kw_endif, ch_up_light},     {kw_switch, kw_endsw, ch_up_sw},
    {kw_docase, kw_endcase, ch_up_sw},
};

// A set of separators as a membership table, so that the token reader
// tests a character with one look instead of a search of the set.
struct SepSet {
    std::array<bool, 256> in{};
    constexpr explicit SepSet(std::string_view seps) {
        for (char c : seps) in[static_cast<unsigned char>(c)] = true;
    }
};

// The sets the scanner reads with.
constexpr SepSet tok_set(tok_seps), brace_set("{"), call_end_set(")*"), dquote_set("{\""),
    squote_set("{'"), qv_end_set(";{\"'"), tem_end_set(";{");

int read_token(const SepSet& seps);
void skip_to(const SepSet& seps) {
    read_token(seps);
    scan.tok = {};
}

// ---- Editor runs: where the tokens stand ----------------------------------------

// The current token on the current line.
Where tok_at() { return {scan.src_line, line_col(scan.tok), static_cast<int>(scan.tok.size())}; }

// The current line from column `from` to its last character that is not a
// blank.
Where rest_from(std::size_t from) {
    std::size_t e = scan.line.size();
    while (e > 0 && scan.line[e - 1] == ' ') --e;
    if (from >= e) return {scan.src_line, -1, 0};
    return {scan.src_line, static_cast<int>(from), static_cast<int>(e - from)};
}

std::size_t skip_blanks(std::size_t at) {
    while (at < scan.line.size() && scan.line[at] == ' ') ++at;
    return at;
}

// The current line's text, without the blanks around it.
Where whole_line() { return rest_from(skip_blanks(0)); }

// The word of the current line that begins at `at` (after blanks), as the
// token reader reads it: up to a separator; col -1 when there is none.
Where word_at(std::size_t at) {
    at = skip_blanks(at);
    std::size_t e = at;
    while (e < scan.line.size() && !tok_set.in[static_cast<unsigned char>(scan.line[e])]) ++e;
    if (e == at) return {scan.src_line, -1, 0};
    return {scan.src_line, static_cast<int>(at), static_cast<int>(e - at)};
}

std::string_view text_of(const Where& w) {
    return w.col < 0 ? std::string_view() : scan.line.substr(static_cast<std::size_t>(w.col), static_cast<std::size_t>(w.len));
}

// Where a statement of the current line begins: after the "<<" of a line
// that begins with it.
std::size_t statement_start() {
    std::size_t at = skip_blanks(0);
    if (!scan.angle_line || at >= scan.line.size() || scan.line[at] != '<') return at;
    at = skip_blanks(at + 1);
    if (at < scan.line.size() && scan.line[at] == '<') ++at;
    return skip_blanks(at);
}

// The statement's keyword on the current line, as classify found it: its
// word, the word after it, and the keyword's whole text (Do and While or
// Case as one).
struct LineKeyword {
    int kw = 0;
    Where word, next, whole;
};
LineKeyword line_keyword() {
    LineKeyword k;
    k.word = word_at(statement_start());
    if (k.word.col < 0) return k;
    k.kw = kw_lookup(text_of(k.word));
    if (!k.kw) return k;
    k.whole = k.word;
    k.next = word_at(static_cast<std::size_t>(k.word.col + k.word.len));
    if (k.kw == kw_do && k.next.col >= 0) {
        const int k2 = kw_lookup(text_of(k.next));
        if (k2 == kw_while || k2 == kw_case) k.whole.len = k.next.col + k.next.len - k.word.col;
    }
    return k;
}

void token(TokenKind kind, const Where& at) { keep_token(kind, at.line, at.col, at.len); }

// A string of the current line, its quotes included: columns [from, end).
void string_token(std::size_t from, std::size_t end) {
    if (end > from) token(TokenKind::string, {scan.src_line, static_cast<int>(from), static_cast<int>(end - from)});
}

// Template text: the stretches of the line outside its expressions in
// curly brackets, each without the blanks around it; a line that begins
// with "*" is text whole.
void text_tokens() {
    const std::string_view l = scan.line;
    std::size_t i = skip_blanks(0);
    if (i >= l.size()) return;
    if (l[i] == '*') {
        token(TokenKind::text, whole_line());
        return;
    }
    while (i < l.size()) {
        const std::size_t b = skip_blanks(i);
        std::size_t e = l.find('{', b);
        if (e == std::string_view::npos) e = l.size();
        std::size_t t = e;
        while (t > b && l[t - 1] == ' ') --t;
        if (t > b) token(TokenKind::text, {scan.src_line, static_cast<int>(b), static_cast<int>(t - b)});
        if (e >= l.size()) break;
        const std::size_t close = l.find('}', e + 1);
        if (close == std::string_view::npos) break;
        i = close + 1;
    }
}

// The token of a message about the statement's keyword.
void keyword_msg(std::string_view fix = {}) {
    if (run_state.editor) keep_msg_token(line_keyword().whole, fix);
}

std::string join_kws(std::span<const int> kws) {
    std::string s;
    for (std::size_t i = 0; i < kws.size(); ++i) {
        if (i) s += " or ";
        s += kw_name(kws[i]);
    }
    return s;
}

// Levels of the margin below stack entry i (Function entries open none).
int level_of(std::size_t i) {
    int n = 0;
    for (std::size_t j = 0; j < i; ++j)
        if (scan.struct_stack[j].kw != kw_function) ++n;
    return n;
}

void open_struct(int k, char p, char q, bool margin) {
    scan.struct_stack.push_back({k, scan.src_line});
    if (margin) margin_open(p, q);
}

int expect_top(std::initializer_list<int> kws) {
    scan.opener_list.assign(kws);
    if (scan.struct_stack.empty()) return -1;
    int top = scan.struct_stack.back().kw;
    for (std::size_t i = 0; i < scan.opener_list.size(); ++i)
        if (scan.opener_list[i] == top) return static_cast<int>(i);
    return -1;
}

void close_struct(int k, std::string_view chars, int pos) {
    char c = pos >= 0 ? chars[static_cast<std::size_t>(pos)] : 0;
    if (pos < 0) {
        const Pair* pair = nullptr;
        if (!scan.struct_stack.empty())
            for (const Pair& p : struct_pairs)
                if (p.opener == scan.struct_stack.back().kw) pair = &p;
        if (!pair) {
            // Nothing open to close (no structure, or only the function):
            // reported like a middle keyword without its structure, and the
            // stack and the margin stay as they are.
            std::string m(kw_name(k));
            m += " has no matching ";
            m += join_kws(scan.opener_list);
            add_msg(m);
            keyword_msg();
            return;
        }
        std::string m(kw_name(k));
        m += " disagrees with current structure, substituting ";
        m += kw_name(pair->closer);
        add_msg(m);
        keyword_msg(kw_name(pair->closer));
        c = pair->closing;
    }
    if (run_state.editor) keep_block(scan.struct_stack.back().kw, scan.struct_stack.back().line, scan.src_line);
    scan.struct_stack.pop_back();
    margin_close(c);
}

void mid_struct(int k, std::string_view chars, int pos) {
    if (pos < 0) {
        std::string m(kw_name(k));
        m += " has no matching ";
        m += join_kws(scan.opener_list);
        add_msg(m);
        keyword_msg();
        return;
    }
    margin_mid(chars[static_cast<std::size_t>(pos)]);
}

int need_enclosing(int k, char p, char q, std::initializer_list<int> kws) {
    auto& st = scan.struct_stack;
    for (std::size_t i = st.size(); i > 0; --i) {
        int kw = st[i - 1].kw;
        for (int want : kws) {
            if (kw != want) continue;
            int levels = level_of(st.size());
            if (k == kw_return)
                margin_mark(p, q, 0, levels);
            else
                margin_mark(p, q, level_of(i - 1), levels);
            return static_cast<int>(i);
        }
    }
    std::string m(kw_name(k));
    m += " is not in a ";
    m += join_kws({kws.begin(), kws.size()});
    add_msg(m);
    keyword_msg();
    return 0;
}

void check_unterminated() {
    while (!scan.struct_stack.empty()) {
        StackEntry e = scan.struct_stack.back();
        scan.struct_stack.pop_back();
        std::string m = "Unterminated ";
        m += kw_name(e.kw);
        m += " from line ";
        // An editor names the file's own line.
        m += std::to_string(run_state.editor ? file_line(e.line) : e.line);
        add_msg(m, e.line);
        if (run_state.editor) {
            // The opening word, and a structure that runs to the file's end.
            const auto at = static_cast<std::size_t>(e.line - 1);
            if (at < scan.line_keywords.size()) keep_msg_token(scan.line_keywords[at]);
            if (e.kw != kw_function) keep_block(e.kw, e.line, 0);
        }
        show_msg(true);
    }
}

}  // namespace

std::string doubly_defined_message(std::string_view name) {
    std::string m = "Doubly-defined function:";
    m += name;
    return m;
}

namespace {

// The name is the current token.
void def_function(const std::string& name) {
    margin_empty();
    vars_report();  // prints only with option V
    reset_var_lists();
    char d = scan.tok_delim;
    if (d != '*' && d != '>' && d != 0) {
        add_msg("Garbage on function line");
        // From the word or the character after the name on.
        if (run_state.editor) keep_msg_token(rest_from(d == ' ' ? scan.lpos : scan.lpos - 1));
    }
    bool known = false;
    // A function named like a built-in function is still stored, so that
    // its lines have an owner and it shows in the cross-reference; calls
    // of that name stay unrecorded, as calls of the built-in.
    cur_func = intern(name, &known, true);
    cur_rec = func_table.size();
    if (pass2) min_select(cur_func);
    if (known) {
        if (has_records(cur_func)) {
            std::string m = doubly_defined_message(name);
            if (pass2 && out_on) {
                m += ", this version ignored.";
                out_on = false;
            }
            add_msg(m);
            if (run_state.editor) keep_msg_token(tok_at());
            show_msg(false);
        }
    }
    if (pass2 && out_on) min_separator(name);
    func_table.push_back({cur_func, scan.cur_file, scan.file_kind + kind_def});
    keep_def(cur_func, scan.cur_file, scan.src_line, false);
    func_header(name);
}

void statement(int k) {
    if (k == kw_do) {
        read_token(tok_set);
        int k2 = kw_lookup(scan.tok);
        scan.last_kw = k2;
        if (k2 == kw_while) {
            k = kw_while;
        } else if (k2 == kw_case) {
            k = kw_docase;
            scan.last_kw = kw_docase;
        } else {
            note_ref(scan.tok, kind_call);
            return;
        }
    }
    bool keep_scan = true;
    switch (k) {
    case kw_for:
        open_struct(k, ch_down_dbl, ch_vert_dbl, true);
        break;
    case kw_while:
        open_struct(k, ch_down_dbl, ch_vert_dbl, true);
        break;
    case kw_next:
        close_struct(k, "\xD3\xD3", expect_top({kw_for, kw_while}));
        keep_scan = false;
        break;
    case kw_endfor:
        close_struct(k, "\xD3", expect_top({kw_for}));
        keep_scan = false;
        break;
    case kw_enddo:
        close_struct(k, "\xD3", expect_top({kw_while}));
        keep_scan = false;
        break;
    case kw_loop:
        need_enclosing(k, ch_loop, ch_horiz_dbl, {kw_for, kw_while});
        break;
    case kw_exit:
        need_enclosing(k, '<', ch_horiz_dbl, {kw_for, kw_while});
        keep_scan = false;
        break;
    case kw_if:
        open_struct(k, ch_down_light, ch_vert_light, true);
        break;
    case kw_else:
        mid_struct(k, "\xC3", expect_top({kw_if}));
        keep_scan = false;
        break;
    case kw_endif:
        close_struct(k, "\xC0\xC0", expect_top({kw_if}));
        keep_scan = false;
        break;
    case kw_switch:
        open_struct(k, ch_down_sw, ch_vert_light, true);
        break;
    case kw_endsw:
        close_struct(k, "\xD4\xD4\xD4", expect_top({kw_switch}));
        keep_scan = false;
        break;
    case kw_case:
        mid_struct(k, "\xC6\xC6\xC6", expect_top({kw_docase, kw_switch}));
        break;
    case kw_otherwise:
        mid_struct(k, "\xC6\xC6\xC6", expect_top({kw_docase, kw_switch}));
        keep_scan = false;
        break;
    case kw_endcase:
        close_struct(k, "\xD4\xD4\xD4", expect_top({kw_docase}));
        keep_scan = false;
        break;
    case kw_function: {
        read_token(tok_set);
        if (scan.tok.empty()) {
            add_msg("Function name missing -- line ignored");
            keyword_msg();
            return;
        }
        std::string name(scan.tok);
        def_function(name);
        check_unterminated();
        scan.struct_stack.push_back({kw_function, scan.src_line});
        scan.scan_rest = false;
        scan.reachable = true;
        return;
    }
    case kw_return: {
        int found = need_enclosing(k, '<', ch_horiz_light, {kw_function});
        if (found && scan.struct_stack.size() == 1) {
            scan.struct_stack.pop_back();
            scan.func_ended = true;
        }
        break;
    }
    case kw_end:
        close_struct(k, "\xD3\xD3\xC0\xD4\xD4",
                     expect_top({kw_for, kw_while, kw_if, kw_switch, kw_docase}));
        keep_scan = false;
        break;
    case kw_private:
    case kw_parameters:
        scan.decl_line = true;
        break;
    case kw_title:
        keep_scan = false;
        break;
    case kw_qvcode:
    case kw_endqvcode:
        break;
    case kw_docase:
        open_struct(k, ch_down_sw, ch_vert_light, true);
        keep_scan = false;
        break;
    default:
        break;
    }
    if (!keep_scan) scan.scan_rest = false;
}

void classify() {
    if (scan.tok.empty() && (scan.tok_delim == 0 || scan.tok_delim == '*')) {
        scan.scan_rest = false;
        scan.line_counts = scan.tok_delim == '*' && !scan.in_qv;
        return;
    }
    scan.line_counts = true;
    if (!scan.tok.empty()) {
        if (!scan.in_qv) return;
        scan.last_kw = kw_lookup(scan.tok);
        if (scan.last_kw) statement(scan.last_kw);
        return;
    }
    if (scan.tok_delim != '<') return;
    read_token(tok_set);
    if (!scan.tok.empty() || scan.tok_delim != '<') return;
    scan.angle_line = true;
    // The second "<" was a delimiter, so this read stays on the line: a
    // line that ends right after "<<" has no keyword (the next line is not
    // drawn in, unlike after a Function or Do that ends its line).
    read_token(tok_set);
    if (scan.tok.empty() && scan.tok_delim == '*') {
        scan.line_counts = false;
        scan.scan_rest = false;
        return;
    }
    scan.last_kw = kw_lookup(scan.tok);
    if (scan.in_qv && scan.last_kw != kw_endqvcode) {
        add_msg("<<..>> construct in qvcode segment");
        // The word after "<<", or the "<<" itself when none follows.
        if (run_state.editor) {
            const Where w = tok_at();
            keep_msg_token(!scan.tok.empty() ? w : Where{scan.src_line, static_cast<int>(skip_blanks(0)), 2});
        }
    }
    if (scan.last_kw == kw_endqvcode) {
        if (!scan.in_qv) {
            add_msg("Endqvcode in non-QV code");
            if (run_state.editor) keep_msg_token(tok_at());
        } else {
            scan.in_qv = false;
            if (run_state.editor) keep_block(kw_qvcode, scan.qv_from, scan.src_line);
        }
        scan.line_counts = false;
        return;
    }
    if (scan.last_kw == kw_qvcode) {
        if (!scan.in_qv) scan.qv_from = scan.src_line;
        scan.in_qv = true;
        scan.line_counts = false;
        return;
    }
    if (scan.last_kw) statement(scan.last_kw);
}

void load_lib(std::string text) {
    if (pass1 || pass2) return;
    if (text.empty() || text[0] != '"') return;
    text.erase(0, 1);
    std::size_t q = text.find('"');
    if (q != std::string::npos) text.resize(q);
    text = upper(text);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::size_t b = 0;
    while (b < text.size() && text[b] == ' ') ++b;
    text.erase(0, b);
    if (base_name(text).find('.') == std::string::npos) text += ".TLB";
    note_ref(text, kind_lib_load);
}

// Editor runs: a LOAD_TEM whose quote stands at `quote` and whose name
// is the current token.  The template is looked up, but not added to the
// files of the run; a template not found is still a reference, with no
// path.
void editor_tem_load(std::size_t quote) {
    // The quoted text runs to the closing quote; without one, to the end
    // of the name.
    const std::size_t close = scan.line.find('"', quote + 1);
    const int name_col = line_col(scan.tok);
    const std::size_t name_end = name_col < 0 ? quote + 1 : static_cast<std::size_t>(name_col) + scan.tok.size();
    const std::size_t text_end = close == std::string_view::npos ? name_end : close;
    string_token(quote, close == std::string_view::npos ? name_end : close + 1);
    const std::string name(scan.tok);
    if (name.empty()) return;
    keep_load_token(static_cast<int>(quote + 1), static_cast<int>(text_end - quote - 1));
    std::string path = name;
    if (find_file(path)) {
        note_ref(path, kind_tem_load);
    } else if (const int id = intern(name); id != no_name) {
        keep_ref(id, kind_tem_load, {});
    }
    keep_load_token(-1, 0);
}

// Editor runs: the quoted file name of a LOAD_LIB (the current token).
void editor_lib_token() {
    const std::string_view t = scan.tok;
    const int col = line_col(t);
    if (t.empty() || t[0] != '"' || col < 0) return;
    const auto at = static_cast<std::size_t>(col);
    // Quotes left out; without a closing quote, the rest of the token.
    const std::size_t close = t.find('"', 1);
    const std::size_t text_end = close == std::string_view::npos ? t.size() : close;
    string_token(at, at + (close == std::string_view::npos ? t.size() : close + 1));
    keep_load_token(col + 1, static_cast<int>(text_end - 1));
}

void scan_call() {
    const std::string_view t = scan.tok;
    if (t.empty() || list_find(lang_words, t)) return;
    note_ref(t, kind_call);
    if (same_text(t, "LOAD_TEM")) {
        read_token(tok_set);
        if (scan.tok.empty() && scan.tok_delim == '"') {
            const std::size_t quote = scan.lpos - 1;
            read_token(tok_set);
            // The name is taken as the template writes it (the file is found
            // whatever the case of its host name); only the default
            // extension added to it is in capitals.
            std::string name(scan.tok);
            if (run_state.editor) {
                editor_tem_load(quote);
            } else if (!name.empty() && find_file(name)) {
                add_file(name);
                note_ref(name, kind_tem_load);
            }
        }
    } else if (same_text(t, "LOAD_LIB")) {
        read_token(call_end_set);
        if (run_state.editor) editor_lib_token();
        load_lib(std::string(scan.tok));
        if (run_state.editor) keep_load_token(-1, 0);
    }
}

// Each line is scanned on its own: a statement continued on the next line
// with a trailing ";" is not joined to it; its continuation is classified
// and scanned like any line (its names are still found).
void scan_line() {
    if (scan.line_counts && !scan.reachable) {
        add_msg("Unreachable code");
        if (run_state.editor) keep_msg_token(whole_line());
        scan.reachable = true;
    }
    if (!scan.scan_rest) return;
    if (scan.last_kw) scan.tok = {};
    if (!scan.in_qv && !scan.angle_line) {
        // Template text: only the expressions in curly brackets are scanned.
        // A first word ended by "{" already stands before the first
        // expression, which is then scanned too.
        if (scan.tok_delim != 0 && scan.tok_delim != '{') read_token(brace_set);
        if (scan.tok_delim == 0) return;
        if (!read_token(tok_set)) return;
    }
    for (;;) {
        char d = scan.tok_delim;
        switch (d) {
        case 0:
            note_var(scan.tok);
            return;
        case '"':
        case '\'': {
            // A string, up to its closing quote or a "{".
            const std::size_t quote = scan.lpos - 1;
            skip_to(d == '"' ? dquote_set : squote_set);
            if (run_state.editor)
                string_token(quote, scan.tok_delim == 0 ? scan.line.size() : scan.tok_delim == '{' ? scan.lpos - 1 : scan.lpos);
            break;
        }
        case '%':
            skip_to(tok_set);
            break;
        case '(':
            scan_call();
            break;
        case '*':
        case '>':
            note_var(scan.tok);
            if (scan.lpos < scan.line.size() && scan.line[scan.lpos] == d) {
                // "**": a comment to the end of the line.
                if (d == '*' && run_state.editor) token(TokenKind::comment, rest_from(scan.lpos - 1));
                return;
            }
            break;
        case '.':
            note_var(scan.tok);
            skip_to(tok_set);
            continue;
        case '}':
            note_var(scan.tok);
            skip_to(scan.in_qv ? qv_end_set : tem_end_set);
            break;
        default:
            note_var(scan.tok);
            break;
        }
        if (scan.tok_delim == 0) continue;
        if (!read_token(tok_set)) return;
    }
}

}  // namespace

// ---- Lists and keywords ---------------------------------------------------------

namespace {

// One of the program's fixed word lists, looked up through a hash table of
// its words, compared without regard to case, instead of a walk: same
// results (the first word in list order that matches, its position and the
// word as listed).
class WordIndex {
public:
    explicit WordIndex(std::string_view list) {
        int n = 0;
        std::size_t i = 0;
        while (i < list.size()) {
            std::size_t j = i;
            while (j < list.size() && list[j] != ' ' && list[j] != '\0') ++j;
            if (j == i) break;
            std::string_view w = list.substr(i, j - i);
            longest_ = std::max(longest_, w.size());
            ++n;
            const std::uint64_t h = name_hash(w);
            if (!words_.find(w, h)) words_.add(w, h, Entry{n, w});  // the first of equal words stays
            i = j + 1;
        }
    }
    int find(std::string_view word, std::uint64_t hash, std::string_view* match) {
        if (word.size() > longest_) return 0;
        const Entry* e = words_.find(word, hash);
        if (!e) return 0;
        if (match) *match = e->word;
        return e->pos;
    }

private:
    struct Entry {
        int pos;  // 1-based position in the list
        std::string_view word;
    };
    NameTable<Entry> words_;
    std::size_t longest_ = 0;
};

// Made at the start (the lists are constants): a lookup needs no check
// that they are made.
WordIndex builtins_index(builtin_funcs), lang_words_index(lang_words);

WordIndex* fixed_index(std::string_view list) {
    if (list.data() == builtin_funcs.data() && list.size() == builtin_funcs.size()) return &builtins_index;
    if (list.data() == lang_words.data() && list.size() == lang_words.size()) return &lang_words_index;
    return nullptr;
}

}  // namespace

int list_find(std::string_view list, std::string_view word, std::string_view* match) {
    if (WordIndex* ix = fixed_index(list)) return ix->find(word, name_hash(word), match);
    int n = 0;
    std::size_t i = 0;
    while (i < list.size()) {
        std::size_t j = i;
        while (j < list.size() && list[j] != ' ' && list[j] != '\0') ++j;
        if (j == i) break;  // an empty word ends the list
        ++n;
        std::string_view w = list.substr(i, j - i);
        if (same_text(w, word)) {
            if (match) *match = w;
            return n;
        }
        i = j + 1;
    }
    return 0;
}

int list_find(std::string_view list, std::string_view word, std::uint64_t hash) {
    if (WordIndex* ix = fixed_index(list)) return ix->find(word, hash, nullptr);
    return list_find(list, word);
}

namespace {

// A keyword matches a word that is the whole keyword, or a start of it of
// 4 or more characters (the first match in list order).  The keywords that
// a word of its first letter and its length could match are listed for
// each pair beforehand, in list order, in capitals.
struct Keyword {
    int n;
    char upper[16];
};
constexpr std::size_t longest_keyword = 15;
using KeywordTable = std::array<std::array<std::vector<Keyword>, longest_keyword + 1>, 26>;

KeywordTable make_keyword_table() {
    KeywordTable t;
    int n = 0;
    std::size_t i = 0;
    while (i < kw_list.size()) {
        std::size_t j = i;
        while (j < kw_list.size() && kw_list[j] != ' ') ++j;
        ++n;
        const std::string_view kw = kw_list.substr(i, j - i);
        i = j + 1;
        if (kw.empty() || kw.size() > longest_keyword) continue;
        const char first = pc::ascii_upper(kw[0]);
        if (first < 'A' || first > 'Z') continue;
        Keyword k{n, {}};
        for (std::size_t c = 0; c < kw.size(); ++c) k.upper[c] = pc::ascii_upper(kw[c]);
        for (std::size_t size = 1; size <= longest_keyword; ++size)
            if (size == kw.size() || (size >= 4 && size < kw.size()))
                t[static_cast<std::size_t>(first - 'A')][size].push_back(k);
    }
    return t;
}

// Made at the start (the list is a constant).
const KeywordTable keyword_table = make_keyword_table();

}  // namespace

int kw_lookup(std::string_view word) {
    if (word.empty() || word.size() > longest_keyword) return 0;
    const char first = pc::ascii_upper(word[0]);
    if (first < 'A' || first > 'Z') return 0;
    for (const Keyword& k : keyword_table[static_cast<std::size_t>(first - 'A')][word.size()]) {
        std::size_t m = 1;
        while (m < word.size() && pc::ascii_upper(word[m]) == k.upper[m]) ++m;
        if (m == word.size()) return k.n;
    }
    return 0;
}

std::string_view kw_name(int k) {
    int n = 0;
    std::size_t i = 0;
    while (i < kw_list.size()) {
        std::size_t j = kw_list.find(' ', i);
        if (++n == k) return kw_list.substr(i, j - i);
        i = j + 1;
    }
    return {};
}

// ---- Lines and tokens -------------------------------------------------------------

namespace {
int read_token(const SepSet& seps) {
    if (scan.tok_delim == 0) {
        if (!scan.rd.read_line(scan.line, line_cap)) {
            scan.tok = {};
            return 0;
        }
        ++scan.src_line;
        scan.lpos = 0;
    }
    // The position is kept in a local while the bytes are looked at (a
    // byte read could be the stored position, for all the compiler knows).
    const std::string_view l = scan.line;
    std::size_t p = scan.lpos;
    const std::array<bool, 256>& sep = seps.in;
    auto is_sep_char = [&](char c) { return sep[static_cast<unsigned char>(c)]; };
    while (p < l.size() && l[p] == ' ') ++p;
    const std::size_t b = p;
    while (p < l.size() && !is_sep_char(l[p])) ++p;
    scan.tok = l.substr(b, p - b);
    char delim = 0;
    if (p < l.size()) {
        delim = l[p++];
        if (delim == ' ') {
            while (p < l.size() && l[p] == ' ') ++p;
            if (p >= l.size())
                delim = 0;
            else if (is_sep_char(l[p]))
                delim = l[p++];
        }
    }
    scan.tok_delim = delim;
    scan.lpos = p;
    return 1;
}
}  // namespace

int line_col(std::string_view part) {
    const auto begin = reinterpret_cast<std::uintptr_t>(scan.line.data());
    const auto at = reinterpret_cast<std::uintptr_t>(part.data());
    if (part.data() == nullptr || at < begin || at + part.size() > begin + scan.line.size()) return -1;
    return static_cast<int>(at - begin);
}

void editor_line_end() {
    const std::string_view l = scan.line;
    Where keyword;
    if (scan.angle_line || scan.in_qv) {
        // A line of code: a comment ("*", or "<<*"), or a statement.
        const std::size_t at = statement_start();
        if (at < l.size() && l[at] == '*') {
            token(TokenKind::comment, whole_line());
        } else if (const LineKeyword k = line_keyword(); k.kw) {
            keyword = k.whole;
            token(TokenKind::keyword, k.word);
            if (k.whole.len != k.word.len) token(TokenKind::keyword, k.next);
            if (k.kw == kw_function && k.next.col >= 0) {
                // Its name, and a comment after it.
                token(TokenKind::function, k.next);
                const std::size_t after = skip_blanks(static_cast<std::size_t>(k.next.col + k.next.len));
                if (after < l.size() && l[after] == '*') token(TokenKind::comment, rest_from(after));
            }
        }
    } else if (scan.line_counts) {
        text_tokens();
    }
    if (scan.src_line > 0) {
        const auto n = static_cast<std::size_t>(scan.src_line);
        if (scan.line_keywords.size() < n) scan.line_keywords.resize(n);
        scan.line_keywords[n - 1] = keyword;
    }
    keep_line_tokens();
}

void skip_rest() {
    scan.lpos = scan.line.size();
    scan.tok_delim = 0;
}


// ---- Messages -------------------------------------------------------------------

void add_msg(std::string_view text, int about_line) {
    keep_msg(text, about_line ? about_line : scan.src_line);
    scan.pending_msg += text;
    scan.scan_rest = false;
}

void show_msg(bool force) {
    if (scan.pending_msg.empty()) return;
    con_attr(attr_reverse);
    if (force || con_col() + static_cast<int>(scan.pending_msg.size()) > 63)
        tty("\n\t");
    else
        tty("     ");
    tty(scan.pending_msg);
    tty(" ");
    con_attr(attr_normal);
    tty(" at line ");
    tty(std::to_string(scan.src_line));
    scan.pending_msg.clear();
    lst.force_pause = true;
}

// ---- One file ----------------------------------------------------------------------

namespace {

// A fresh state for the next file, its reader's buffer the one already made.
void fresh_scan() {
    LineReader rd = std::move(scan.rd);
    scan = ScanState{};
    scan.rd = std::move(rd);
    scan.rd.start(-1);
}

}  // namespace

void reset_scanner() { fresh_scan(); }

void analyse_file(int file) {
    const std::string path = file_list[static_cast<std::size_t>(file)];
    int fd = pc::dos_open(path.c_str(), pc::read_only);
    if (fd < 0) {
        keep_cannot_open(path);
        tty("\nCannot open file ");
        tty(path);
        tty("!!");
        common_exit();
    }
    pc::File input(fd);
    if (reindent) {
        // A copy with the file's own extension would replace the file
        // while it is read: refused before anything is written.
        if (same_text(ext_of(path), reindent_ext)) {
            tty("\nReindented copy of ");
            tty(path);
            tty(" would replace it: extension ");
            tty(reindent_ext);
            tty(" refused");
            common_exit();
        }
        out_name = cut_ext(path) + reindent_ext;
        if (!out_create(out_name)) {
            // Refused by the PC layer when the copy would land on a file
            // the run reads: it says which.
            const std::string why = pc::refusal();
            tty("\nCannot create file ");
            tty(out_name);
            if (!why.empty()) {
                tty(": ");
                tty(why);
            }
            common_exit(1);
        }
    }
    fresh_scan();
    scan.cur_file = file;
    scan.cur_path = path;
    // An editor's run reads the file first on its own (then from its start).
    if (run_state.editor) keep_file_lines(fd);
    scan.rd.start(fd);
    if (is_tem(path)) {
        scan.file_kind = kind_tem;
        cur_func = intern(path, nullptr, true);
        cur_rec = func_table.size();
        func_table.push_back({cur_func, -1, kind_tem + kind_def});
        keep_def(cur_func, file, 1, true);
    } else {
        scan.file_kind = 0;
    }
    if (pass2 && title_due) {
        // The title names the template even when libraries stand before it
        // in the file list, so that their functions do not come ahead of
        // a title naming a library.
        std::string tem = path;
        for (const auto& p : file_list)
            if (is_tem(p)) {
                tem = p;
                break;
            }
        min_title(tem);
        title_due = false;
    }
    tty("\n\n\t\tAnalyzing file ");
    con_attr(attr_reverse);
    tty(path);
    tty(" ");
    con_attr(attr_normal);
    margin_empty();
    reset_var_lists();

    while (read_token(tok_set)) {
        scan.scan_rest = true;
        scan.line_counts = false;
        scan.angle_line = false;
        scan.decl_line = false;
        if (scan.func_ended) {
            vars_report();
            scan.reachable = false;
            scan.func_ended = false;
            scan.section_used = false;
            if (pass2 && out_on) min_function_end();
        }
        classify();
        scan_line();
        print_line();
        // With no listing line feeds (L off, pass 1) the messages of the
        // line are shown at its end, with its own line number, instead of
        // piling up until some later line feed.
        show_msg(false);
        skip_rest();
        if (scan.line_counts) scan.section_used = true;
    }
    scan.rd.stop();
    input.close();
    check_unterminated();
    if (run_state.editor) {
        if (scan.in_qv) keep_block(kw_qvcode, scan.qv_from, 0);
        keep_file_end(scan.src_line);
    }
    vars_report();
    if (reindent) out_close();
}

}  // namespace qv

#include "analyser/analysis/result.h"

#include <algorithm>

#include "analyser/analysis/names.h"
#include "analyser/analysis/run_state.h"
#include "analyser/analysis/scanner.h"
#include "analyser/analysis/state.h"
#include "pc/cp437.h"
#include "pc/dos.h"

namespace qv {

namespace {

// What the hooks have kept so far in this run.
Analysis kept_so_far;

FileKept& kept_file() {
    auto f = static_cast<std::size_t>(scan.cur_file);
    if (kept_so_far.kept.size() <= f) kept_so_far.kept.resize(f + 1);
    return kept_so_far.kept[f];
}

// Editor runs: the definition of the current file whose last line is not
// known yet (index in definitions, -1 for none), the token of the load
// the next reference is, and the tokens of the line being scanned.
struct EditorKept {
    int open_def = -1;
    Where load;
    std::vector<Token> line_tokens;
};
EditorKept editor_kept;

// The DOS path of a library that LOAD_LIB names, as the library lookup
// finds it (under the library directory, .TLB added), or empty when no
// such file exists.
std::string library_path(std::string_view name) {
    const std::string path = default_path(std::string(name), 1);
    if (pc::dos_is_dir(path.c_str())) return {};
    const int h = pc::dos_open(path.c_str(), pc::read_only);
    if (h < 0) return {};
    pc::dos_close(h);
    return path;
}

// For each line of a file as the scanner reads it (tabs to blanks up to
// the next multiple of 8 columns, at most line_chars characters a line,
// what follows going on as the next line), the byte of the file's line
// that each column was read from; empty for a line read as it stands.
std::vector<std::vector<int>> tab_columns(std::string_view bytes, std::size_t line_chars) {
    std::vector<std::vector<int>> lines;
    std::vector<int> cols;  // the current line's, one per column
    bool tabs = false;
    int at = 0;  // byte of the current line
    auto end_line = [&] {
        lines.push_back(tabs ? std::move(cols) : std::vector<int>{});
        cols.clear();
        tabs = false;
        at = 0;
    };
    std::size_t i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (cols.size() >= line_chars) {
            // A full line: a line end right after it belongs to it.
            if (c == '\n') {
                ++i;
            } else if (c == '\r') {
                ++i;
                if (i < bytes.size() && bytes[i] == '\n') ++i;
            }
            end_line();
            continue;
        }
        ++i;
        if (c == '\x1A') {
            end_line();
            return lines;
        }
        if (c == '\r') {
            if (i < bytes.size() && bytes[i] == '\n') ++i;
            end_line();
        } else if (c == '\n') {
            end_line();
        } else if (c == '\t') {
            tabs = true;
            do cols.push_back(at);
            while (cols.size() % 8 != 0 && cols.size() < line_chars);
            ++at;
        } else {
            cols.push_back(at++);
        }
    }
    end_line();  // what follows the last line end is one more line
    return lines;
}

// A token's columns in the blanks a line was read with, as the bytes of
// the line (cols as tab_columns gives them).
void put_back(const std::vector<std::vector<int>>& lines, int line, int& col, int& len) {
    if (col < 0 || line < 1 || static_cast<std::size_t>(line) > lines.size()) return;
    const std::vector<int>& cols = lines[static_cast<std::size_t>(line) - 1];
    if (cols.empty()) return;
    const int n = static_cast<int>(cols.size());
    auto byte_of = [&](int c) { return c < n ? cols[static_cast<std::size_t>(c)] : cols.back() + 1 + (c - n); };
    const int first = byte_of(col);
    const int last = len > 0 ? byte_of(col + len - 1) : first - 1;
    col = first;
    len = last + 1 - first;
}

}  // namespace

void reset_analysis() {
    kept_so_far = Analysis{};
    editor_kept = EditorKept{};
}

Analysis take_analysis() {
    Analysis a = std::move(kept_so_far);
    kept_so_far = Analysis{};
    a.files = file_list;
    a.records = func_table;
    a.names.reserve(static_cast<std::size_t>(names_count()));
    for (int id = 0; id < names_count(); ++id) a.names.push_back(name_text(id));
    return a;
}

void keep_msg(std::string_view text, int line) {
    if ((!run_state.gnu && !run_state.page) || scan.cur_file < 0) return;
    run_state.messages = true;
    Diag d{scan.cur_file, line, std::string(text)};
    if (run_state.gnu) {
        std::string l = user_path(file_list[static_cast<std::size_t>(d.file)]);
        l += ':';
        l += std::to_string(line);
        l += ": ";
        l += pc::cp437_to_utf8(text);
        err_line(l);
        // A function defined twice: where the first definition is, as
        // compilers point at a previous one.
        if (text.starts_with("Doubly-defined function:"))
            for (const DefSite& def : kept_so_far.definitions)
                if (def.name == cur_func && !def.tem_own) {
                    err_line(user_path(file_list[static_cast<std::size_t>(def.file)]) + ":" +
                             std::to_string(def.line) + ": note: first defined here");
                    break;
                }
    }
    kept_so_far.messages.push_back(std::move(d));
}

void keep_def(int name, int file, int line, bool tem_own) {
    if (!run_state.keep && !run_state.gnu) return;
    std::vector<DefSite>& defs = kept_so_far.definitions;
    if (run_state.editor) {
        // The definition before it in the file ends on the line before.
        if (editor_kept.open_def >= 0 && defs[static_cast<std::size_t>(editor_kept.open_def)].file == file)
            defs[static_cast<std::size_t>(editor_kept.open_def)].end_line = line - 1;
        editor_kept.open_def = static_cast<int>(defs.size());
    }
    defs.push_back({name, file, line, tem_own});
    if (run_state.editor && !tem_own) {
        defs.back().col = line_col(scan.tok);
        defs.back().len = defs.back().col < 0 ? 0 : static_cast<int>(scan.tok.size());
    }
}

void keep_line(std::string_view margin, std::string_view text) {
    if (!run_state.page || scan.cur_file < 0) return;
    if (run_state.editor) editor_line_end();
    // A line longer than the line buffer goes on as the next line with the
    // next number, so the numbers and the kept lines stay in step.
    auto n = static_cast<std::size_t>(scan.src_line);
    if (n == 0) return;
    FileKept& f = kept_file();
    if (f.lines.size() < n) f.lines.resize(n);
    f.lines[n - 1] = {std::string(margin), std::string(text)};
}

void keep_ref(int id, int kind, std::string_view written) {
    if (!run_state.page || scan.cur_file < 0) return;
    if (!run_state.editor) {
        if (kind != kind_call && kind != kind_tem_load) return;
        kept_file().refs.push_back({scan.src_line, id, kind});
        return;
    }
    LineRef r{scan.src_line, id, kind};
    r.owner = line_owner();
    if (kind == kind_call) {
        r.col = line_col(written);
        r.len = r.col < 0 ? 0 : static_cast<int>(written.size());
        keep_token(TokenKind::function, r.line, r.col, r.len);
    } else {
        r.col = editor_kept.load.col;
        r.len = editor_kept.load.len;
        // A template load names the path the lookup found.
        r.path = kind == kind_tem_load ? std::string(written) : library_path(written);
    }
    editor_kept.load = Where{};
    kept_file().refs.push_back(std::move(r));
}

void keep_vars(const std::vector<std::string>& priv, const std::vector<std::string>& undecl) {
    if (!run_state.page || scan.cur_file < 0) return;
    VarSection s;
    s.file = scan.cur_file;
    s.line = scan.src_line;
    s.owner = cur_func == no_name ? scan.cur_path : name_text(cur_func);
    s.priv = priv;
    s.undecl = undecl;
    std::sort(s.priv.begin(), s.priv.end());
    std::sort(s.undecl.begin(), s.undecl.end());
    kept_so_far.variables.push_back(std::move(s));
}

// ---- Editor runs -------------------------------------------------------------------

int line_owner() {
    if (cur_func == no_name || cur_rec >= func_table.size()) return no_name;
    const func_rec& r = func_table[cur_rec];
    // A function's definition record names the file that defines it; a
    // template's own record names none, and an owner left from another
    // file is not this file's.
    const bool function_here = (r.fr_kind & kind_def) && r.fr_owner == cur_func && r.fr_target == scan.cur_file;
    return function_here ? cur_func : no_name;
}

void keep_msg_token(const Where& at, std::string_view fix) {
    if (!run_state.editor || kept_so_far.messages.empty() || at.col < 0) return;
    Diag& d = kept_so_far.messages.back();
    if (d.file != scan.cur_file || d.line != at.line || d.col >= 0) return;
    d.col = at.col;
    d.len = at.len;
    d.fix = fix;
}

void keep_load_token(int col, int len) {
    if (!run_state.editor) return;
    editor_kept.load = Where{scan.src_line, col, col < 0 ? 0 : len};
}

void keep_use(std::string_view name, int col, bool declared, bool parameter) {
    if (!run_state.editor || scan.cur_file < 0) return;
    const Where at{scan.src_line, col, col < 0 ? 0 : static_cast<int>(name.size())};
    kept_file().uses.push_back({at, std::string(name), line_owner(), declared, parameter});
    keep_token(TokenKind::variable, at.line, at.col, at.len);
}

void keep_block(int kw, int from, int to) {
    if (!run_state.editor || scan.cur_file < 0) return;
    kept_file().blocks.push_back({kw, from, to});
}

void keep_token(TokenKind kind, int line, int col, int len) {
    if (!run_state.editor || col < 0 || len <= 0) return;
    editor_kept.line_tokens.push_back({{line, col, len}, kind});
}

void keep_builtin(std::string_view written) {
    if (!run_state.editor) return;
    keep_token(TokenKind::builtin, scan.src_line, line_col(written), static_cast<int>(written.size()));
}

void keep_line_tokens() {
    std::vector<Token>& pending = editor_kept.line_tokens;
    if (pending.empty()) return;
    if (scan.cur_file >= 0) {
        std::stable_sort(pending.begin(), pending.end(), [](const Token& a, const Token& b) {
            return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.col < b.at.col;
        });
        std::vector<Token>& kept = kept_file().tokens;
        for (const Token& t : pending) {
            if (!kept.empty()) {
                const Where& last = kept.back().at;
                if (last.line > t.at.line || (last.line == t.at.line && last.col + last.len > t.at.col)) continue;
            }
            kept.push_back(t);
        }
    }
    pending.clear();
}

void keep_file_end(int line_count, const std::string& path) {
    if (!run_state.editor || scan.cur_file < 0) return;
    keep_line_tokens();
    FileKept& f = kept_file();
    f.line_count = line_count;
    std::vector<DefSite>& defs = kept_so_far.definitions;
    if (editor_kept.open_def >= 0 && defs[static_cast<std::size_t>(editor_kept.open_def)].file == scan.cur_file)
        defs[static_cast<std::size_t>(editor_kept.open_def)].end_line = line_count;
    editor_kept.open_def = -1;
    // Kept as they closed: put in the order of their first lines.
    for (Block& b : f.blocks)
        if (b.to == 0) b.to = line_count;
    std::stable_sort(f.blocks.begin(), f.blocks.end(), [](const Block& a, const Block& b) { return a.from < b.from; });

    // The scanner read each tab as blanks: the columns of lines that held
    // one are put back to the bytes of the file.
    std::string bytes;
    const int h = pc::dos_open(path.c_str(), pc::read_only);
    if (h < 0) return;
    char buf[4096];
    for (int n; (n = pc::dos_read(h, buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<std::size_t>(n));
    pc::dos_close(h);
    if (bytes.find('\t') == std::string::npos) return;
    const auto lines = tab_columns(bytes, line_cap - 1);
    const int file = scan.cur_file;
    for (Diag& d : kept_so_far.messages)
        if (d.file == file) put_back(lines, d.line, d.col, d.len);
    for (DefSite& d : defs)
        if (d.file == file) put_back(lines, d.line, d.col, d.len);
    for (LineRef& r : f.refs) put_back(lines, r.line, r.col, r.len);
    for (VarUse& u : f.uses) put_back(lines, u.at.line, u.at.col, u.at.len);
    for (Token& t : f.tokens) put_back(lines, t.at.line, t.at.col, t.at.len);
}

}  // namespace qv

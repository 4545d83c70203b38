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

// Where a line as the scanner read it stands in the file: the file's own
// line (1 and up) and the byte of that line its first column was read
// from; for a line that held a tab, the byte each column was read from
// (empty for a line without one, whose columns are the bytes from
// `offset` on).
struct ReadLine {
    int line;
    int offset;
    std::vector<int> cols;
};

// Editor runs: where the lines the scanner reads of the current file
// stand in it, found as the file starts (keep_file_lines); `read` is empty
// when each is the file's line of its number, without a tab.  `ended`: the
// file's end was kept, and what is kept after it is put in the file's
// lines at once.
struct FileLines {
    int file = -1;
    bool ended = false;
    std::vector<ReadLine> read;
};
FileLines file_lines;

// The lines of a file as the scanner reads them (the reader of scanner.h:
// tabs to blanks up to the next multiple of 8 columns, at most line_chars
// characters a line, what follows going on as the next line, a line end
// right after a full line belonging to it, and what follows the last line
// end one more line), each with where it stands in the file; empty when
// no line was cut and none held a tab.
std::vector<ReadLine> read_lines(std::string_view bytes, std::size_t line_chars) {
    std::vector<ReadLine> lines;
    // Most files: no tab, no Ctrl-Z and every line shorter than the line
    // buffer, so each line read is the file's line of its number.
    // (A line is taken here to run from line feed to line feed, a carriage
    // return counted in: at most longer than the reader has it.)
    if (bytes.find('\t') == std::string_view::npos && bytes.find('\x1A') == std::string_view::npos) {
        bool short_lines = true;
        for (std::size_t b = 0; short_lines && b < bytes.size();) {
            const std::size_t e = std::min(bytes.find('\n', b), bytes.size());
            short_lines = e - b < line_chars;
            b = e + 1;
        }
        if (short_lines) return lines;
    }
    bool moved = false;
    int line = 1;
    int at = 0;  // byte of the file's line
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    for (bool done = false; !done;) {
        ReadLine r{line, at, {}};
        std::size_t width = 0;  // columns read
        bool ended = false;
        for (;;) {
            if (width >= line_chars) {
                if (i < n && bytes[i] == '\n') {
                    ++i;
                    ended = true;
                } else if (i < n && bytes[i] == '\r') {
                    ++i;
                    if (i < n && bytes[i] == '\n') ++i;
                    ended = true;
                }
                break;
            }
            if (i >= n || bytes[i] == '\x1A') {
                done = true;
                break;
            }
            const char c = bytes[i++];
            if (c == '\r' || c == '\n') {
                if (c == '\r' && i < n && bytes[i] == '\n') ++i;
                ended = true;
                break;
            }
            if (c == '\t') {
                // The columns before the first tab are the bytes from the
                // offset on.
                if (r.cols.empty())
                    for (std::size_t k = 0; k < width; ++k) r.cols.push_back(r.offset + static_cast<int>(k));
                do {
                    r.cols.push_back(at);
                    ++width;
                } while (width % 8 != 0 && width < line_chars);
            } else {
                if (!r.cols.empty()) r.cols.push_back(at);
                ++width;
            }
            ++at;
        }
        moved = moved || r.offset > 0 || !r.cols.empty();
        lines.push_back(std::move(r));
        if (ended) {
            ++line;
            at = 0;
        }
    }
    if (!moved) lines.clear();
    return lines;
}

// The file's line that holds a line as the scanner read it.
int file_line_of(const std::vector<ReadLine>& read, int line) {
    if (read.empty() || line < 1) return line;
    const auto n = static_cast<int>(read.size());
    return line <= n ? read[static_cast<std::size_t>(line) - 1].line : read.back().line + (line - n);
}

// A token's line and columns as the scanner read them, as the file's line
// and the bytes of that line.
void put_back(const std::vector<ReadLine>& read, int& line, int& col, int& len) {
    if (read.empty() || line < 1 || static_cast<std::size_t>(line) > read.size()) return;
    const ReadLine& r = read[static_cast<std::size_t>(line) - 1];
    line = r.line;
    if (col < 0) return;
    const std::vector<int>& cols = r.cols;
    const int n = static_cast<int>(cols.size());
    auto byte_of = [&](int c) {
        if (cols.empty()) return r.offset + c;
        return c < n ? cols[static_cast<std::size_t>(c)] : cols.back() + 1 + (c - n);
    };
    const int first = byte_of(col);
    const int last = len > 0 ? byte_of(col + len - 1) : first - 1;
    col = first;
    len = last + 1 - first;
}

void put_back(const std::vector<ReadLine>& read, int& line) { line = file_line_of(read, line); }

}  // namespace

void reset_analysis() {
    kept_so_far = Analysis{};
    editor_kept = EditorKept{};
    file_lines = FileLines{};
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
    // An editor's run keeps the line's tokens, not the listing line.
    if (run_state.editor) {
        editor_line_end();
        return;
    }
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
    // Editor runs: a section kept at the end of the file (after its lines
    // were put back) gets the file's own line at once.
    if (run_state.editor && file_lines.ended && file_lines.file == s.file) put_back(file_lines.read, s.line);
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
        // A line's few tokens, nearly in order: sorted in place, those of
        // one place in the order kept.
        const auto before = [](const Token& a, const Token& b) {
            return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.col < b.at.col;
        };
        for (std::size_t i = 1; i < pending.size(); ++i)
            for (std::size_t j = i; j > 0 && before(pending[j], pending[j - 1]); --j) std::swap(pending[j], pending[j - 1]);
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

void keep_file_lines(int h) {
    if (!run_state.editor || scan.cur_file < 0) return;
    file_lines = FileLines{scan.cur_file};
    // Read in one go into a buffer kept from file to file (and on, should
    // the file be longer than its size said).
    static std::string bytes;
    const long size = pc::dos_seek(h, 0, 2);
    bytes.resize(static_cast<std::size_t>(std::max(size, 0L)) + 1);
    std::size_t got = 0;
    if (size >= 0 && pc::dos_seek(h, 0, 0) == 0)
        for (int n = 1; n > 0; got += static_cast<std::size_t>(std::max(n, 0))) {
            if (got == bytes.size()) bytes.resize(2 * bytes.size());
            n = pc::dos_read(h, bytes.data() + got, static_cast<unsigned>(std::min<std::size_t>(bytes.size() - got, 1u << 30)));
        }
    pc::dos_seek(h, 0, 0);
    file_lines.read = read_lines(std::string_view(bytes.data(), got), line_cap - 1);
    if (bytes.size() > (1u << 22)) std::string().swap(bytes);  // not kept for a very large one
}

int file_line(int line) {
    return run_state.editor && file_lines.file == scan.cur_file ? file_line_of(file_lines.read, line) : line;
}

void keep_file_end(int line_count) {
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

    // The scanner read each tab as blanks, and a line longer than its
    // line buffer as lines of their own, numbered on: every line and column
    // kept is put back to the file's own lines and the bytes of each.
    const int file = scan.cur_file;
    file_lines.ended = file_lines.file == file;
    if (!file_lines.ended || file_lines.read.empty()) return;
    const std::vector<ReadLine>& read = file_lines.read;
    for (Diag& d : kept_so_far.messages)
        if (d.file == file) put_back(read, d.line, d.col, d.len);
    for (DefSite& d : defs)
        if (d.file == file) {
            put_back(read, d.line, d.col, d.len);
            put_back(read, d.end_line);
        }
    for (VarSection& v : kept_so_far.variables)
        if (v.file == file) put_back(read, v.line);
    for (LineRef& r : f.refs) put_back(read, r.line, r.col, r.len);
    for (VarUse& u : f.uses) put_back(read, u.at.line, u.at.col, u.at.len);
    for (Token& t : f.tokens) put_back(read, t.at.line, t.at.col, t.at.len);
    for (Block& b : f.blocks) {
        put_back(read, b.from);
        put_back(read, b.to);
    }
    put_back(read, f.line_count);
}

}  // namespace qv

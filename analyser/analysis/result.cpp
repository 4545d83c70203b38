#include "analyser/analysis/result.h"

#include <algorithm>

#include "analyser/analysis/names.h"
#include "analyser/analysis/run_state.h"
#include "analyser/analysis/scanner.h"
#include "analyser/analysis/state.h"
#include "pc/cp437.h"

namespace qv {

namespace {

// What the hooks have kept so far in this run.
Analysis kept_so_far;

FileKept& kept_file() {
    auto f = static_cast<std::size_t>(scan.cur_file);
    if (kept_so_far.kept.size() <= f) kept_so_far.kept.resize(f + 1);
    return kept_so_far.kept[f];
}

}  // namespace

void reset_analysis() { kept_so_far = Analysis{}; }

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
    kept_so_far.definitions.push_back({name, file, line, tem_own});
}

void keep_line(std::string_view margin, std::string_view text) {
    if (!run_state.page || scan.cur_file < 0) return;
    // A line longer than the line buffer goes on as the next line with the
    // next number, so the numbers and the kept lines stay in step.
    auto n = static_cast<std::size_t>(scan.src_line);
    if (n == 0) return;
    FileKept& f = kept_file();
    if (f.lines.size() < n) f.lines.resize(n);
    f.lines[n - 1] = {std::string(margin), std::string(text)};
}

void keep_ref(int id, int kind) {
    if (!run_state.page || scan.cur_file < 0) return;
    if (kind != kind_call && kind != kind_tem_load) return;
    kept_file().refs.push_back({scan.src_line, id, kind});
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

}  // namespace qv

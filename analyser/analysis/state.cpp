#include "analyser/analysis/state.h"

#include <unordered_set>

#include "pc/dos.h"
#include "pc/dos_names.h"
#include "pc/dos_path_pieces.h"
#include "pc/host_files.h"

namespace qv {

bool opt_L, opt_N, opt_V, opt_X, opt_A, opt_S, opt_C;
int indent;
std::string tem_dir, tlb_dir, out_name, reindent_ext;
bool out_on, reindent, pass1, omit_tem_funcs, pass2, title_due;

void reset_options() {
    opt_L = opt_N = opt_V = opt_X = opt_A = opt_S = opt_C = true;
    indent = 3;
    tem_dir.clear();
    tlb_dir.clear();
    out_name.clear();
    reindent_ext.clear();
    out_on = reindent = pass1 = omit_tem_funcs = pass2 = false;
    title_due = true;
}

std::vector<std::string> file_list;
int file_count = 0;
namespace {
std::size_t read_pos = 0;
// Changes together with file_list, so a duplicate is found without walking the list.
std::unordered_set<std::string> listed;  // upper-case forms of file_list
}  // namespace

void reset_file_list() {
    file_list.clear();
    listed.clear();
    file_count = 0;
    read_pos = 0;
}

int add_file(const std::string& path) {
    if (!listed.insert(upper(path)).second) return 0;
    // Known as an input from now on, before it is read: the listing of /O
    // and the reindented copies are created before the files they are
    // made from are opened, and must never land on one of them.
    pc::note_input(path.c_str());
    file_list.push_back(path);
    ++file_count;
    return 1;
}

int next_file() {
    // An index survives the vector growing between calls. The -1 is not final: a path added
    // afterwards is returned by the next call.
    if (read_pos >= file_list.size()) return -1;
    return static_cast<int>(read_pos++);
}

bool is_sep(char c) { return pc::is_dos_sep(c); }

std::string base_name(std::string_view path) { return std::string(pc::name_part(path)); }

std::string cut_ext(std::string_view path) { return std::string(pc::without_ext(path)); }

std::string ext_of(std::string_view path) { return std::string(pc::ext_part(path)); }

bool is_tem(std::string_view path) {
    // The length test comes first because size() - 4 would wrap round on a shorter path.
    return path.size() >= 4 && same_text(path.substr(path.size() - 4), ".TEM");
}

bool has_dir(std::string_view path) { return pc::has_dir(path); }

std::string add_slash(std::string dir) {
    // A directory already ending in a separator keeps it as it is: doubling
    // it would name no directory at all.
    if (!dir.empty() && is_sep(dir.back())) return dir;
    dir += '\\';
    return dir;
}

std::string default_path(const std::string& name, int kind) {
    std::string p = name;
    // The directory is joined as it stands, so it must be empty or end in a separator. With
    // tem_dir "C:\T\", "MENU" of kind 0 becomes "C:\T\MENU.TEM".
    if (!has_dir(p)) p = (kind == 0 ? tem_dir : tlb_dir) + p;
    if (base_name(p).find('.') == std::string::npos) p += kind == 0 ? ".TEM" : ".TLB";
    return p;
}

// The template candidate wins when both exist, and word is left untouched when neither opens.
int find_file(std::string& word) {
    for (int kind = 0; kind < 2; ++kind) {
        std::string cand = default_path(word, kind);
        // Opened rather than searched for, so that host names longer than
        // 8.3 are found as well.
        if (pc::dos_is_dir(cand.c_str())) continue;
        int h = pc::dos_open(cand.c_str(), pc::read_only);
        if (h >= 0) {
            pc::dos_close(h);
            word = cand;
            return 1;
        }
    }
    return 0;
}

std::string upper(std::string_view s) { return pc::ascii_upper(s); }

bool same_text(std::string_view a, std::string_view b) { return pc::ascii_same(a, b); }

}  // namespace qv

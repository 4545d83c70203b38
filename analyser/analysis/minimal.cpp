/*
 * The functions a template needs are found by following call edges in func_table from the owner of
 * its first record, and their names are written out under a header line. A later run reads that
 * list back into required, and min_select then sets out_on so that only listed functions reach the
 * output file. min_separator and min_function_end frame such a function and need out_on still on
 * when they are called.
 */
#include "analyser/analysis/minimal.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "analyser/analysis/console.h"
#include "analyser/analysis/listing.h"
#include "analyser/analysis/names.h"
#include "analyser/analysis/run_state.h"
#include "analyser/analysis/scanner.h"
#include "analyser/analysis/state.h"
#include "pc/dos.h"

namespace qv {

namespace {

constexpr std::string_view min_header = "Minimal function set for template, ";

// The names required by the pass-1 list (stored names); any number.
std::unordered_set<int> required;
// Counts the names read, not the size of the set: a duplicate, or a built-in name that intern
// refuses, adds to it without adding to required.
int req_names = 0;

}  // namespace

void reset_minimal() {
    required.clear();
    req_names = 0;
}

int req_count() { return req_names; }

void write_min_list() {
    if (func_table.empty()) {
        out_char('\n');
        out_str(min_header);
        return;
    }
    // First record of every owner, in table order.
    std::unordered_map<int, std::size_t> first_rec;
    // emplace keeps the index of an owner's first record and ignores the later ones.
    for (std::size_t i = 0; i < func_table.size(); ++i)
        first_rec.emplace(func_table[i].fr_owner, i);

    // The names reached, in the order reached; the list grows with them.
    std::vector<int> need_list{func_table.front().fr_owner};
    std::unordered_set<int> needed{need_list.front()};
    for (std::size_t n = 0; n < need_list.size(); ++n) {
        int name = need_list[n];
        auto it = first_rec.find(name);
        if (it == first_rec.end()) {
            out_str("\nNo source found for ");
            out_str(base_name(name_text(name)));
            continue;
        }
        std::size_t r = it->second;
        if (!(func_table[r].fr_kind & kind_def)) tty("\nInternal error in ref tables.  Continuing");
        for (std::size_t j = r + 1; j < func_table.size() && func_table[j].fr_owner == name; ++j) {
            // Only call edges lead on; a second definition of the same name
            // (defined twice in a row) is passed over like a library load.
            const func_rec& f = func_table[j];
            // The insertion succeeds once per name, so functions that call each other are queued
            // once and the walk ends.
            if (is_call_edge(f) && needed.insert(f.fr_target).second) need_list.push_back(f.fr_target);
        }
    }
    out_char('\n');
    out_str(min_header);
    out_str(name_text(need_list.front()));
    // Entry 0 already stands on the header line. A name without source is listed too, unless its
    // base name holds a dot.
    for (std::size_t n = 1; n < need_list.size(); ++n) {
        std::string base = base_name(name_text(need_list[n]));
        if (base.find('.') != std::string::npos) continue;
        auto it = first_rec.find(need_list[n]);
        if (omit_tem_funcs && it != first_rec.end() && (func_table[it->second].fr_kind & kind_tem))
            continue;
        out_char('\n');
        out_str(base);
    }
}

void read_min_list(const std::string& name) {
    if (name.empty()) {
        tty("\nNo name supplied for minimal function list file.");
        common_exit();
    }
    int fd = pc::dos_open(name.c_str(), pc::read_only);
    if (fd < 0) {
        keep_cannot_open(name);
        tty("\nCannot open minimal function list file ");
        tty(name);
        common_exit();
    }
    pc::File file(fd);
    LineReader rd;
    rd.start(fd);
    std::string line;
    bool header = false;
    while (rd.read_line(line, 256)) {
        // Lines ahead of the header are passed over, since write_min_list may have put its
        // messages about missing source there.
        if (line.compare(0, min_header.size(), min_header) == 0) {
            header = true;
            break;
        }
    }
    if (!header) {
        tty("\n");
        tty(name);
        tty(" is not a minimal function list");
        common_exit();
    }
    req_names = 0;
    while (rd.read_line(line, 256)) {
        // Only the word before the first blank counts, so an indented line becomes empty and is
        // skipped.
        std::size_t b = line.find(' ');
        if (b != std::string::npos) line.resize(b);
        if (line.empty()) continue;
        int id = intern(line);
        if (id != no_name) required.insert(id);
        ++req_names;
    }
    file.close();
    if (req_names == 0) {
        tty("\nNo required function names found");
        common_exit();
    }
}

void min_title(std::string_view tem) {
    bool was = out_on;
    out_on = true;
    out_str("<<Title Minimal function set library for ");
    out_str(tem);
    out_str(">>");
    out_str("\n<<qvcode>>");
    out_str("\n* Warning!  This library can only be loaded by the ");
    out_str(tem);
    out_str(" template.");
    out_on = was;
}

// no_name is never put into required, so it turns the output off.
void min_select(int name) { out_on = required.count(name) != 0; }

void min_separator(std::string_view name) {
    if (!scan.in_qv) out_str("\n<<endqvcode>>");
    out_str("\n\n************************** ");
    out_str(name);
    out_str(" **************************");
}

void min_function_end() {
    // Written while out_on is still on, or the file would miss the mark that pairs with the
    // <<endqvcode>> of min_separator.
    if (!scan.in_qv) out_str("\n<<qvcode>>");
    out_on = false;
}

}  // namespace qv

#include "analyser/analysis/names.h"

#include <algorithm>

#include "analyser/analysis/console.h"
#include "analyser/analysis/listing.h"
#include "analyser/analysis/name_table.h"
#include "analyser/analysis/result.h"
#include "analyser/analysis/run_state.h"
#include "analyser/analysis/scanner.h"
#include "analyser/analysis/state.h"
#include "pc/dos_names.h"
#include "pc/dos_out_file.h"
#include "pc/dos_path_pieces.h"
#include "pc/machine.h"

namespace qv {

std::vector<func_rec> func_table;
int cur_func = no_name;
std::size_t cur_rec = 0;

namespace {

// The name store.  Names are kept whole (no cut to 30 characters), so a
// long name is found again under its full form and two long names that
// share a beginning stay apart.
std::vector<std::string> names;
// Stored name -> id, compared without regard to case.
NameTable<int> name_index;
const std::string no_text;

// A variable list: names as at their first use.  Both grow with the
// section.
struct VarList {
    std::vector<std::string> items;
};

VarList private_list, undecl_list;

// Which lists hold each name of the section (names are compared without
// regard to case): one lookup answers both.  A word of the language is
// never a variable; it is marked so when first met in the section, so that
// the word list is looked at once per name and section.
constexpr unsigned char in_private = 1, in_undecl = 2, is_lang_word = 4;
// Editor runs mark every name of the section, so that the one test of the
// marks that each use makes also finds the uses an editor's run keeps.
constexpr unsigned char editor_uses = 8;
NameTable<unsigned char> var_lists_of;

// Indexes over func_table, kept up to date with the records added since
// their last look, so that a lookup costs the same however large the
// table has grown.  Whatever code appends records, the indexes see them.
struct TableIndex {
    // Names that own at least one record (a definition or a reference).
    std::vector<bool> owner_has_records;
    std::size_t owners_seen = 0;
    // The targets referred to by the records from targets_from on (the
    // current owner's section); every record there is the current owner's.
    // A target is among them when its mark is the current generation (a
    // new section starts a new generation instead of clearing the marks).
    std::vector<std::uint32_t> target_mark;
    std::uint32_t generation = 1;
    std::size_t targets_from = 0, targets_seen = 0;

    bool has_target(int id) const {
        return id >= 0 && static_cast<std::size_t>(id) < target_mark.size() &&
               target_mark[static_cast<std::size_t>(id)] == generation;
    }
    void mark_target(int id) {
        if (id < 0) return;
        const auto i = static_cast<std::size_t>(id);
        if (i >= target_mark.size()) target_mark.resize(i + 1, 0);
        target_mark[i] = generation;
    }

    void clear() {
        owner_has_records.clear();
        owners_seen = 0;
        target_mark.clear();
        ++generation;
        targets_from = targets_seen = 0;
    }
    void catch_up_owners() {
        if (owners_seen > func_table.size()) {
            owner_has_records.clear();
            owners_seen = 0;
        }
        for (; owners_seen < func_table.size(); ++owners_seen) {
            int o = func_table[owners_seen].fr_owner;
            if (o < 0) continue;
            auto i = static_cast<std::size_t>(o);
            if (i >= owner_has_records.size()) owner_has_records.resize(i + 1);
            owner_has_records[i] = true;
        }
    }
    void catch_up_targets() {
        if (targets_from != cur_rec || targets_seen > func_table.size() || targets_seen < targets_from) {
            ++generation;
            targets_from = targets_seen = cur_rec;
        }
        for (; targets_seen < func_table.size(); ++targets_seen) {
            const func_rec& r = func_table[targets_seen];
            if (!(r.fr_kind & kind_def)) mark_target(r.fr_target);
        }
    }
};

TableIndex table_index;

// The reports are put together here and go out a section at a time (and
// every 64 KiB), as one out_str of what would otherwise be many.
struct Report {
    std::vector<char> text;  // its first `used` bytes are the report so far
    std::size_t used = 0;

    std::size_t size() const { return used; }
    void clear() { used = 0; }
    void add(std::string_view s) {
        if (s.size() > text.size() - used) text.resize(std::max(2 * text.size(), used + s.size() + 4096));
        pc::copy_bytes(text.data() + used, s.data(), s.size());
        used += s.size();
    }
};
Report report;
void say(std::string_view text) { report.add(text); }
void said() {
    // Taken out first: a run ended inside (Esc at a pause) leaves nothing
    // behind for the next.
    Report r;
    std::swap(r, report);
    out_str(std::string_view(r.text.data(), r.used));
    r.clear();
    std::swap(r, report);
}

// An item of a list, two blanks before it, on the next line when it would
// reach past column 79: the column counts the whole name; what is written
// is its file-name part (the whole of any name without a backslash or
// drive colon).  put_item_part takes the file-name part already known.
int put_item_part(std::size_t name_size, std::string_view part, int col) {
    int len = static_cast<int>(name_size);
    col += len + 2;
    if (col > 79) {
        say("\n");
        col = len + 2;
    }
    say("  ");
    say(part);
    return col;
}
int put_item(std::string_view name, int col) { return put_item_part(name.size(), pc::name_part(name), col); }

// The cross-reference shows the file-name part of a stored name as an
// item's name (and so the part of that part): both worked out once per
// name instead of once per record.
struct NameParts {
    std::vector<std::uint32_t> part, part_of_part;  // where each begins in the name

    NameParts() : part(names.size()), part_of_part(names.size()) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string_view n = names[i];
            const std::size_t p = pc::name_start(n);
            part[i] = static_cast<std::uint32_t>(p);
            part_of_part[i] = static_cast<std::uint32_t>(p + pc::name_start(n.substr(p)));
        }
    }
    bool stored(int id) const { return id >= 0 && static_cast<std::size_t>(id) < part.size(); }
    // name_part(name_text(id)).
    std::string_view name_part(int id) const {
        if (!stored(id)) return {};
        return std::string_view(names[static_cast<std::size_t>(id)]).substr(part[static_cast<std::size_t>(id)]);
    }
    // put_item(name_part(name_text(id)), col).
    int put(int id, int col) const {
        if (!stored(id)) return put_item(std::string_view(), col);
        const auto i = static_cast<std::size_t>(id);
        const std::string_view n = names[i];
        return put_item_part(n.size() - part[i], n.substr(part_of_part[i]), col);
    }
};

void print_var_list(const VarList& list, std::string_view title) {
    // The order is made in a vector kept from list to list (no memory
    // asked for each).
    static std::vector<const std::string*> sorted;
    sorted.clear();
    for (const auto& s : list.items) sorted.push_back(&s);
    std::sort(sorted.begin(), sorted.end(),
              [](const std::string* a, const std::string* b) { return *a < *b; });
    say("\n\n* ------------------------------------------------ *\n");
    say("    ");
    say(std::to_string(list.items.size()));
    say(title);
    // A library's lines before its first function, in the first file of
    // the run, have no owner: the section is named after the file.
    say(cur_func == no_name ? scan.cur_path : name_text(cur_func));
    say("\n* ------------------------------------------------ *\n");
    int col = 0;
    for (const std::string* s : sorted) col = put_item(*s, col);
}

// Who refers to each stored name, in table order (library loads
// excluded): the referring names of name t are owners[start[t]] up to
// owners[start[t + 1]].
struct Callers {
    std::vector<std::size_t> start;
    std::vector<int> owners;

    Callers() : start(names.size() + 1, 0) {
        auto counts = [](const func_rec& r) {
            return !(r.fr_kind & kind_def) && r.fr_kind != kind_lib_load && r.fr_target >= 0 &&
                   static_cast<std::size_t>(r.fr_target) < names.size();
        };
        for (const func_rec& r : func_table)
            if (counts(r)) ++start[static_cast<std::size_t>(r.fr_target) + 1];
        for (std::size_t t = 1; t < start.size(); ++t) start[t] += start[t - 1];
        owners.resize(start.back());
        std::vector<std::size_t> next(start.begin(), start.end() - 1);
        for (const func_rec& r : func_table)
            if (counts(r)) owners[next[static_cast<std::size_t>(r.fr_target)]++] = r.fr_owner;
    }
};

void callers_of(int owner, const Callers& callers, const NameParts& parts) {
    const auto t = static_cast<std::size_t>(owner);
    if (owner < 0 || t + 1 >= callers.start.size() || callers.start[t] == callers.start[t + 1]) {
        say("  * Nothing * ");
        return;
    }
    int col = 0;
    for (std::size_t i = callers.start[t]; i < callers.start[t + 1]; ++i)
        col = parts.put(callers.owners[i], col);
}

}  // namespace

void reset_names() {
    report.clear();
    names.clear();
    name_index.clear();
    clear_func_table();
    cur_func = no_name;
    cur_rec = 0;
    reset_var_lists();
}

int intern(std::string_view name, bool* known, bool allow_builtin) {
    if (known) *known = true;
    if (name.empty()) return no_name;
    const std::uint64_t hash = name_hash(name);
    if (!allow_builtin && list_find(builtin_funcs, name, hash)) return no_name;
    if (const int* id = name_index.find(name, hash)) return *id;
    if (known) *known = false;
    int id = static_cast<int>(names.size());
    names.emplace_back(name);
    name_index.add(name, hash, id);
    return id;
}

const std::string& name_text(int id) {
    if (id < 0 || id >= static_cast<int>(names.size())) return no_text;
    return names[static_cast<std::size_t>(id)];
}

int names_count() { return static_cast<int>(names.size()); }

void clear_func_table() {
    func_table.clear();
    table_index.clear();
}

bool has_records(int owner) {
    table_index.catch_up_owners();
    return owner >= 0 && static_cast<std::size_t>(owner) < table_index.owner_has_records.size() &&
           table_index.owner_has_records[static_cast<std::size_t>(owner)];
}

void note_ref(std::string_view name, int kind) {
    if (name.empty()) return;
    int id = intern(name);
    if (id == no_name) {
        if (run_state.editor) keep_builtin(name);
        return;
    }
    keep_ref(id, kind, name);
    // Lines without an owner (a library's lines before its first function,
    // in the first file of the run) record no references.
    if (cur_func == no_name) return;
    // Each owner records each target once: the records from cur_rec on
    // are the owner's, and the index holds their targets.
    table_index.catch_up_targets();
    if (table_index.has_target(id)) return;
    func_table.push_back({cur_func, id, kind});
}

void reset_var_lists() {
    private_list.items.clear();
    undecl_list.items.clear();
    // A table grown large by one long section is let go rather than kept
    // for every later one.
    if (var_lists_of.capacity() > 4096)
        var_lists_of.release();
    else
        var_lists_of.clear();
}

void note_var(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return;
    const std::uint64_t hash = name_hash(name);
    unsigned char* found = var_lists_of.find(name, hash);
    if (!found)
        found = &var_lists_of.add(name, hash,
                                  (list_find(lang_words, name, hash) ? is_lang_word : 0) | (run_state.editor ? editor_uses : 0));
    unsigned char& lists = *found;
    if (lists & (is_lang_word | in_private | editor_uses)) {
        if ((lists & (editor_uses | is_lang_word)) == editor_uses)
            keep_use(name, line_col(name), scan.decl_line, scan.decl_line && scan.last_kw == kw_parameters);
        if (lists & (is_lang_word | in_private)) return;
    }
    if (scan.decl_line) {
        lists |= in_private;
        private_list.items.emplace_back(name);
    } else if (!(lists & in_undecl)) {
        lists |= in_undecl;
        undecl_list.items.emplace_back(name);
    }
}

void vars_report() {
    if (scan.section_used) keep_vars(private_list.items, undecl_list.items);
    if (!opt_V || !scan.section_used) return;
    // The sorting needs one 16-bit pointer per name of the larger list,
    // taken from the machine's free memory.
    std::size_t bytes = 2 * std::max(private_list.items.size(), undecl_list.items.size());
    if (!pc::reserve(bytes)) {
        tty("\nNot enuf core for vars listing");
        return;
    }
    print_var_list(private_list, " variables declared private in ");
    print_var_list(undecl_list, " variables not declared in ");
    say("\n* ================================================ *\n\n");
    said();
    pc::release(bytes);
}

void xref_report() {
    lst.force_pause = true;
    // The order of the records (what it takes to work out is let go
    // before the report is put together).
    const std::vector<std::size_t> order = [] {
        // Names compare as their texts do; each name's first eight bytes as one
        // number (big-endian, zeros after a shorter name) settle most
        // comparisons, and only equal ones look at the texts.
        std::vector<std::uint64_t> head(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::uint64_t k = 0;
            for (std::size_t j = 0; j < 8; ++j)
                k = k << 8 | (j < names[i].size() ? static_cast<unsigned char>(names[i][j]) : 0u);
            head[i] = k;
        }
        // Each stored name's place in that order (equal names share one; a
        // record naming no stored name sorts as the empty name, first).
        std::vector<std::uint32_t> ids(names.size());
        for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<std::uint32_t>(i);
        std::sort(ids.begin(), ids.end(), [&head](std::uint32_t a, std::uint32_t b) {
            if (head[a] != head[b]) return head[a] < head[b];
            return names[a] < names[b];
        });
        std::vector<std::uint32_t> rank(names.size());
        std::uint32_t ranks = 0;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const std::string& t = names[ids[i]];
            if (t.empty()) {
                rank[ids[i]] = 0;
                continue;
            }
            if (ranks == 0 || t != names[ids[i - 1]]) ++ranks;
            rank[ids[i]] = ranks;
        }
        // Only the ranks are needed from here on.
        std::vector<std::uint64_t>().swap(head);
        std::vector<std::uint32_t>().swap(ids);
        auto rank_of = [&rank](int id) -> std::uint32_t {
            return id >= 0 && static_cast<std::size_t>(id) < rank.size() ? rank[static_cast<std::size_t>(id)] : 0;
        };
        // The records by owner (a count of each owner's records places them,
        // in table order), then within each owner its definitions first and
        // its references by target, records alike in table order.
        std::vector<std::uint32_t> second(func_table.size());
        std::vector<std::size_t> start(std::size_t{ranks} + 2, 0);
        for (std::size_t i = 0; i < func_table.size(); ++i) {
            const func_rec& x = func_table[i];
            second[i] = (x.fr_kind & kind_def) ? 0 : (std::uint32_t{1} << 31 | rank_of(x.fr_target));
            ++start[rank_of(x.fr_owner) + 1];
        }
        for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
        std::vector<std::size_t> sorted(func_table.size());
        {
            std::vector<std::size_t> next(start.begin(), start.end() - 1);
            for (std::size_t i = 0; i < func_table.size(); ++i) sorted[next[rank_of(func_table[i].fr_owner)]++] = i;
        }
        auto by_second = [&second](std::size_t x, std::size_t y) { return second[x] < second[y]; };
        for (std::size_t k = 0; k + 1 < start.size(); ++k) {
            const auto first = sorted.begin() + static_cast<std::ptrdiff_t>(start[k]);
            const auto last = sorted.begin() + static_cast<std::ptrdiff_t>(start[k + 1]);
            if (last - first > 32) {
                std::stable_sort(first, last, by_second);
                continue;
            }
            for (auto i = first; i != last; ++i)
                for (auto j = i; j != first && by_second(*j, *(j - 1)); --j) std::iter_swap(j, j - 1);
        }
        return sorted;
    }();
    const Callers callers;
    const NameParts parts;

    int counter = 1;
    int col = 0;
    for (std::size_t i : order) {
        const func_rec& r = func_table[i];
        if (r.fr_kind == kind_lib_load) continue;
        if (report.size() >= (1 << 16)) said();
        if (r.fr_kind & kind_def) {
            if (counter == 0) say("\n  * Nothing *");
            say("\n\n");
            callers_of(r.fr_owner, callers, parts);
            say("\n--------> ");
            say(parts.name_part(r.fr_owner));
            if (r.fr_target >= 0 && r.fr_target < static_cast<int>(file_list.size())) {
                say(" in ");
                say(file_list[static_cast<std::size_t>(r.fr_target)]);
            }
            say(" ---------->");
            col = 9999;
            counter = 0;
        } else {
            col = parts.put(r.fr_target, col);
            ++counter;
        }
    }
    if (counter == 0) say("\n  * Nothing *");
    say("\n");
    said();
}

}  // namespace qv

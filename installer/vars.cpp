#include "installer/vars.h"

#include <algorithm>

#include "installer/answers.h"
#include "installer/console.h"
#include "installer/editor.h"
#include "installer/log.h"
#include "pc/dos.h"
#include "pc/dos_names.h"

namespace install {

namespace {

std::array<std::string, var_count - 1> values;  // DR uses src_drive

char up(char c) { return pc::ascii_upper(c); }

install_var& ndx_var() { return var_table[12]; }

// The name of the variable whose value is `value`.
const char* name_of(const std::string& value) {
    for (const auto& v : var_table)
        if (v.value == &value) return v.name;
    return "";
}

// The field of a question: the answer given by name if there is one (true),
// else the keys.
bool answer_field(const char* name, std::string& value, int width) {
    asking(name);
    if (const std::string* a = answer_for(name)) {
        fill_field(value, width, *a);
        log_event("question " + std::string(name) + ": by name " + log_quote(value));
        return true;
    }
    edit_field(value, width);
    log_event("question " + std::string(name) + ": typed " + log_quote(value));
    return false;
}

// The log's line of an accepted answer: the value it gave the variable.
void note(const char* name, const std::string& value) {
    log_event(std::string(name) + " = " + log_quote(value));
}

}  // namespace

std::string src_drive = "A:";

std::array<install_var, var_count> var_table = {{
    {&values[0], value_limit, "QVDIR", ask_dir},
    {&values[1], value_limit, "DBFDIR", ask_dir},
    {&values[2], value_limit, "DEMODIR", ask_dir},
    {&values[3], value_limit, "DICDIR", ask_dir},
    {&values[4], value_limit, "GENDIR", ask_dir},
    {&values[5], value_limit, "GENLIBDIR", ask_dir},
    {&values[6], value_limit, "NDXDIR", ask_dir},
    {&values[7], value_limit, "TEMDIR", ask_dir},
    {&values[8], value_limit, "TLBDIR", ask_dir},
    {&values[9], value_limit, "SDDIR", ask_dir},
    {&values[10], value_limit, "MULTI", ask_onoff},
    {&values[11], value_limit, "LANG", ask_lang},
    {&values[12], short_limit, "NDX", ask_ndx},
    {&src_drive, short_limit, "DR", nullptr},
}};

const std::array<lang_entry, 8> lang_table = {{
    {"Clipper 5.x", "NTX"},
    {"Clipper Summer 87", "NTX"},
    {"dBASE IV", "NDX"},
    {"FoxPro", "IDX"},
    {"FoxBASE+ 2.x", "IDX"},
    {"dBASE III PLUS", "NDX"},
    {"QuickSilver", "NDX"},
    {"dBXL", "NDX"},
}};

void reset_vars() {
    for (auto& v : values) v.clear();
    values[0] = "C:QV";
    src_drive = "A:";
}

void trim(std::string& s) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    auto b = std::find_if_not(s.begin(), s.end(), blank);
    auto e = std::find_if_not(s.rbegin(), s.rend(), blank).base();
    s = (b < e) ? std::string(b, e) : std::string();
}

void upper(std::string& s) {
    for (char& c : s) c = up(c);
}

std::string trimmed_upper(std::string s) {
    trim(s);
    upper(s);
    return s;
}

install_var* find_var(std::string_view name) {
    std::string key(name.substr(0, 39));
    upper(key);
    for (auto& v : var_table)
        if (key == v.name) return &v;
    return nullptr;
}

void set_value(install_var& v, std::string_view text) {
    v.value->assign(text.substr(0, v.limit));
}

int yes_no() {
    for (;;) {
        int k = wait_key();
        int u = pc::ascii_upper(k);
        if (u == 'Y' || u == 'N' || u == 'T' || u == 'F') {
            put_char(static_cast<std::uint8_t>(u));
            return (u == 'Y' || u == 'T') ? 1 : 0;
        }
        pc::dos_write(1, "\x07", 1);
    }
}

int ask_create(std::string_view question) {
    show(question);
    if (const std::string* a = answer_for("CREATE")) {
        const std::string u = trimmed_upper(*a);
        const bool yes = u == "Y" || u == "YES" || u == "T";
        if (!yes && u != "N" && u != "NO" && u != "F") refuse("CREATE", *a, "CREATE takes Y or N");
        put_char(static_cast<std::uint8_t>(yes ? 'Y' : 'N'));
        log_event(std::string("question CREATE: by name ") + log_quote(*a));
        return yes ? 1 : 0;
    }
    int k = wait_key_or_break();
    if (k == key::esc) quit();
    push_back_key(k);
    const int yes = yes_no();
    log_event(std::string("question CREATE: typed ") + (yes ? "Y" : "N"));
    return yes;
}

int ask_dir(std::string& value) {
    const char* name = name_of(value);
    for (;;) {
        const int width = static_cast<int>(value_limit) - cur_col();
        const bool by_name = answer_field(name, value, width);
        const std::string given = value;
        trim(value);
        upper(value);
        // An answer by name that would not fit the field is refused: typed,
        // it would have been cut, and a cut directory is another one.
        if (by_name && static_cast<int>(value.size()) > width)
            refuse(name, given, "the directory does not fit the field of " +
                                    std::to_string(std::max(width, 0)) + " characters");

        // The stored answer carries a drive and, unless it is a bare drive, a
        // trailing backslash.  An answer that would then no longer fit the
        // 79 characters of the value is refused before anything is tried.
        bool has_drive = value.size() >= 2 && value[1] == ':';
        bool needs_slash = !value.empty() && value.back() != '\\' && value.back() != ':';
        std::size_t final_len = value.size() + (has_drive ? 0 : 2) + (needs_slash ? 1 : 0);
        bool ok = false;
        if (final_len > value_limit) {
            if (by_name)
                refuse(name, given, "with its drive and backslash the directory is longer than 79 characters");
            beep();
        } else if (pc::dos_chdir(value.c_str()) == 0) {
            ok = true;
        } else {
            asking("CREATE", "directory " + value);
            log_event("directory " + value + " not found");
            if (ask_create("\nDirectory not found, create it (Y/N)? ")) {
                if (pc::dos_mkdir(value.c_str()) == 0) {
                    show(" -- directory created");
                    log_event("directory " + value + " (" + pc::host_path(value.c_str()) + ") created");
                    ok = true;
                } else {
                    show("\nCannot create this directory");
                    log_event("directory " + value + " cannot be created");
                    if (by_name) refuse(name, given, "the directory cannot be created");
                }
            } else {
                log_event("directory " + value + " not created");
                if (by_name) refuse(name, given, "the directory does not exist and is not to be created");
            }
        }
        if (ok) {
            if (!has_drive) {
                std::string d = {static_cast<char>('A' + pc::dos_get_drive()), ':'};
                value.insert(0, d);
            }
            if (needs_slash) value.push_back('\\');
            note(name, value);
            return 1;
        }
        show("\nPlease re-enter.");
    }
}

int ask_onoff(std::string& value) {
    const int row = cur_row(), col = cur_col();
    for (;;) {
        move_to(row, col);
        const bool by_name = answer_field("MULTI", value, 2);
        const std::string given = value;
        trim(value);
        upper(value);
        if (!value.empty() && (value[0] == 'Y' || value[0] == 'N')) {
            value = value[0] == 'Y' ? "ON" : "OFF";
            note("MULTI", value);
            return 1;
        }
        if (by_name) refuse("MULTI", given, "MULTI takes an answer beginning with Y or N");
        beep();
    }
}

int ask_lang(std::string& value) {
    const int row = cur_row(), col = cur_col();
    for (;;) {
        move_to(row, col);
        const bool by_name = answer_field("LANG", value, 2);
        const std::string given = value;
        trim(value);
        upper(value);
        std::size_t row_index = lang_table.size();
        if (!value.empty() && value[0] >= '1' && value[0] <= '8') {
            row_index = static_cast<std::size_t>(value[0] - '1');
        } else if (by_name) {
            // By name a language may also be given by its name.
            for (std::size_t i = 0; i < lang_table.size(); ++i)
                if (value == trimmed_upper(lang_table[i].name)) row_index = i;
        }
        if (row_index < lang_table.size()) {
            const lang_entry& l = lang_table[row_index];
            value = l.name;
            set_value(ndx_var(), l.ext);
            note("LANG", value);
            return 1;
        }
        if (by_name) {
            std::string names;
            for (const auto& l : lang_table) names += std::string(names.empty() ? "" : ", ") + l.name;
            refuse("LANG", given, "LANG takes a digit from 1 to 8 or a language's name (" + names + ")");
        }
        beep();
    }
}

int ask_ndx(std::string& value) {
    const std::string old = value;
    const bool by_name = answer_field("NDX", value, static_cast<int>(short_limit));
    if (by_name && value.size() > short_limit) {
        const std::string given = value;
        value = old;
        refuse("NDX", given, "NDX holds at most 3 characters");
    }
    note("NDX", value);
    return 1;
}

// A placeholder is a "{", optional blanks, the modifiers "dir" and "drive"
// each followed by a blank, a variable's name and a "}".  The marks the
// modifiers set stay set for the rest of the line.
//
// Limits: a placeholder may put at most 39 characters into the line (after
// shaping, so {drive X} of a long directory still works) and the expanded
// line may hold at most 131.  A longer result is refused rather than cut:
// a cut directory in a configuration line would be a wrong one, written
// without a word.  The line then fails with its message, so that the
// installation stops at that line and says why.
int expand_line(std::string& line) {
    const std::string copy = line;
    std::string out;
    bool dir_mark = false, drive_mark = false;
    const std::size_t n = copy.size();
    std::size_t i = 0;
    while (i < n) {
        if (copy[i] != '{') {
            out.push_back(copy[i++]);
            continue;
        }
        const std::size_t after = i + 1;
        std::size_t j = after;
        while (j < n && copy[j] == ' ') ++j;
        std::string word;
        for (; j < n && copy[j] != '}'; ++j) {
            if (copy[j] == ' ') {
                if (word == "dir") {
                    dir_mark = true;
                    word.clear();
                } else if (word == "drive") {
                    drive_mark = true;
                    word.clear();
                }
                continue;
            }
            word.push_back(copy[j]);
        }
        const bool closed = j < n;
        const install_var* v = find_var(word);
        if (!v) {
            out.push_back('{');
            i = after;
            continue;
        }
        std::string val = *v->value;
        if (drive_mark) {
            val = (val.size() >= 2 && val[1] == ':') ? val.substr(0, 2) : std::string();
        } else if (dir_mark) {
            bool root = val.size() == 3 && up(val[0]) >= 'A' && up(val[0]) <= 'Z' &&
                        val[1] == ':' && val[2] == '\\';
            if (val.size() > 1 && val.back() == '\\' && !root) val.pop_back();
        }
        if (val.size() > subst_limit) {
            show("\nValue of " + std::string(v->name) + " too long for a line (over 39 characters).");
            return 0;
        }
        out += val;
        if (!closed) break;
        i = j + 1;
    }
    if (out.size() > line_limit) {
        show("\nLine too long after substitution (over 131 characters).");
        return 0;
    }
    line = out;
    return 1;
}

}  // namespace install

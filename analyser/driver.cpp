#include "analyser/driver.h"

#include "analyser/analysis/console.h"
#include "analyser/analysis/listing.h"
#include "analyser/analysis/minimal.h"
#include "analyser/analysis/names.h"
#include "analyser/analysis/result.h"
#include "analyser/analysis/run_state.h"
#include "analyser/analysis/scanner.h"
#include "analyser/analysis/state.h"
#include "analyser/outputs.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/host_files.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

bool saw_O = false;
bool saw_E = false;
// The next run is an editor's (editor_run): the flag is set after the
// run's resets.
bool editor_next = false;

[[noreturn]] void fail(std::string_view msg, std::string_view name = {}, int status = 0) {
    tty(msg);
    tty(name);
    // The screen's message is also why a run with --gnu ends with status 2.
    std::string why(msg);
    why.erase(0, why.find_first_not_of('\n'));
    while (!why.empty() && (why.back() == ' ' || why.back() == ':')) why.pop_back();
    if (!name.empty()) why += (msg.ends_with(": ") ? ": " : " ") + std::string(name);
    note_why(why);
    common_exit(status);
}

[[noreturn]] void strange_option() {
    note_why("Strange option on command line");
    tty("\nStrange option on command line.  Any key for help.");
    key_wait();
    show_help();
}

// The next name of a list file: the first word of a line (upper-cased);
// lines without one are passed over.  Lines keep at most 78 characters.
bool list_name(LineReader& rd, std::string& name) {
    std::string line;
    while (rd.read_line(line, 79)) {
        // A line that begins with a blank counts as having no name, even when a word follows the
        // blank.
        if (line.empty() || line[0] == ' ') continue;
        // Without a blank in the line, find gives npos and substr takes the whole line.
        name = upper(line.substr(0, line.find(' ')));
        return true;
    }
    return false;
}

void wait_help_key() {
    if (key_wait() == pc::key::esc) common_exit();
}

// The words of the command line, split at blanks and tabs as DOS hands
// them over.
std::vector<std::string> split_words(const std::vector<std::string>& args) {
    // One argument can give several words: a quoted "A.TEM /L" becomes A.TEM and /L, just as if it
    // had been typed without quotes.
    std::vector<std::string> words;
    for (const auto& a : args) {
        std::size_t i = 0;
        while (i < a.size()) {
            while (i < a.size() && (a[i] == ' ' || a[i] == '\t')) ++i;
            std::size_t b = i;
            while (i < a.size() && a[i] != ' ' && a[i] != '\t') ++i;
            // Blanks at the end of an argument leave i equal to b; without this test they would
            // add an empty word.
            if (i > b) words.push_back(a.substr(b, i - b));
        }
    }
    return words;
}

// A reindented copy must never replace a file that is read: refused when
// its extension is an input's own, or that of the templates and libraries
// that LOAD_TEM may add later (.TEM and .TLB).
void check_reindent_ext() {
    // Can be called only after scan_args, since E may stand before the file names and file_list is
    // complete only then.
    bool clash = same_text(reindent_ext, ".TEM") || same_text(reindent_ext, ".TLB");
    for (const auto& f : file_list)
        if (same_text(ext_of(f), reindent_ext)) clash = true;
    if (clash) {
        tty("\nBad file extension ");
        tty(reindent_ext);
        fail(": a reindented copy would replace the file being read");
    }
}

// The template a line names with LOAD_TEM("NAME") after `at`, its '_'
// (loosely: a name in a comment counts too), or empty.
std::string loaded_name(std::string_view line, std::size_t at) {
    if (at < 4 || !same_text(line.substr(at - 4, 8), "LOAD_TEM")) return {};
    std::size_t i = at + 4;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '(')) ++i;
    if (i >= line.size() || line[i] != '"') return {};
    const std::size_t end = line.find('"', i + 1);
    if (end == std::string_view::npos || end == i + 1) return {};
    return std::string(line.substr(i + 1, end - i - 1));
}

// The templates the files to read will load with LOAD_TEM join the run
// only as the analysis meets them, after the listing or the first
// reindented copy has been created.  Looked for beforehand in the files'
// text, a block of whole lines at a time, and found as the analysis would
// find them: the PC layer notes each one it opens as an input, so that no
// output of the run is created over it.
void note_loaded_templates() {
    std::vector<std::string> todo = file_list;
    std::vector<std::string> seen;
    std::vector<char> buf(1 << 16);
    std::string held;  // the start of a line the last block cut
    while (!todo.empty()) {
        const std::string path = std::move(todo.back());
        todo.pop_back();
        int fd = pc::dos_open(path.c_str(), pc::read_only);
        if (fd < 0) continue;
        pc::File file(fd);
        held.clear();
        for (bool more = true; more;) {
            const int n = pc::dos_read(fd, buf.data(), static_cast<unsigned>(buf.size()));
            more = n > 0;
            if (more) held.append(buf.data(), static_cast<std::size_t>(n));
            const std::size_t cut = more ? held.rfind('\n') : held.size();
            if (cut == std::string::npos) continue;
            const std::string_view lines(held.data(), cut);
            for (std::size_t at = lines.find('_'); at != std::string_view::npos; at = lines.find('_', at + 1)) {
                const std::size_t eol = lines.find('\n', at);
                std::string name = loaded_name(lines.substr(0, eol == std::string_view::npos ? cut : eol), at);
                if (name.empty() || !find_file(name)) continue;
                const std::string key = upper(name);
                if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
                seen.push_back(key);
                todo.push_back(name);
            }
            held.erase(0, cut);
        }
        file.close();
    }
}

}  // namespace

void reset_qvflow() {
    reset_options();
    reset_file_list();
    reset_listing();
    reset_scanner();
    reset_names();
    reset_minimal();
    reset_run_state();
    reset_analysis();
    saw_O = saw_E = false;
}

void do_option(std::string word) {
    if (word.empty()) return;
    if (word[0] != '/' && word[0] != '-' && word[0] != '+') {
        if (find_file(word)) {
            add_file(word);
        } else {
            // Passed over, as it always was; --gnu names it and the run's
            // status says it was not analysed.
            keep_cannot_open(word.find('.') == std::string::npos ? default_path(word, 0) : word);
            run_state.unopened = true;
        }
        return;
    }
    bool sign = true;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = upper(std::string_view(&word[i], 1))[0];
        std::string rest = word.substr(i + 1);
        switch (c) {
        case '+':
        case '/':
            sign = true;
            break;
        case '-':
            sign = false;
            break;
        case 'L': opt_L = sign; break;
        case 'N': opt_N = sign; break;
        case 'V': opt_V = sign; break;
        case 'X': opt_X = sign; break;
        case 'A': opt_A = sign; break;
        case 'S': opt_S = sign; break;
        case 'C': opt_C = sign; break;
        case 'I':
            if (!sign) {
                indent = 0;
            } else if (i + 1 < word.size() && word[i + 1] >= '2' && word[i + 1] <= '9') {
                indent = word[i + 1] - '0';
                ++i;
            } else {
                fail("\nBad indentation");
            }
            break;
        case 'T':
            tem_dir = add_slash(rest);
            return;
        case 'B':
            tlb_dir = add_slash(rest);
            return;
        case 'O':
            if (saw_E) fail("\nERROR.  You cannot have both reindentation and file listings");
            saw_O = true;
            out_name = rest;
            out_on = true;
            return;
        case 'E':
            if (saw_O) fail("\nERROR.  You cannot have both reindentation and file listings");
            saw_E = true;
            reindent = true;
            reindent_ext = (!rest.empty() && rest[0] == '.') ? rest : "." + rest;
            if (reindent_ext.size() > 4) fail("\nBad file extension");
            out_on = true;
            return;
        case 'M': {
            char n = i + 1 < word.size() ? upper(std::string_view(&word[i + 1], 1))[0] : 0;
            if (n == '1' || n == '0' || n == 'O') {
                pass1 = true;
                omit_tem_funcs = n != 'O';
                ++i;
                break;
            }
            if (n == '2') {
                pass2 = true;
                read_min_list(word.substr(i + 2));
                return;
            }
            strange_option();
        }
        default:
            strange_option();
        }
    }
}

// Adds every file that matches the pattern. The search gives back bare names, so the directory has
// to be worked out separately and put in front of each.
void expand_wild(std::string pattern) {
    if (!has_dir(pattern)) {
        // A pattern without an extension is looked for among the templates, as one that is_tem
        // accepts is; others go to the library directory.
        const std::string& dir =
            (is_tem(pattern) || pattern.find('.') == std::string::npos) ? tem_dir : tlb_dir;
        // With no default directory the pattern is searched in the current
        // directory, as a plain file name would be.
        if (!dir.empty()) pattern = add_slash(dir) + pattern;
    }
    // QV* becomes QV*.*. This must follow the choice of directory, which looks for the missing
    // dot, and it tests only the base name, because a directory may contain a dot of its own.
    if (base_name(pattern).find('.') == std::string::npos) pattern += ".*";

    bool drive = pattern.size() >= 2 && pattern[1] == ':';
    std::size_t last = std::string::npos;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (is_sep(pattern[i])) last = i;
    std::string dir;
    if (last != std::string::npos) {
        dir = pattern.substr(0, last + 1);
        if (!drive) dir = std::string(1, static_cast<char>('A' + pc::dos_get_drive())) + ":" + dir;
    } else {
        // With no directory in the pattern, the matches lie in the drive's current directory.
        // dos_get_cwd counts drives differently from dos_get_drive: 0 is the current one and 1 is
        // A, hence the + 1 for a given letter. With WORK as the answer on C, the prefix is
        // C:\WORK\.
        char letter = drive ? upper(pattern.substr(0, 1))[0]
                            : static_cast<char>('A' + pc::dos_get_drive());
        char cwd[64] = {};
        // A current directory too deep for DOS's 64-byte answer: the matches
        // are named relative to the drive's current directory ("C:NAME"),
        // never as if they stood in the root.
        if (pc::dos_get_cwd(drive ? letter - 'A' + 1 : 0, cwd) == 0)
            dir = add_slash(std::string(1, letter) + ":\\" + cwd);
        else
            dir = std::string(1, letter) + ":";
    }
    if (last != std::string::npos) dir = add_slash(dir);
    // Every match is taken: a pattern may name any number of files.
    pc::FindData fd;
    // Any result but 1 ends the search. A pattern without matches adds nothing and gives no
    // message here; scan_args complains only if no file at all was found.
    for (int ok = pc::dos_find_first(pattern.c_str(), 0, fd); ok == 1; ok = pc::dos_find_next(fd))
        add_file(dir + fd.name);
}

// Words, names and paths are strings of any length (no 80-byte work
// buffer): a long host path is taken whole.
void scan_args(const std::vector<std::string>& words) {
    // Starts from zero so that the check at the end sees only the files that these words added.
    file_count = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Upper-casing comes before every test, so from works like FROM, and option values such as
        // output names reach do_option in capitals.
        std::string w = upper(words[i]);
        if (w == "FROM") {
            if (i + 1 >= words.size()) fail("\nNo list file ");
            // The index moves on here, so that the list's name is not taken for a file to analyse
            // in the next round.
            std::string name = upper(words[++i]);
            int fd = pc::dos_open(name.c_str(), pc::read_only);
            if (fd < 0) {
                // Has to come before fail, which does not return.
                keep_cannot_open(name);
                fail("\nCannot open list file ", name);
            }
            pc::File file(fd);
            // The reader works on the bare descriptor, so the file is closed only after the last
            // name. Each name goes to do_option and not to expand_wild: a list may hold options,
            // but a wildcard in it is looked up as a plain name.
            LineReader rd;
            rd.start(fd);
            std::string n;
            while (list_name(rd, n)) do_option(n);
            file.close();
        } else if (w.find_first_of("?*") != std::string::npos) {
            expand_wild(w);
        } else {
            do_option(w);
        }
    }
    if (file_count == 0) fail("\nNothing to do ");
}

// Shows three screens with a key wait after each of the first two, where Esc ends the run early.
// The last needs no wait, as the common exit follows.
void show_help() {
    tty("\n\nQVflow will draw action diagrams for QV template & library files.\n\n\t\tMethods of "
        "calling QVflow.\n\n1.\tQVflow <filespec1> <filespec2> .../<options.\n2.\tQVflow FROM "
        "<listfile> /<options>\n3.\tQVflow <wildcard filespec1> <wildcard filespec2> "
        ".../<options>");
    tty("\n\nIn method 1, you just list all the template (.TEM's) or template\nlibrary (.TLB's) "
        "files you want checked.\nIn method 2, you first make a list of all the files you want "
        "analyzed\nwith the filenames in a file (the \"listfile\").\nIn method 3, you use "
        "wildcard filenames to request a group of files\nfor analysis.  For example:  "
        "QVTEM*.TEM  QVTLB*.TLB");
    tty("\n\tAny key for explanation of options:");
    wait_help_key();
    tty("\n\n\t\tList of options must be preceded by a slash (/).\nTo switch an option off, "
        "precede with \"-\", to switch on precede with \"+\" or \"/\".\nA \"-\" or a \"+\" "
        "holds force until next \"-\", \"+\", or \"/\".\nOptions and defaults are:\n+L\tSource "
        "listing\n+N\tLine numbering\n+V\tVariables list\n+X\tCross-reference\n+A\tAction "
        "diagram characters\n+S\tStep through listing, when OFF, continuous listing\n+C\tCRT "
        "(screen) output\n-T\tFollow with default template directory\n-B\tFollow with default "
        "TLB directory\n+I3\tIndentation (2 to 9)\n-O<file>     All output to a single file "
        "(also to screen if option C is on).\n-E<ext>      File extension for reindented "
        "code.\n-M1\t     Create minimal set of functions, pass 1. (Output set by O "
        "option)\n-MO\t     Same as M1, except omit functions in TEM files.\n-M2<lstfile> "
        "Create minimal set of functions, pass 2. (Output set by O option)");
    tty("\n\nThe values of the I, O, E, T, B, and M2 options must immediately follow "
        "the\noptions and must be terminated by a space.\nExample: qvflow /TD:QT  MYTEM1 MYTEM2 "
        "MYTEM3 -L /OMYTFILE.DOC /I4");
    tty("\nSee next screen for explanation of M1 and M2 options.");
    wait_help_key();
    tty("\n\nM1 and M2 options.  Creating a TLB containing only required functions.\nYou can "
        "save some memory by loading only the functions that a template needs\ninstead of every "
        "function in all the required standard TLB libraries.\nTo create such a TLB library, "
        "you must run QVFLOW twice.  Once to create a\nlist of the required functions, and a "
        "second time to create the TLB file.\nOn the first pass, you must use the O option to "
        "specify the file to contain\nthe list of required functions.  Also, you must place on "
        "the command line\nthe template that will call all the TLB functions together with all "
        "the TLB\nfiles it loads.  On the second pass, use the O option to specify the file "
        "to\ncontain the required functions' code.  Follow the /M2 with the name of the\nfile "
        "containing the minimal function listing (the output file from Pass1).\n\n\t\t\t** "
        "Important **\nThe M0, M1, and M2 options override all other output options.");
    common_exit();
}

void qvflow_main(const std::vector<std::string>& command_line) {
    reset_qvflow();
    if (editor_next) {
        // An editor's run keeps all that the page keeps, and more.
        run_state.editor = true;
        run_state.page = true;
        run_state.keep = true;
    }
    con_init();
    // Standard error is written once the terminal has its screen back.
    if (pc::mode() != pc::Mode::harness) {
        static const bool registered = std::atexit(flush_err) == 0;
        (void)registered;
    }
    std::vector<std::string> args = command_line;
    if (!take_long_options(args)) common_exit();
    tty("\nQVflow version 1.15, the template analyser");
    tty("\n\tFor help type QVflow with no parameters.");
    std::vector<std::string> words = split_words(args);
    if (words.empty()) show_help();
    tem_dir.clear();
    tlb_dir.clear();
    scan_args(words);

    // Both passes at once would write the pass-1 list and the pass-2
    // library into one file: refused.
    if (pass1 && pass2)
        fail("\nERROR.  You cannot have both pass 1 and pass 2 of the minimal function set");
    if (reindent) check_reindent_ext();
    if (!check_output_files()) common_exit();

    if (out_on) note_loaded_templates();
    if (out_on && !reindent) {
        // The output file is created empty before the files are read: the
        // PC layer refuses it when it is one of them (they were noted as
        // inputs as they were listed), whatever name or link leads there.
        if (!out_create(out_name)) {
            const std::string why = pc::refusal();
            note_why("Cannot create " + out_name + (why.empty() ? "" : ": " + why));
            tty("\nCannot create ");
            tty(out_name);
            if (!why.empty()) fail(": ", why, 1);
            common_exit(1);
        }
    }

    if (pass1 || pass2) opt_X = opt_V = opt_A = opt_N = opt_C = false;
    if (pass1) {
        indent = 0;
        opt_L = false;
    } else if (pass2) {
        opt_L = true;
        if (!out_on) fail("\nNo output library file specified for Pass2");
        out_on = false;
    }

    clear_func_table();
    for (int f = next_file(); f >= 0; f = next_file()) analyse_file(f);
    if (opt_X) xref_report();
    if (pass1) write_min_list();
    if (pass2) {
        out_on = true;
        out_str("\n\n<<endqvcode>>\n");
    }
    out_close();
    run_state.complete = true;
    if (output_files.any()) write_output_files(take_analysis());
    common_exit();
}

Analysis editor_run(const std::vector<std::string>& args) {
    struct Flag {
        Flag() { editor_next = true; }
        ~Flag() { editor_next = false; }
    } flag;
    try {
        qvflow_main(args);
    } catch (const pc::ProgramExit&) {
    }
    pc::clear_captured_output();
    Analysis a = take_analysis();
    run_state.editor = false;
    return a;
}

}  // namespace qv

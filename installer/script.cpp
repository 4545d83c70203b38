#include "installer/script.h"

#include "installer/answers.h"
#include "installer/console.h"
#include "installer/editor.h"
#include "installer/log.h"
#include "installer/vars.h"
#include <cstdio>
#include <cstdlib>

#include "pc/cli.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/dos_names.h"
#include "pc/dos_out_file.h"
#include "pc/dos_overlay.h"
#include "pc/host_files.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/printable.h"

namespace install {

std::string line_buf;
std::int16_t line_no = 0;
int last_delim = 0;

namespace {

constexpr std::size_t file_buffer = 4096;  // each open file's buffer from DOS

// The script, open for reading from its start to its end, and its host
// path: a ">" line naming the script itself would empty it while it is
// being read, so such an output file is refused.
int script_handle = -1;
std::string script_host;

// The output file, written in blocks of the DOS buffer's size (made at its
// first use, after the PC layer, so that it goes before the layer at the
// exit); for the log, its name and host path.
pc::DosOutFile& out() {
    static pc::DosOutFile file(file_buffer);
    return file;
}
std::string out_name, out_host;
bool ran_to_end = false;
// Why the installation stopped, for standard error (with the name the
// program was started as), when nothing there says it yet.
std::string stop_why;

void stopping_because(std::string why) {
    if (stop_why.empty()) stop_why = std::move(why);
}

char up(char c) { return pc::ascii_upper(c); }

void close_script() {
    if (script_handle < 0) return;
    pc::dos_close(script_handle);
    pc::release(file_buffer);
    script_handle = -1;
}

// Writes out and closes the output file; false when a write or the close
// failed.  The file is closed either way.
bool close_output() {
    if (!out().is_open()) return true;
    const bool ok = out().close();
    log_event("file " + out_name + " (" + out_host + ") " +
              (ok ? "written, " + std::to_string(out().written()) + " bytes" : "not written in full: disc write error"));
    pc::release(file_buffer);
    return ok;
}

// The one ending with a non-zero exit status.
[[noreturn]] void disc_write_error() {
    close_output();
    show("\nDisc write error");
    quit(1);
}

void close_output_or_fail() {
    if (!close_output()) disc_write_error();
}

void write_cfg_line(std::string_view line) {
    std::string bytes(line);
    bytes += "\r\n";
    if (!out().put(bytes)) disc_write_error();
}

// A file still open when another ">" line opens one is written out and
// closed first, so that none of its lines is lost.  A file the layer
// refuses to write (the script by another name, a file outside its drive,
// a FIFO) is named with the reason on standard error and in the log.
bool open_output(const std::string& name) {
    close_output_or_fail();
    if (!script_host.empty() && pc::host_path(name.c_str()) == script_host) return false;
    if (!pc::reserve(file_buffer)) return false;
    if (!out().create(name.c_str())) {
        if (const std::string why = pc::refusal(); !why.empty()) {
            log_event("file " + name + " refused: " + why);
            after_screen(options().prog + ": " + why);
        }
        pc::release(file_buffer);
        return false;
    }
    out_name = name;
    out_host = pc::host_path(name.c_str());
    return true;
}

void box_line(std::string_view text) {
    std::string s = "\xB3     ";
    s += text.substr(0, 66);
    s.resize(72, ' ');
    s += "   \xB3\n";
    show(s);
}

void box_edge(char left, char right) {
    std::string s(1, left);
    s.append(74, '\xC4');
    s += right;
    s += '\n';
    show(s);
}

void banner() {
    show("\n");
    box_edge('\xDA', '\xBF');
    box_line("QV application generator -- installation");
    box_edge('\xC0', '\xD9');
    show("\n");
    box_edge('\xDA', '\xBF');
    box_line("You can stop the installation at any time by typing Ctrl-Break.");
    box_line("You can then restart INSTALL when you are ready.");
    box_edge('\xC0', '\xD9');
}

void exhausted() { input_ran_out(); }

// A log line that could not be written stops the run before its next step,
// as a failed line does, with the reason on standard error.
void stop_if_log_failed() {
    const std::string why = log_failure();
    if (why.empty()) return;
    after_screen(options().prog + ": " + why);
    if (line_no > 0) show("\n\nInstallation stopped at line " + std::to_string(line_no) + ".");
    quit();
}

std::string script_of(char letter) { return std::string{letter, ':'} + "INSTALL.CFG"; }

std::string log_is_script(const std::string& script, const std::string& host) {
    return options().prog + ": --log " + pc::printable(options().log_path) + " is the script " +
           pc::printable(script) + " (" + pc::printable(host) + "), which the run reads\n";
}

// The log must never be the script: its lines would be read back as script
// lines.  When the script's drive is known from the command line, such a
// log is refused before anything is shown; when it is asked for and the log
// is the script of some drive, the log's lines are held until the script is
// known (check_log_against_script).
void check_log_before_start() {
    if (std::string error; !reopen_log(error)) {
        pc::shutdown();
        error = options().prog + ": " + pc::printable(error) + "\n";
        pc::host_write(2, error.data(), error.size());
        pc::dos_exit(status::usage);
    }
    if (!log_open()) return;
    char known = 0;
    if (!options().words.empty()) {
        known = up(options().words[0][0]);
    } else if (const std::string* a = answer_for("DR")) {
        std::string d = *a;
        trim(d);
        if (!d.empty()) known = up(d[0]);
    }
    for (char letter = 'A'; letter <= 'P'; ++letter) {
        if (known && letter != known) continue;
        const std::string script = script_of(letter);
        const std::string host = pc::host_path(script.c_str());
        if (!log_is(host)) continue;
        if (!known) {
            hold_log();
            return;
        }
        drop_log();
        pc::shutdown();
        const std::string message = log_is_script(script, host);
        pc::host_write(2, message.data(), message.size());
        pc::dos_exit(status::usage);
    }
}

void check_log_against_script(const std::string& script) {
    if (!log_open()) return;
    const std::string host = pc::host_path(script.c_str());
    if (!log_is(host)) {
        release_log();
        stop_if_log_failed();
        return;
    }
    drop_log();
    std::string message = log_is_script(script, host);
    message.pop_back();
    after_screen(message);
    quit(status::usage);
}

}  // namespace

void reset_installer() {
    line_buf.clear();
    line_no = 0;
    last_delim = 0;
    script_handle = -1;
    script_host.clear();
    out().forget();
    out_name.clear();
    out_host.clear();
    ran_to_end = false;
    stop_why.clear();
    close_log();
    log_failure();
    reset_vars();
    reset_console();
    reset_answers();
}

// Every ending of the program goes this way.  An output file still open is
// written out and closed first; if that fails the ending is a disc write
// error with exit status 1.  A stop (code -1) ends with status 3 when the
// program was given any of its own options, else 0.  Messages for standard
// error come after the screen.
void quit(int code) {
    if (code < 0) code = stopped_status();
    if (out().is_open() && !close_output()) {
        show("\nDisc write error");
        code = 1;
    }
    close_script();
    set_attr(start_attr());
    blank_below();
    sync_cursor();
    log_ending();
    if (code == 1)
        log_event("end: Disc write error, exit status 1");
    else if (ran_to_end)
        log_event("end: the script ran to its end, exit status " + std::to_string(code));
    else
        log_event("end: the installation stopped" +
                  (line_no > 0 ? " at line " + std::to_string(line_no) : std::string()) + ", exit status " +
                  std::to_string(code));
    close_log();
    // The ending's own lines that could not be written: the run did all
    // it was to do, but its log is incomplete.
    if (const std::string why = log_failure(); !why.empty()) {
        after_screen(options().prog + ": " + why);
        if (code == 0) code = 1;
    } else if (code == 1) {
        stopping_because("disc write error: the configuration file " + out_name + " is not written in full");
    }
    // Every ending with a status other than 0 says why on standard error,
    // in one line: a message already there, or the reason kept.
    if (code != 0 && !after_screen_said()) {
        if (stop_why.empty())
            stop_why = "the installation stopped" + (line_no > 0 ? " at line " + std::to_string(line_no) : std::string());
        after_screen(options().prog + ": " + stop_why);
    }
    pc::shutdown();
    write_dry_run_report();
    write_after_screen();
    pc::dos_exit(code);
}

// ---- Reading the script ------------------------------------------------------

bool script_reader::read_line(std::string& line) { return rd_.read_line(line, line_limit); }

// ---- Words ---------------------------------------------------------------------

std::string_view get_word(std::string& word, std::string_view text, std::string_view stops) {
    word.clear();
    std::size_t p = 0;
    const std::size_t n = text.size();
    while (p < n && text[p] == ' ') ++p;
    for (;;) {
        if (p >= n) {
            last_delim = 0;
            break;
        }
        char c = text[p];
        last_delim = static_cast<unsigned char>(c);
        if (stops.find(c) != std::string_view::npos) {
            ++p;
            break;
        }
        if (c == ' ') {
            while (p < n && text[p] == ' ') ++p;
            if (p >= n) {
                last_delim = 0;
            } else if (stops.find(text[p]) != std::string_view::npos) {
                last_delim = static_cast<unsigned char>(text[p]);
                ++p;
            } else {
                last_delim = ' ';
            }
            break;
        }
        word.push_back(c);
        ++p;
    }
    while (p < n && text[p] == ' ') ++p;
    return text.substr(p);
}

std::string_view next_word(std::string& word, std::string_view text) {
    word.clear();
    std::size_t p = 0;
    const std::size_t n = text.size();
    while (p < n && text[p] == ' ') ++p;
    while (p < n && text[p] != ' ') word.push_back(text[p++]);
    while (p < n && text[p] == ' ') ++p;
    return text.substr(p);
}

std::int16_t to_number(std::string_view word) {
    std::size_t p = 0;
    const std::size_t n = word.size();
    while (p < n && word[p] == ' ') ++p;
    bool neg = false;
    if (p < n && word[p] == '-') {
        neg = true;
        ++p;
    }
    std::uint16_t v = 0;
    for (; p < n && word[p] != ' '; ++p) {
        char c = word[p];
        if (c < '0' || c > '9') return -32768;
        v = static_cast<std::uint16_t>(v * 10u + static_cast<unsigned>(c - '0'));
    }
    if (neg) v = static_cast<std::uint16_t>(0u - v);
    return static_cast<std::int16_t>(v);
}

int find_keyword(std::string_view list, std::string_view word) {
    int index = 1;
    std::size_t p = 0;
    while (p < list.size()) {
        std::size_t e = list.find(' ', p);
        if (e == std::string_view::npos) e = list.size();
        std::string_view k = list.substr(p, e - p);
        if (k.size() == word.size()) {
            bool same = true;
            for (std::size_t i = 0; i < k.size() && same; ++i) same = up(k[i]) == up(word[i]);
            if (same) return index;
        }
        ++index;
        p = e + 1;
    }
    return 0;
}

// ---- Lines -----------------------------------------------------------------------

int do_at(std::string_view arg) {
    std::string word;
    std::string_view rest = get_word(word, arg, "=");

    if (last_delim == '=') {
        install_var* v = find_var(word);
        if (!v) {
            show("\nAssignment to unknown variable: " + word);
            return 0;
        }
        // At most 79 characters are taken, then cut to what the variable
        // holds (3 for NDX and DR), as its buffer would keep them.
        std::string value(rest.substr(0, value_limit));
        trim(value);
        set_value(*v, value);
        return 1;
    }

    switch (find_keyword(keywords, word)) {
    case 1:  // CLEAR
        clear_screen();
        break;
    case 2: {  // CD
        std::string path;
        next_word(path, rest);
        upper(path);
        pc::dos_chdir(path.c_str());
        break;
    }
    case 3: {  // MEM
        std::string num;
        std::string_view message = next_word(num, rest);
        std::uint16_t paras = pc::dos_largest_block();
        show("\nAvailable memory is " + std::to_string(static_cast<long>(paras) * 16) + " bytes.");
        // The kilobytes are turned into paragraphs in 16 bits, as they
        // always were: scripts state sizes well below 1024 KB.
        auto needed = static_cast<std::uint16_t>(to_number(num) * 64);
        if (paras < needed) {
            show("\n\n" + std::string(message));
            quit();
        }
        break;
    }
    case 4: {  // DOS
        std::string command;
        next_word(command, rest);
        const int status = pc::dos_exec_comspec(command.c_str());
        const int killed = status == -1 ? pc::dos_exec_signal() : 0;
        if (log_open()) {
            const pc::CommandInterpreter ci = pc::command_interpreter();
            const std::string call = ci.program + " " + ci.flag + " ";
            log_event("command " + call + log_quote(command) +
                      (killed                  ? ": killed by signal " + std::to_string(killed)
                       : status == -1          ? ": could not be started"
                       : pc::dry_run()         ? ": not run (dry run)"
                                               : ": exit status " + std::to_string(status)));
        }
        if (status == -1) {
            show("\n\n" + command + " file failed.");
            stopping_because("the command " + command +
                             (killed ? " was killed by signal " + std::to_string(killed) : " could not be run"));
            quit();
        }
        // --strict: a command that fails stops the installation, as a line
        // that fails does.
        if (options().strict && status != 0 && !pc::dry_run()) {
            const std::string why = "the command " + command + " failed with exit status " + std::to_string(status);
            show("\n\n" + command + " failed: exit status " + std::to_string(status) + ".");
            log_event("stopped: " + why + " (--strict)");
            stopping_because(why);
            return 0;
        }
        clear_screen();
        break;
    }
    case 5: {  // DRIVE
        int letter = rest.empty() ? 0 : static_cast<unsigned char>(up(rest[0]));
        pc::dos_set_drive(letter - 'A');
        break;
    }
    default: {  // cursor positioning: row and column
        std::string col;
        next_word(col, rest);
        int r = to_number(word), c = to_number(col);
        if (r >= 0 && r <= 49 && c >= 0 && c <= 79) move_to(r, c);
        break;
    }
    }
    return 1;
}

int do_line() {
    std::string& line = line_buf;
    if (line.empty() && !out().is_open()) return 1;
    if (line.find('{') != std::string::npos && !expand_line(line)) return 0;

    std::size_t p = line.find_first_not_of(' ');
    const char kind = p == std::string::npos ? '\0' : line[p];
    std::string_view arg;
    if (p != std::string::npos) arg = std::string_view(line).substr(p + 1);

    switch (kind) {
    case '"':
        show("\n");
        show(arg);
        return 1;
    case '*':
        return 1;
    case '<':
        if (!out().is_open()) {
            show("\nNo file to close.");
            return 0;
        }
        close_output_or_fail();
        return 1;
    case '>': {
        if (!arg.empty() && arg[0] == '>') arg.remove_prefix(1);
        std::string name;
        get_word(name, arg, "");
        if (!open_output(name)) {
            show("\nCannot create file " + name);
            stopping_because("cannot create file " + name);
            return 0;
        }
        return 1;
    }
    case '?': {
        std::string name;
        get_word(name, arg, "");
        if (name.empty()) {
            // With answers by name the run is unattended: pauses go on.
            if (options().answers_given) return 1;
            asking("");
            int k = wait_key_or_break();
            if (k == key::esc) quit();
            return 1;
        }
        install_var* v = find_var(name);
        // DR has no question of its own; asking it is reported like a name
        // that is no variable, so that the script's author learns of it.
        if (!v || !v->ask) {
            show("\nVarname not found.");
            return 0;
        }
        return v->ask(*v->value);
    }
    case '@':
        return do_at(arg);
    default:
        if (!out().is_open()) {
            show("\n No output file specified for CFG o/p.");
            return 0;
        }
        write_cfg_line(line);
        return 1;
    }
}

// ---- The run ---------------------------------------------------------------------

bool prepare(int argc, const char* const* argv, std::string& error) {
    reset_installer();
    run_options o;
    if (!parse_options(argc, argv, o, error)) return false;
    if (!o.log_path.empty() && !open_log(o.log_path, error)) return false;
    set_options(std::move(o));
    return true;
}

int start_install(int argc, const char* const* argv, const std::function<void()>& boot) {
    std::string error;
    if (!prepare(argc, argv, error)) {
        const std::string prog = pc::program_name(argc > 0 ? argv[0] : nullptr, "install");
        std::fprintf(stderr, "%s: %s\n", prog.c_str(), pc::printable(error).c_str());
        return status::usage;
    }
    boot();
    run_install();
}

void run_install() {
    const std::vector<std::string>& words = options().words;
    bool asked_drive = false;
    // Everything the script does is done against the dry run's view; the
    // report on standard output is what was asked for.
    if (options().dry_run) {
        pc::set_dry_run(true);
        pc::stdout_is_output(options().prog.c_str());
    }
    check_log_before_start();
    if (log_open()) {
        std::string drives;
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            const std::string root = pc::host_path(std::string{letter, ':', '\\'}.c_str());
            if (root != "/") drives += std::string(drives.empty() ? "" : " ") + letter + "=" + root;
        }
        log_event(std::string("start") + (options().dry_run ? " (dry run)" : "") + ": drives " +
                  (drives.empty() ? "all the host's /" : drives));
    }
    pc::on_input_exhausted(exhausted);
    init_console();
    clear_screen();
    banner();
    move_to(10, 0);
    stop_if_log_failed();

    if (words.empty()) {
        show("\nEnter diskette drive to install from:");
        src_drive = "A:";
        asking("DR");
        if (const std::string* a = answer_for("DR")) {
            fill_field(src_drive, 2, *a);
            std::string d = src_drive;
            trim(d);
            upper(d);
            if (d.empty() || d[0] < 'A' || d[0] > 'P' || d.size() > 2 || (d.size() == 2 && d[1] != ':'))
                refuse("DR", *a, "DR takes a drive letter from A to P");
            src_drive = d;
            log_event("question DR: by name " + log_quote(*a));
        } else {
            edit_field(src_drive, 2);
            log_event("question DR: typed " + log_quote(src_drive));
        }
        asked_drive = true;
    } else {
        std::string_view a = words[0];
        src_drive.assign(a.substr(0, 2));
        if (src_drive.size() == 1) src_drive.push_back(':');
    }
    if (words.size() >= 2) {
        // A directory longer than the 79 characters of the value is cut.
        std::string dir = std::string(std::string_view(words[1]).substr(0, value_limit));
        upper(dir);
        *var_table[0].value = dir;
    }

    char letter = src_drive.empty() ? '\0' : up(src_drive[0]);
    if (!src_drive.empty()) src_drive[0] = letter;
    if (letter < 'A' || letter > 'P') {
        show("\nInvalid drive -- " + src_drive);
        stopping_because("invalid drive -- " + src_drive);
        quit();
    }
    src_drive = {letter, ':'};
    if (asked_drive) log_event("DR = " + log_quote(src_drive));
    stop_if_log_failed();

    const std::string path = script_of(letter);
    check_log_against_script(path);
    if (pc::reserve(file_buffer)) {
        script_handle = pc::dos_open(path.c_str(), pc::read_only);
        if (script_handle < 0) pc::release(file_buffer);
    }
    if (script_handle < 0) {
        show("\n\nCannot open installation file " + path);
        stopping_because("cannot open installation file " + path);
        quit();
    }

    script_host = pc::host_path(path.c_str());
    log_event("script " + path + " (" + script_host + ")");
    stop_if_log_failed();
    script_reader reader(script_handle);
    while (reader.read_line(line_buf)) {
        line_no = static_cast<std::int16_t>(line_no + 1);
        log_at_line(line_no);
        if (!do_line()) {
            show("\n\nInstallation stopped at line " + std::to_string(line_no) + ".");
            stop_why = (stop_why.empty() ? "" : stop_why + "; ") + "the installation stopped at line " +
                       std::to_string(line_no);
            quit();
        }
        stop_if_log_failed();
    }
    ran_to_end = true;
    quit(0);  // closes the script after the output file
}

}  // namespace install

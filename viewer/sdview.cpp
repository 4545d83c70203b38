// sdview: shows design files (.SD) of every layout as the screens they
// describe, on the terminal, as text or as a web page.
#include "viewer/sdview.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "design/json_design.h"
#include "design/workspace.h"
#include "pc/cli.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/dos_names.h"
#include "pc/dos_path_pieces.h"
#include "pc/host_files.h"
#include "pc/host_name_text.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "viewer/browse.h"
#include "viewer/describe.h"
#include "viewer/help.h"
#include "viewer/html_view.h"
#include "viewer/open_design.h"
#include "viewer/text_view.h"

namespace {

enum class Output { screen, text, html, json };

// Refusals, written out at the end of an interactive run (the screen is
// the designs' until then).
std::vector<std::string> g_refusals;
int g_refused = 0;
bool g_on_screen = false;

// Standard output went wrong while a text or JSON report was written to
// it: the run ends with status 1 and the rest of the report is not tried.
bool g_output_lost = false;

bool write_fd(int fd, const std::string& s) {
    std::size_t at = 0;
    while (at < s.size()) {
        unsigned n = static_cast<unsigned>(std::min<std::size_t>(s.size() - at, 32768));
        int done = pc::dos_write(fd, s.data() + at, n);
        if (done <= 0) return false;
        at += static_cast<std::size_t>(done);
    }
    return true;
}

// A piece of the report on standard output.
void put_report(const std::string& s) {
    if (!g_output_lost && !write_fd(1, s)) g_output_lost = true;
}

void refuse(const std::string& file, const std::string& reason) {
    std::string line = "sdview: " + file + " cannot be shown: " + reason + "\n";
    ++g_refused;
    if (g_on_screen)
        g_refusals.push_back(line);
    else
        write_fd(2, line);
}

// A word about a design that is still shown (its dictionary cannot be
// read): on standard error like a refusal, without counting as one.
void note(const std::string& line) {
    if (g_on_screen)
        g_refusals.push_back(line);
    else
        write_fd(2, line);
}

[[noreturn]] void finish() {
    if (g_on_screen && !g_refusals.empty()) {
        // A clean screen for the messages, which then stay in its text.
        pc::Regs r;
        r.ax = 0x0600;
        r.bx = 0x0700;
        r.cx = 0;
        r.dx = static_cast<std::uint16_t>((pc::screen_rows() - 1) << 8 | (pc::screen_cols() - 1));
        pc::int10(r);
        pc::set_cursor(0, 0);
        for (const std::string& m : g_refusals) write_fd(2, m);
    }
    pc::dos_exit(g_refused == 0 && !g_output_lost ? 0 : 1);
}

void input_exhausted() { finish(); }

bool has_wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// The directory part of a DOS path, as it is written ("" for none).
std::string dir_of(const std::string& path) { return path.substr(0, pc::name_start(path)); }

// A design of the run: the DOS path it is opened by, and its names in its
// folder, the host file's own ("very long design name.sd") and the DOS
// name the PC layer lists it by (8.3 in upper case, or the alias
// VERYLO~1.SD).
struct Design {
    std::string path;
    std::string host;  // empty when there is no such file
    std::string dos;   // empty when there is no such file
    // The name a person reads: the directory part as the argument gave it
    // and the host file's own name, its control bytes as \xHH.
    std::string shown() const { return pc::host_name_text(host.empty() ? path : dir_of(path) + host); }
};

// A host name that a DOS path can carry as it is: no separator, drive
// colon or wildcard in it.  Others are opened by their DOS name.
bool path_can_carry(const std::string& host) {
    return !host.empty() && host.find_first_of("\\/:*?") == std::string::npos;
}

// The files an argument stands for: itself, or the matches of a pattern
// (in the directory of the pattern).  Each match is opened by its host
// name, so that two host files whose names differ only in case ("a.sd"
// and "A.SD", one DOS name) are each shown, and under their own names.
std::vector<Design> expand(const std::string& arg) {
    pc::FindData fd;
    if (!has_wildcard(arg)) {
        Design d{arg, {}, {}};
        const std::string host = pc::host_path(arg.c_str());
        const std::string own = host.substr(host.rfind('/') + 1);
        if (!host.empty() && pc::host_names({arg.c_str()})[0].exists) {
            d.host = own;
            // The DOS name of that entry: the search of the name itself
            // lists it (with its case twins, when it has any).
            for (int found = pc::dos_find_first(arg.c_str(), 0, fd); found; found = pc::dos_find_next(fd))
                if (fd.host_name == own) d.dos = fd.name;
            if (d.dos.empty() && pc::dos_name_ok(own)) d.dos = pc::ascii_upper(own);
        }
        return {d};
    }
    const std::string dir = arg.substr(0, pc::name_start(arg));
    std::vector<Design> out;
    for (int found = pc::dos_find_first(arg.c_str(), 0, fd); found; found = pc::dos_find_next(fd)) {
        // A search lists case twins once, under their one DOS name: each
        // of them is taken, in the sorted order host_twins gives.
        std::vector<std::string> twins = pc::host_twins((dir + fd.name).c_str());
        if (twins.empty()) twins.push_back(fd.host_name);
        for (const std::string& host : twins) {
            const std::string path = dir + (path_can_carry(host) ? host : std::string(fd.name));
            if (host != fd.host_name && pc::dos_is_dir(path.c_str())) continue;
            out.push_back({path, host, fd.name});
        }
    }
    return out;
}

// The file member of a design's JSON: the host name, which JSON holds when
// it is UTF-8; a name of other bytes is given as its DOS name, which leads
// to the same file, and a note says so.
std::string json_file_name(const Design& d) {
    if (d.host.empty()) return std::string(pc::name_part(d.path));
    if (pc::utf8_valid(d.host)) return d.host;
    note("sdview: the host name " + d.shown() + " is not UTF-8, which JSON cannot hold; its JSON names it " + d.dos +
         "\n");
    return d.dos;
}

}  // namespace

namespace viewer {

namespace {

// What is wrong with a command line the parser took, or empty.
std::string options_error(const pc::CommandLine& line) {
    if (!line.error.empty()) return line.error;
    if (line.options.size() > 1) return "only one of --text, --html FILE and --json";
    if (const std::string* page = line.value("html"); page && page->empty()) return "option '--html' needs a file name";
    if (line.words.empty()) return "no DESIGN named";
    return {};
}

pc::CommandLine read_command_line(int argc, char** argv) {
    pc::CommandLine line = pc::read_command_line(argc, argv, viewer::cli_rules);
    if (const std::string why = options_error(line); !why.empty())
        pc::refuse_command_line(pc::program_name(argv[0], "sdview"), viewer::cli_help, why);
    return line;
}

}  // namespace

void sdview_main(int argc, char** argv) {
    const pc::CommandLine line = read_command_line(argc, argv);
    const Output out = line.has("text")   ? Output::text
                       : line.has("json") ? Output::json
                       : line.has("html") ? Output::html
                                          : Output::screen;
    const std::string html_file = out == Output::html ? *line.value("html") : std::string();
    const std::vector<std::string>& args = line.words;
    // Text and page never take the terminal over: the PC layer runs
    // headless for them, so that their output goes out as written.
    pc::boot({.rows_from_terminal = out == Output::screen, .headless = out != Output::screen});

    // A page named like a design (.SD, or .OSD of a backup) is refused
    // before anything is read: it is the page's name forgotten
    // (`sdview --html A.SD B.SD`), which would make the first design the
    // page.  A page that would land on a design shown or its dictionary,
    // by whatever name or link, is refused by the PC layer when it is
    // created, as every file the run reads is one of its inputs.
    if (out == Output::html) {
        const std::string_view dot_ext = pc::ext_part(html_file);
        const std::string ext = pc::ascii_upper(dot_ext.empty() ? dot_ext : dot_ext.substr(1));
        if (ext == "SD" || ext == "OSD") {
            write_fd(2, "sdview: the page " + html_file + " would take a design's name (." + ext +
                            "); nothing is written\n");
            pc::dos_exit(1);
        }
    }
    if (out == Output::text || out == Output::json) pc::stdout_is_output("sdview");

    g_on_screen = out == Output::screen;
    pc::on_input_exhausted(input_exhausted);
    design::Workspace ws;
    std::vector<std::string> sections;
    design::Json designs = design::Json::array();
    int n = 0;
    bool left = false;  // Ctrl-C: the designs not shown yet are left out
    for (const std::string& arg : args) {
        if (left) break;
        std::vector<Design> files = expand(arg);
        if (files.empty()) refuse(pc::host_name_text(arg), "no files match");
        for (const Design& design : files) {
            if (left) break;
            ++n;
            const std::string& file = design.path;
            const std::string shown = design.shown();
            // The design and the dictionary beside it are inputs of the run
            // even when the design's layout keeps the dictionary unread: the
            // page is never written over either.
            pc::note_input(file.c_str());
            pc::note_input(viewer::dic_path_of(file).c_str());
            viewer::Opened o = viewer::open_design(ws, file.c_str());
            if (!o.ok) {
                refuse(shown, o.reason);
                if (out == Output::html) sections.push_back(viewer::html_refused(n, shown, o.reason));
                continue;
            }
            if (!o.dic_problem.empty())
                note("sdview: the dictionary " + viewer::shown_path(o.dic_file) + " cannot be read: " + o.dic_problem +
                     "; " + shown + " is shown without it\n");
            switch (out) {
            case Output::text: put_report(viewer::design_text(ws, shown, o.layout, &o)); break;
            case Output::html: sections.push_back(viewer::html_section(ws, n, shown, o.layout, &o)); break;
            case Output::json:
                designs.push_back(design::design_to_json(ws, o.dictionary(ws), json_file_name(design), design.dos));
                break;
            case Output::screen:
                left = !viewer::browse(ws, pc::host_name_cp437(design.host.empty() ? file : dir_of(file) + design.host),
                                       o.dictionary(ws));
                break;
            }
        }
    }
    design::reset_workspace(ws);
    if (out == Output::json) put_report(designs.dump(2, ' ', false) + "\n");
    if (out == Output::html) {
        std::string page = viewer::html_document("sdview", sections);
        pc::File f(pc::dos_create(html_file.c_str()));
        if (!f.ok() && !pc::refusal().empty()) {
            write_fd(2, "sdview: the page " + html_file + " cannot be written: " + pc::refusal() +
                            "; nothing is written\n");
            pc::dos_exit(1);
        }
        bool ok = f.ok();
        for (std::size_t at = 0; ok && at < page.size();) {
            unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(page.size() - at, 32768));
            ok = pc::dos_write(f.handle(), page.data() + at, chunk) == int(chunk);
            at += chunk;
        }
        if (!ok || f.close() != 0) {
            write_fd(2, "sdview: the page " + html_file + " cannot be written\n");
            pc::dos_exit(1);
        }
    }
    finish();
}

}  // namespace viewer

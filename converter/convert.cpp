#include "converter/convert.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "converter/design/current_format.h"
#include "converter/design/dictionary.h"
#include "converter/design/legacy_formats.h"
#include "converter/design/report.h"
#include "converter/design/stream.h"
#include "converter/screen/screen.h"
#include "pc/console.h"
#include "pc/dos.h"

namespace sdconv {

using namespace design;

namespace {

constexpr std::size_t work_size = 9300;

char design_path[path_max];
Stream design_fp;
Stream dict_fp;
void* work_area = nullptr;  // reserved memory, never used
Workspace* ws_ptr = nullptr;
// Host paths of the backups this run has made.  Two designs of one run
// whose names differ only in the extension (A.SD and A.XYZ) would share
// one .OSD, and the second conversion would delete the first one's old
// version; the second design is left as it is instead.
std::set<std::string> backups_made;

// The name the backup gets: the path with the extension of its last
// component replaced by ext (the rule of rename_ext).
std::string with_ext(const char* path, const char* ext) {
    std::string s(path);
    std::size_t comp = s.find_last_of("\\/:");
    comp = comp == std::string::npos ? 0 : comp + 1;
    std::size_t dot = s.rfind('.');
    if (dot != std::string::npos && dot >= comp && s.substr(comp) != "." && s.substr(comp) != "..")
        s.resize(dot);
    return s + ext;
}

// Names compared as DOS compares them: without regard to case.
bool same_name(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) &&
           std::equal(a.begin(), a.end(), b, [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// After a failed write: the new files go, the backup takes the design's
// name again, and the user is told where the original design is now.
void restore_original(const char* dic_path) {
    const std::string osd = with_ext(design_path, ".OSD");
    if (dic_path) pc::dos_delete(dic_path);
    pc::dos_delete(design_path);
    if (pc::dos_rename(osd.c_str(), design_path) == 0)
        say("\n  - the original design is back under its own name %s", design_path);
    else
        say("\n  - the original design is kept as %s", osd.c_str());
}

// A failure to write ends the run, as a full disk does; the exit status is
// 0, as for every other condition that ends the program early.
[[noreturn]] void end_run() {
    pc::dos_exit(0);
}

// A name that two or more host files share, differing only in case
// ("a.sd" and "A.SD"), cannot be written through: the conversion is
// refused before anything is touched, naming the files.  what is "its
// name" or the role of the derived name ("the backup name A.OSD").
bool twin_refused(const char* path, const std::string& what) {
    const std::vector<std::string> twins = pc::host_twins(path);
    if (twins.empty()) return false;
    std::string names;
    for (std::size_t i = 0; i < twins.size(); ++i) {
        if (i) names += i + 1 == twins.size() ? " and " : ", ";
        names += "'" + twins[i] + "'";
    }
    say("\n  - !can't convert %s: %s is shared by the host files %s, which differ only in case -- "
        "the files are left as they were",
        design_path, what.c_str(), names.c_str());
    return true;
}

}  // namespace

Workspace& workspace() {
    if (!ws_ptr) ws_ptr = new Workspace();  // lives for the program
    return *ws_ptr;
}

void work_init() {
    xfree(work_area);  // a second start in one process (tests)
    work_area = xcalloc(work_size);
}

void reset_converter() {
    design_fp.close();
    dict_fp.close();
    std::memset(design_path, 0, sizeof design_path);
    backups_made.clear();
    if (ws_ptr) reset_workspace(*ws_ptr);
    xfree(work_area);
    work_area = nullptr;
}

int convert_match(const char* name) {
    std::strncpy(design_path, name, path_max - 1);
    design_path[path_max - 1] = '\0';
    if (!design_fp.open_read(design_path)) return 0;
    return convert_file();
}

int convert_file() {
    Workspace& ws = workspace();
    vid_attr = 0x0F00;
    say("\n\n\x0f %s", design_path);
    if (twin_refused(design_path, "its name")) {
        design_fp.close();
        return 1;
    }
    if (!load_design(ws, design_fp, design_path)) {
        design_fp.close();
        return 1;
    }
    design_fp.close();

    // The backup must exist before the design's own name is written over;
    // when it cannot be made the file is not touched.
    say("\n  - backing up old version w/tag .OSD");
    // A design that already bears the tag .OSD would be deleted as the old
    // backup before the rename, and one tagged .DIC written over by its own
    // dictionary: such a file is left as it is.
    const std::string backup = with_ext(design_path, ".OSD");
    const char* clash = same_name(backup, design_path) ? ".OSD"
                        : dict_in_use(ws) && same_name(with_ext(design_path, ".DIC"), design_path) ? ".DIC"
                                                                                                    : nullptr;
    if (clash) {
        say("\n  - !can't convert %s in place: it has the tag %s -- the file is left as it was", design_path, clash);
        empty_workspace(ws);
        return 1;
    }
    // The design's drive and directory, the dictionary's name, .DIC.  A
    // path that would not fit 79 characters is not cut into another file's
    // name: it counts as a dictionary that cannot be created.
    char dic_path[path_max] = {};
    const bool dic_fits = dict_in_use(ws) && path_fits(design_path, ws.dict->name.c_str(), ".DIC");
    if (dic_fits) make_path(dic_path, design_path, ws.dict->name.c_str(), ".DIC");
    if (twin_refused(backup.c_str(), "the backup name " + backup) ||
        (dic_fits && twin_refused(dic_path, std::string("the dictionary name ") + dic_path))) {
        empty_workspace(ws);
        return 1;
    }
    if (backups_made.count(pc::host_path(backup.c_str()))) {
        say("\n  - !can't back up %s: %s holds the old version of another design of this run -- the file is left as it was",
            design_path, backup.c_str());
        empty_workspace(ws);
        return 1;
    }
    if (rename_ext(design_path, ".OSD") != 0) {
        say("\n  - !can't rename %s to %s -- the file is left as it was", design_path, backup.c_str());
        empty_workspace(ws);
        return 1;
    }

    backups_made.insert(pc::host_path(backup.c_str()));

    if (!design_fp.create(design_path)) {
        say("\n- !some problem opening file '%s', exiting", design_path);
        restore_original(nullptr);
        end_run();
    }
    say("\n  - saving new version into %s", design_path);
    save_design(ws, design_fp);
    if (design_fp.close() != 0) {
        say("\n- !some problem writing file '%s' (disk full?), exiting", design_path);
        restore_original(nullptr);
        end_run();
    }

    if (dict_in_use(ws)) {
        if (!dic_fits || !dict_fp.create(dic_path)) {
            say("\n- !some problem creating dictionary file '%s', exiting",
                dic_fits ? dic_path : with_ext(design_path, ".DIC").c_str());
            restore_original(nullptr);
            end_run();
        }
        say("\n  - writing data dictionary file '%s'", dic_path);
        write_dict(*ws.dict, dict_fp);
        if (dict_fp.close() != 0) {
            say("\n- !some problem writing dictionary file '%s' (disk full?), exiting", dic_path);
            restore_original(dic_path);
            end_run();
        }
    }
    empty_workspace(ws);
    return 1;
}

int pick_loop() {
    for (;;) {
        pc::File f = pick_file(design_path, "", "*.SD", "Pick .SD to convert", "rb", 3, 55);
        if (!f.ok()) return 0;
        design_fp.adopt_read(f.release());
        vid_attr = 0x0F00;
        clear_screen();
        convert_file();
    }
}

int sdconv_main(int argc, char** argv) {
    // Nobody can answer a message window when the program runs headless:
    // then problems are written to the console and the batch goes on.
    set_report_mode({.unattended = pc::mode() == pc::Mode::headless, .console = true});
    video_init();
    clear_screen();
    work_init();
    Workspace& ws = workspace();
    ws.design_rows = 25;
    ws.design_cols = 80;
    reset_root(ws);
    if (argc < 2) return pick_loop();

    // Every argument is a pattern (the shell may have expanded a wildcard
    // into many names); the exit status counts the matches of them all.
    int matches = 0;
    for (int i = 1; i < argc; ++i) {
        const char* pattern = argv[i];
        // A pattern longer than a path buffer is named (its first 40
        // characters) and skipped; the other arguments are still taken.
        if (std::strlen(pattern) > path_max - 1) {
            if (report_mode().unattended)
                say("\n%.40s... : name too long.", pattern);
            else
                alert({std::string(pattern, 40), "... : name too long."});
            continue;
        }
        const auto convert = [](const char* name) { convert_match(name); };
        if (report_mode().unattended) {
            // No window that waits for a key: the message goes to the
            // console, and the one scan serves the conversions too.
            scan* s = dir_scan(pattern);
            if (s->count == 0)
                say("\n%s : no files match.", pattern);
            else
                matches += for_each_scanned(s, convert);
            scan_free(s);
            continue;
        }
        matches += for_each_match(pattern, convert);
    }
    return matches;
}

}  // namespace sdconv

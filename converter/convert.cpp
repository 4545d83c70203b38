#include "converter/convert.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "converter/help.h"
#include "converter/screen/screen.h"
#include "design/current_format.h"
#include "design/dictionary.h"
#include "design/json_design.h"
#include "design/legacy_formats.h"
#include "design/report.h"
#include "design/stream.h"
#include "pc/cli.h"
#include "pc/console.h"
#include "pc/cp437.h"
#include "pc/dir_index.h"
#include "pc/dos.h"
#include "pc/dos_names.h"
#include "pc/dos_overlay.h"
#include "pc/dos_path_pieces.h"
#include "pc/dry_wording.h"
#include "pc/host_files.h"
#include "pc/host_name_text.h"
#include "pc/printable.h"

namespace sdconv {

using namespace design;

namespace {

constexpr std::size_t work_size = 9300;

void* work_area = nullptr;  // reserved memory, never used
Workspace* ws_ptr = nullptr;
// Host paths of the backups this run has made.  Two designs of one run
// whose names differ only in the extension (A.SD and A.XYZ) would share
// one .OSD, and the second conversion would delete the first one's old
// version; the second design is left as it is instead.
std::set<std::string> backups_made;

// The tag ext (".OSD") in the style of the design's own name: in lower
// case when the letters of its extension (or of the whole name, when the
// extension has none) are all lower case, so that low00.sd is backed up as
// low00.osd and A.SD as A.OSD.
std::string tag(const char* path, const char* ext) {
    const char* name = name_of(path);
    const char* dot = std::strrchr(name, '.');
    auto style = [](const char* b, const char* e, bool& lower, bool& upper) {
        for (const char* p = b; p < e; ++p) {
            lower = lower || (*p >= 'a' && *p <= 'z');
            upper = upper || (*p >= 'A' && *p <= 'Z');
        }
    };
    bool lower = false, upper = false;
    if (dot) style(dot + 1, dot + std::strlen(dot), lower, upper);
    if (!lower && !upper) style(name, name + std::strlen(name), lower, upper);
    std::string out(ext);
    if (lower && !upper)
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The design chosen by a DOS name (LOW00.SD, or the alias MYDESI~1.SD) is
// named by its host name from here on (low00.sd, "my design.sd"): the new
// design, its backup and its dictionary are then made in the style the
// user gave the file.  A host name that would not fit the path buffer
// leaves the DOS name.  host is the host path f.path names.
void adopt_host_name(DesignFiles& f, const std::string& host) {
    const std::size_t slash = host.rfind('/');
    if (host.empty() || slash == std::string::npos) return;
    const std::string own = host.substr(slash + 1);
    char* name = name_of(f.path);
    const std::size_t dir_len = static_cast<std::size_t>(name - f.path);
    if (own.empty() || dir_len + own.size() > path_max - 1) return;
    std::memcpy(name, own.c_str(), own.size() + 1);
}

// Host paths of the designs this run has written from JSON: a second
// design of the same name would back the first one up as its old version.
std::set<std::string> written_from_json;

// The exit status of a run that a failed write ends: 0 for a conversion,
// as for every other condition that ends it early; 1 for a run that
// writes designs from JSON, whose status says whether all were written.
int end_status = 0;

// Actions of a dry run already reported.
std::size_t dry_seen = 0;

// A name or pattern longer than a path buffer is named by its first 40
// characters and passed over (the caller takes the other arguments):
// unattended on the console, else in a window.
void say_name_too_long(const char* name) {
    if (report_mode().unattended)
        say("\n%.40s... : name too long.", name);
    else
        alert({std::string(name, 40), "... : name too long."});
}

// The matches of a pattern taken: how many, and whether none matched at
// all (which was said).  A scan that memory cut short has matches, named
// after the others.
struct Matches {
    int count = 0;
    bool none = false;
};

// Gives every file matching pattern to action, in sorted order.
Matches take_matches(const char* pattern, const std::function<void(const char*)>& action) {
    if (!report_mode().unattended) {
        const int n = for_each_match(pattern, action);
        return {n, n == 0};
    }
    // No window that waits for a key: the message goes to the console, and
    // the one scan serves the designs too.
    scan* s = dir_scan(pattern);
    Matches m;
    m.none = s->count == 0 && !s->cut;
    if (m.none)
        say("\n%s : no files match.", pattern);
    else
        m.count = for_each_scanned(s, action);
    scan_free(s);
    return m;
}

// The mark before the name of each file taken, byte 0Fh (the sun of the
// PC's character set).  Headless the console's bytes go to a host stream,
// where the mark is written as the screen shows it, in UTF-8.
std::string file_mark() {
    return pc::mode() == pc::Mode::headless ? std::string(pc::cp437_utf8(0x0F)) : std::string("\x0f");
}

// --strict: the designs named or matched that were refused or failed, out
// of all of them; the status says whether there were any.
bool strict_run = false;
int designs_seen = 0;
int designs_failed = 0;
// The line for standard error that says why the status is not 0, written
// at the exit once the terminal is the user's again.
std::string exit_line;

void write_exit_line() {
    if (!exit_line.empty()) pc::host_write(2, exit_line.data(), exit_line.size());
    exit_line.clear();
}

// The status a run ends with, and the line that says why when it is not 0.
int ending(int status, const std::string& why) {
    exit_line = status == 0 || why.empty() ? std::string() : "sdconv: " + why + "\n";
    return status;
}

// The ending of a conversion run under --strict: 1 when any design was
// refused or failed.
int strict_ending(bool ended_early) {
    if (designs_failed == 0 && !ended_early) return ending(0, {});
    return ending(1, std::to_string(designs_failed) + " of " + std::to_string(designs_seen) +
                         " designs refused or not converted" + (ended_early ? "; the run ended early" : ""));
}

// After a failed write: the new files go (the dictionary dic_path too,
// when given), a dictionary kept aside as `kept` takes its own name
// `kept_name` again, the backup takes the design's name again, and the
// user is told where the originals are now.  Without a backup (no design
// of that name was there) the new files just go.
void restore_original(const DesignFiles& f, const char* dic_path, bool backed_up, const std::string& kept,
                      const char* kept_name) {
    const std::string osd = pc::with_ext(f.path, tag(f.path, ".OSD"));
    if (dic_path) pc::dos_delete(dic_path);
    if (!kept.empty()) {
        if (pc::dos_rename(kept.c_str(), kept_name) == 0)
            say("\n  - the old dictionary is back under its own name %s", kept_name);
        else
            say("\n  - the old dictionary is kept as %s", kept.c_str());
    }
    pc::dos_delete(f.path);
    if (!backed_up)
        say("\n  - nothing of it is kept");
    else if (pc::dos_rename(osd.c_str(), f.path) == 0)
        say("\n  - the original design is back under its own name %s", f.path);
    else
        say("\n  - the original design is kept as %s", osd.c_str());
}

// Two runs converting one design at the same time would both back it up,
// the second over the first one's backup, which holds the original: a
// conversion holds the design's lock until it is done, and a design that
// another run holds, or has replaced since it was read, is left to it.
struct ChangeLock {
    ChangeLock() = default;
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;
    ~ChangeLock() { pc::release_locks(); }
};

// Why the layer refused the last call (an output over a file this run
// reads, a FIFO, a link leading nowhere or outside the drive), when it did.
void say_refusal() {
    if (!pc::refusal().empty()) say("\n  - %s", pc::printable(pc::refusal()).c_str());
}

bool lock_design(const DesignFiles& f, int handle) {
    if (pc::lock_for_change(handle)) return true;
    say("\n  - !can't convert %s: %s -- the file is left as it was", f.path, pc::refusal().c_str());
    return false;
}

// A failure to write ends the run, as a full disk does.
[[noreturn]] void end_run() {
    ++designs_failed;
    if (strict_run) pc::dos_exit(strict_ending(true));
    pc::dos_exit(ending(end_status, "a design could not be written; the run ended early"));
}


// A name that two or more host files share, differing only in case
// ("a.sd" and "A.SD"), cannot be written through: the conversion is
// refused before anything is touched, naming the files.  what is "its
// name" or the role of the derived name ("the backup name A.OSD"); twins
// are the host names the name matches (pc::host_twins).
bool twins_refused(const DesignFiles& f, const std::vector<std::string>& twins, const std::string& what) {
    if (twins.empty()) return false;
    std::string names;
    for (std::size_t i = 0; i < twins.size(); ++i) {
        if (i) names += i + 1 == twins.size() ? " and " : ", ";
        names += "'" + twins[i] + "'";
    }
    say("\n  - !can't convert %s: %s is shared by the host files %s, which differ only in case -- "
        "the files are left as they were",
        f.path, what.c_str(), names.c_str());
    return true;
}

bool twin_refused(const DesignFiles& f, const char* path, const std::string& what) {
    return twins_refused(f, pc::host_twins(path), what);
}

// Keeps the design at f.path as .OSD, with the rules of a conversion;
// false (the file left as it was, the message said) when it cannot be.
// dic_path is the dictionary that will be written beside it, or none.
bool back_up(const DesignFiles& f, const Workspace& ws, const char* dic_path) {
    say("\n  - backing up old version w/tag .OSD");
    // A design that already bears the tag .OSD would be deleted as the old
    // backup before the rename, and one tagged .DIC written over by its own
    // dictionary: such a file is left as it is.
    const std::string backup = pc::with_ext(f.path, tag(f.path, ".OSD"));
    const char* clash = pc::ascii_same(backup, f.path) ? ".OSD"
                        : dict_in_use(ws) && pc::ascii_same(pc::with_ext(f.path, ".DIC"), f.path) ? ".DIC"
                                                                                                    : nullptr;
    if (clash) {
        say("\n  - !can't convert %s in place: it has the tag %s -- the file is left as it was", f.path, clash);
        return false;
    }
    // The names the backup and the dictionary are made under, looked up together.
    const std::vector<pc::HostName> names = pc::host_names({backup.c_str(), dic_path});
    if (twins_refused(f, names[0].twins, "the backup name " + backup) ||
        (dic_path && twins_refused(f, names[1].twins, std::string("the dictionary name ") + dic_path)))
        return false;
    if (backups_made.count(names[0].host)) {
        say("\n  - !can't back up %s: %s holds the old version of another design of this run -- the file is left as it was",
            f.path, backup.c_str());
        return false;
    }
    // An old backup is deleted first; where there was none the rename makes
    // the backup under the host path just looked up.
    if (rename_ext(f.path, tag(f.path, ".OSD").c_str(), names[0].exists) != 0) {
        say("\n  - !can't rename %s to %s -- the file is left as it was", f.path, backup.c_str());
        say_refusal();
        return false;
    }
    backups_made.insert(names[0].exists ? pc::host_path(backup.c_str()) : names[0].host);
    return true;
}

// The dictionary of the design at f.path: its drive and directory,
// the name given (whole, as long as the host name it came from), .DIC in
// the design's style.  A path that would not fit 79 characters is not cut
// into another file's name: false, and it counts as a dictionary that
// cannot be created.
bool dic_path_of(const DesignFiles& f, const char* name, char (&dic_path)[path_max]) {
    dic_path[0] = '\0';
    const std::string path = std::string(f.path, name_of(f.path)) + name + tag(f.path, ".DIC");
    if (path.size() > path_max - 1) return false;
    std::memcpy(dic_path, path.c_str(), path.size() + 1);
    return true;
}

// Writes the workspace as the design at f.path and, with `with_dic`,
// the dictionary ws.dict at dic_path (empty when its path does not fit).
// A failed create or write takes the new files away, puts the original
// back (`backed_up`) and ends the run.  A dictionary already under that
// name is kept aside (renamed with the tag .DI$) until the new one is
// whole, so that a failed write does not lose it either; false (nothing
// written, the original back) when it cannot be.
bool write_design(DesignFiles& f, const Workspace& ws, bool with_dic, const char* dic_path, bool backed_up) {
    std::string kept;  // where the dictionary there is kept aside, or empty
    const auto restore = [&](const char* written_dic) { restore_original(f, written_dic, backed_up, kept, dic_path); };
    if (with_dic && *dic_path) {
        if (pc::File there(pc::dos_open(dic_path)); there.ok()) {
            there.close();
            const std::string aside = pc::with_ext(dic_path, tag(f.path, ".DI$"));
            if (rename_ext(dic_path, tag(f.path, ".DI$").c_str()) != 0) {
                say("\n  - !can't keep the dictionary %s aside as %s -- nothing is written", dic_path, aside.c_str());
                restore(nullptr);
                return false;
            }
            kept = aside;
        }
    }
    if (!f.design.create(f.path)) {
        say("\n- !some problem opening file '%s', exiting", f.path);
        say_refusal();
        restore(nullptr);
        end_run();
    }
    say("\n  - saving new version into %s", f.path);
    save_design(ws, f.design);
    if (f.design.close() != 0) {
        say("\n- !some problem writing file '%s' (disk full?), exiting", f.path);
        restore(nullptr);
        end_run();
    }

    if (with_dic) {
        if (!*dic_path || !f.dict.create(dic_path)) {
            say("\n- !some problem creating dictionary file '%s', exiting",
                *dic_path ? dic_path : pc::with_ext(f.path, tag(f.path, ".DIC")).c_str());
            say_refusal();
            restore(nullptr);
            end_run();
        }
        say("\n  - writing data dictionary file '%s'", dic_path);
        write_dict(*ws.dict, f.dict);
        if (f.dict.close() != 0) {
            say("\n- !some problem writing dictionary file '%s' (disk full?), exiting", dic_path);
            restore(dic_path);
            end_run();
        }
    }
    if (!kept.empty()) pc::dos_delete(kept.c_str());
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
    backups_made.clear();
    written_from_json.clear();
    end_status = 0;
    dry_seen = 0;
    strict_run = false;
    designs_seen = designs_failed = 0;
    exit_line.clear();
    if (ws_ptr) reset_workspace(*ws_ptr);
    xfree(work_area);
    work_area = nullptr;
}

int convert_match(const char* name) {
    DesignFiles f;
    std::strncpy(f.path, name, path_max - 1);
    pc::HostName found;
    if (!f.design.open_read(f.path, &found)) {
        ++designs_seen;
        ++designs_failed;
        return 0;
    }
    return convert_file(f, &found);
}

int convert_file(DesignFiles& f, const pc::HostName* opened) {
    Workspace& ws = workspace();
    const ChangeLock lock;
    ++designs_seen;
    vid_attr = 0x0F00;
    // The design's host name and twins in one look-up (its open's), unless
    // adopting the host name changed the name to look up.
    const std::string given = f.path;
    const pc::HostName found = opened ? *opened : pc::host_names({f.path})[0];
    adopt_host_name(f, found.host);
    say("\n\n%s %s", file_mark().c_str(), f.path);
    if (twins_refused(f, given == f.path ? found.twins : pc::host_twins(f.path), "its name")) {
        f.design.close();
        ++designs_failed;
        return 1;
    }
    std::string refusal;
    ws.ftype = -1;
    if (!load_design(ws, f.design, f.path, &refusal)) {
        // Left alone as it is: a design of the current layout or of type 5,
        // which needs no conversion; anything else was refused or trashed.
        if (!refusal.empty() || (ws.ftype != 5 && ws.ftype != 6)) ++designs_failed;
        f.design.close();
        return 1;
    }
    if (!lock_design(f, f.design.handle())) {
        f.design.close();
        empty_workspace(ws);
        ++designs_failed;
        return 1;
    }
    f.design.close();

    // The backup must exist before the design's own name is written over;
    // when it cannot be made the file is not touched.
    // Every name the conversion makes is known before anything is renamed:
    // a dictionary whose path would not fit refuses the conversion here.
    char dic_path[path_max] = {};
    const bool with_dic = dict_in_use(ws);
    if (with_dic && !dic_path_of(f, ws.dict->name.c_str(), dic_path)) {
        say("\n  - !can't convert %s: the path of its dictionary %s%s would be longer than 79 characters -- "
            "the file is left as it was",
            f.path, ws.dict->name.c_str(), tag(f.path, ".DIC").c_str());
        empty_workspace(ws);
        ++designs_failed;
        return 1;
    }
    if (!back_up(f, ws, *dic_path ? dic_path : nullptr)) {
        empty_workspace(ws);
        ++designs_failed;
        return 1;
    }
    write_design(f, ws, with_dic, dic_path, true);
    empty_workspace(ws);
    return 1;
}

namespace {

// Designs of a run from JSON that were not written.
int json_failures = 0;
// Largest JSON file taken: far more than any design's JSON.
constexpr std::size_t max_json_bytes = 64u << 20;

// --output-dir: the folder the designs from JSON are written into.
std::string json_output_dir;

// A path whose drive and directory are where the designs of the JSON file
// `name` are written: --output-dir's folder, else the JSON file's own, and
// the current directory for standard input ("-").
std::string json_output_base(const char* name) {
    if (json_output_dir.empty()) return name;
    std::string base = json_output_dir;
    if (base.back() != '/' && base.back() != '\\' && base.back() != ':') base += '/';
    return base + "-";
}

// Standard input's text, for "-"; false (the message said) when it cannot
// be read or is too large.
bool read_json_stdin(std::string& text) {
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(0, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            say("\n  - !can't read standard input: %s -- nothing is written", std::strerror(errno));
            return false;
        }
        if (n == 0) return true;
        if (text.size() + static_cast<std::size_t>(n) > max_json_bytes) {
            say("\n  - !standard input holds more than %zu MiB, too large for the JSON of designs -- nothing is written",
                max_json_bytes >> 20);
            return false;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
}

// The JSON file's text; false (the message said) when it cannot be read.
bool read_json_text(const char* name, std::string& text) {
    if (std::strcmp(name, "-") == 0) return read_json_stdin(text);
    Stream s;
    if (!s.open_read(name)) {
        say("\n  - !can't open %s -- nothing is written", name);
        return false;
    }
    for (int c; (c = s.get()) >= 0;) {
        if (text.size() >= max_json_bytes) {
            say("\n  - !%s is larger than %zu MiB, too large for the JSON of designs -- nothing is written", name,
                max_json_bytes >> 20);
            return false;
        }
        text += static_cast<char>(c);
    }
    return true;
}

void from_json_design_steps(DesignFiles& f, const char* json_path, const Json& j, const std::string& label);

// One design of a JSON file, and in a dry run what it would change.
void from_json_design(const char* json_path, const Json& j, const std::string& label) {
    DesignFiles f;
    from_json_design_steps(f, json_path, j, label);
    dry_report();
}

// The base of a host path's file name, cut at its last dot, as a
// conversion names a design's dictionary ("very long design name").
std::string host_base(const std::string& host) {
    std::string name = host.substr(host.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The bytes the file open as `handle` holds are exactly `bytes`.
bool holds(int handle, const std::string& bytes) {
    char buf[4096];
    std::size_t at = 0;
    for (;;) {
        const int n = pc::dos_read(handle, buf, sizeof buf);
        if (n < 0) return false;
        if (n == 0) return at == bytes.size();
        const auto got = static_cast<std::size_t>(n);
        if (got > bytes.size() - at || std::memcmp(buf, bytes.data() + at, got) != 0) return false;
        at += got;
    }
}

// The design in the workspace, and with `with_dic` its dictionary, are
// exactly what the design there (open as `there`) and the file at dic_path
// hold: writing them again would only replace the backup of what the user
// had before with a copy of what is there now.
bool already_there(const Workspace& ws, const pc::File& there, bool with_dic, const char* dic_path) {
    Stream sd;
    sd.to_memory();
    save_design(ws, sd);
    if (!holds(there.handle(), sd.bytes())) return false;
    if (!with_dic) return true;
    if (!*dic_path) return false;
    pc::File dic(pc::dos_open(dic_path));
    if (!dic.ok()) return false;
    Stream d;
    d.to_memory();
    write_dict(*ws.dict, d);
    return holds(dic.handle(), d.bytes());
}

// Puts the path of the design `file` (a host file name) in the JSON file's
// own drive and directory into f.path; false, f.path left as it
// was, when it would be longer than 79 characters.
bool design_path_beside(DesignFiles& f, const char* json_path, const std::string& file) {
    const std::string path = std::string(json_path, pc::name_start(json_path)) + file;
    if (path.size() > path_max - 1) return false;
    std::memcpy(f.path, path.c_str(), path.size() + 1);
    return true;
}

void from_json_design_steps(DesignFiles& f, const char* json_path, const Json& j, const std::string& label) {
    Workspace& ws = workspace();
    const ChangeLock lock;
    // The design's file name (its host name, or in older JSON a DOS name
    // or the alias VERYLO~1.SD of a long host name) stands for one host
    // file in the JSON file's folder, found once: the design, its backup
    // and its dictionary are named from that file's own name, in its style,
    // as a conversion names them.  Its base is the dictionary name a
    // conversion of that file stored.
    pc::HostName found;
    std::string looked_up;
    if (const auto it = j.is_object() ? j.find("file") : j.end(); it != j.end() && it->is_string()) {
        const std::string& file = it->get_ref<const std::string&>();
        if (file_name_fault(file).empty() && design_path_beside(f, json_path, file)) {
            looked_up = f.path;
            found = pc::host_names({f.path})[0];
        }
    }
    JsonDesign info;
    std::string why;
    // A design not there yet is made under the name given, whose base it
    // may store as its dictionary's name as well.
    if (!design_from_json(j, ws, info, &why, found.host.empty() ? std::string() : host_base(found.host))) {
        say("\n  - !%s refused: %s -- nothing of it is written", label.c_str(), why.c_str());
        ++json_failures;
        return;
    }
    // In the JSON file's own drive and directory, under the design's name.
    if (!design_path_beside(f, json_path, info.file)) {
        say("\n  - !%s: the path of %s would be longer than 79 characters -- nothing of it is written", label.c_str(),
            info.file.c_str());
        empty_workspace(ws);
        ++json_failures;
        return;
    }
    if (looked_up != f.path) found = pc::host_names({f.path})[0];
    const std::string given = f.path;
    adopt_host_name(f, found.host);
    say("\n  - %s: %s", label.c_str(), f.path);
    if (written_from_json.count(pc::host_path(f.path))) {
        say("\n  - !%s was written from another design of this run -- this one is not written", f.path);
        empty_workspace(ws);
        ++json_failures;
        return;
    }
    // The dictionary under the design's own name, tagged .DIC.
    char dic_path[path_max] = {};
    if (info.dic_tables) dic_path_of(f, host_base(name_of(f.path)).c_str(), dic_path);
    // A design of that name is kept as .OSD first, as a conversion keeps it;
    // names that host files share in different cases are not written through.
    bool backed_up = false;
    bool refused = twins_refused(f, given == f.path ? found.twins : pc::host_twins(f.path), "its name");
    if (!refused) {
        if (pc::File there(pc::dos_open(f.path)); there.ok()) {
            if (already_there(ws, there, info.dic_tables, dic_path)) {
                there.close();
                if (info.dic_tables)
                    say("\n  - %s and %s already hold this design -- they are left as they were", f.path, dic_path);
                else
                    say("\n  - %s already holds this design -- it is left as it was", f.path);
                written_from_json.insert(pc::host_path(f.path));
                empty_workspace(ws);
                return;
            }
            refused = !lock_design(f, there.handle());
            there.close();
            if (!refused) refused = !back_up(f, ws, *dic_path ? dic_path : nullptr);
            backed_up = !refused;
        } else if (*dic_path) {
            refused = twin_refused(f, dic_path, std::string("the dictionary name ") + dic_path);
        }
    }
    if (refused) {
        empty_workspace(ws);
        ++json_failures;
        return;
    }
    if (!write_design(f, ws, info.dic_tables, dic_path, backed_up)) {
        empty_workspace(ws);
        ++json_failures;
        return;
    }
    if (!info.dic_tables && dict_in_use(ws))
        say("\n  - the JSON holds no tables of the dictionary %s: no .DIC is written", ws.dict->name.c_str());
    written_from_json.insert(pc::host_path(f.path));
    empty_workspace(ws);
}

void from_json_file(const char* name) {
    vid_attr = 0x0F00;
    say("\n\n%s %s", file_mark().c_str(), name);
    std::string text, why;
    Json j;
    JsonFault fault = JsonFault::none;
    bool read = false;
    try {
        read = read_json_text(name, text);
    } catch (const std::bad_alloc&) {
        std::string().swap(text);
        say("\n  - !%s: more memory than the program can have, to read it -- nothing is written", name);
    }
    if (!read) {
        ++json_failures;
        return;
    }
    if (!parse_json(text, j, &why, &fault)) {
        if (fault == JsonFault::syntax)
            say("\n  - !%s is not JSON: %s -- nothing is written", name, why.c_str());
        else
            say("\n  - !%s refused: %s -- nothing is written", name, why.c_str());
        ++json_failures;
        return;
    }
    std::string().swap(text);
    // Each design is checked and its bytes made before anything of it is
    // written; memory running out there refuses that design alone.
    const std::string base = json_output_base(name);
    const auto one = [&](const Json& d, const std::string& label) {
        const int failures_before = json_failures;
        ++designs_seen;
        try {
            from_json_design(base.c_str(), d, label);
        } catch (const std::bad_alloc&) {
            empty_workspace(workspace());
            say("\n  - !%s: more memory than the program can have -- it is not written", label.c_str());
            ++json_failures;
        }
        if (json_failures > failures_before) ++designs_failed;
    };
    if (j.is_object()) {
        one(j, "design");
    } else if (j.is_array()) {
        if (j.empty()) say("\n  - the array holds no designs");
        for (std::size_t i = 0; i < j.size(); ++i) one(j[i], "design [" + std::to_string(i) + "]");
    } else {
        say("\n  - !%s holds neither a design object nor an array of them -- nothing is written", name);
        ++json_failures;
    }
}

}  // namespace

int from_json_main(const std::vector<const char*>& files) {
    json_failures = 0;
    end_status = 1;
    int matched = 0;
    for (const char* f : files) {
        if (std::strlen(f) > path_max - 1) {
            say_name_too_long(f);
            ++json_failures;
            continue;
        }
        // A name without a wildcard is opened as it is: the JSON file of a
        // design need not have a DOS name ("TYPE4.json").
        if (!std::strpbrk(f, "*?")) {
            from_json_file(f);
            ++matched;
            continue;
        }
        const int n = take_matches(f, [](const char* name) { from_json_file(name); }).count;
        if (n == 0) ++json_failures;
        matched += n;
    }
    if (json_failures == 0 && matched > 0) return ending(0, {});
    std::string why;
    if (designs_failed > 0)
        why = std::to_string(designs_failed) + " of " + std::to_string(designs_seen) + " designs not written";
    if (const int others = json_failures - designs_failed; others > 0)
        why += (why.empty() ? "" : "; ") + std::to_string(others) + (others == 1 ? " JSON file" : " JSON files") +
               " not read, not JSON or matching nothing";
    return ending(1, why.empty() ? "no design written" : why);
}

namespace {

constexpr pc::LongOption long_options[] = {
    {"from-json"}, {"dry-run"}, {"strict"}, {"quiet"}, {"output-dir", true},
};
constexpr pc::CommandLineRules rules{.fallback_name = "sdconv", .help = &cli_help, .options = long_options};

}  // namespace

const pc::CommandLineRules& command_line_rules() { return rules; }

Options parse_options(int argc, char** argv) {
    Options o;
    const pc::CommandLine line = pc::parse_command_line(argc, argv, rules);
    o.bad = line.error;
    o.from_json = line.has("from-json");
    o.dry_run = line.has("dry-run");
    o.strict = line.has("strict");
    o.quiet = line.has("quiet");
    if (const std::string* d = line.value("output-dir")) o.output_dir = *d;
    // The words point into argv, which outlives the run.
    for (int i = 1, w = 0; i < argc && w < static_cast<int>(line.words.size()); ++i)
        if (argv[i] == line.words[static_cast<std::size_t>(w)]) {
            o.args.push_back(argv[i]);
            ++w;
        }
    if (o.bad.empty() && o.from_json && o.args.empty()) o.bad = "--from-json needs a JSON file";
    if (o.bad.empty() && o.dry_run && o.args.empty()) o.bad = "--dry-run needs a PATTERN";
    if (o.bad.empty() && line.has("output-dir") && !o.from_json) o.bad = "--output-dir is for --from-json";
    if (o.bad.empty() && line.has("output-dir") && o.output_dir.empty()) o.bad = "--output-dir needs a directory";
    if (o.bad.empty() && line.count("output-dir") > 1) o.bad = "--output-dir given twice";
    if (o.bad.empty() && o.quiet && o.dry_run) o.bad = "--quiet would leave nothing of the --dry-run report";
    if (o.bad.empty() && o.from_json && std::count_if(o.args.begin(), o.args.end(), [](const char* a) {
                                            return std::strcmp(a, "-") == 0;
                                        }) > 1)
        o.bad = "--from-json reads standard input (-) once";
    return o;
}

std::string usage_lines() { return pc::usage_lines("sdconv", cli_help); }

namespace {

// The DOS path of the host path `host` that the layer's dry run names as
// `dos` (drive and root, then the host's names in upper case): each
// component as a DOS search lists it, its 8.3 name or its alias
// (C:\TMP\MYDESI~1\GRE~1.SD for /tmp/my designs/große.sd).
std::string dos_path_of_host(const std::string& dos, const std::string& host) {
    if (dos.size() < 3 || dos.compare(1, 2, ":\\") != 0 || host.empty() || host[0] != '/') return dos;
    std::vector<std::string> parts;
    for (std::size_t at = 3; at < dos.size();) {
        const std::size_t end = std::min(dos.find('\\', at), dos.size());
        parts.push_back(dos.substr(at, end - at));
        at = end + 1;
    }
    // The host's last components are the DOS path's, below the drive's root.
    std::vector<std::string> names;
    std::size_t cut = host.size();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t slash = host.rfind('/', cut - 1);
        if (slash == std::string::npos || cut == 0) return dos;
        names.insert(names.begin(), host.substr(slash + 1, cut - slash - 1));
        cut = slash;
    }
    std::string dir = cut == 0 ? std::string("/") : host.substr(0, cut);
    std::string out = dos.substr(0, 3);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string shown = pc::detail::shown_name(dir, names[i]);
        out += (i ? "\\" : "") + (shown.empty() ? parts[i] : shown);
        dir += (dir == "/" ? "" : "/") + names[i];
    }
    return out;
}

// A file of the dry-run report: its host path, and its DOS path beside it
// with `more` after it ("/tmp/a.sd (C:\TMP\A.SD, 12 bytes)").  Their
// control bytes are shown as \xHH, never sent to the terminal.
std::string dry_file(const std::string& host, const std::string& dos, const std::string& more = {}) {
    if (host.empty()) return pc::printable(dos) + (more.empty() ? "" : " (" + more + ")");
    return pc::host_name_text(host) + " (" + pc::printable(dos_path_of_host(dos, host)) +
           (more.empty() ? "" : ", " + more) + ")";
}

// The verbs of the dry-run line, one clause per action.
constexpr pc::DryVerbs dry_verbs{.make_dir = "make the directory",
                                 .remove_dir = "remove the directory",
                                 .write_file = "write",
                                 .rename_file = "rename",
                                 .delete_file = "delete",
                                 .run_command = "run"};

}  // namespace

void dry_report() {
    if (!pc::dry_run()) return;
    const std::vector<pc::DryAction> acts = pc::dry_run_actions();
    std::string what;
    for (std::size_t i = dry_seen; i < acts.size(); ++i) {
        const pc::DryAction& a = acts[i];
        const pc::DryWords words = pc::dry_words(dry_verbs, a.kind);
        std::string part(words.verb);
        part += ' ';
        // The names come from the host and from designs: each file by its
        // host path, with its DOS path beside it.
        switch (words.object) {
        case pc::DryObject::file: part += dry_file(a.host_path, a.dos_path); break;
        case pc::DryObject::file_and_new_name:
            part += dry_file(a.host_path, a.dos_path) + " to " + dry_file(a.host_to, a.dos_to);
            break;
        case pc::DryObject::file_with_content:
            part += dry_file(a.host_path, a.dos_path, std::to_string(a.content.size()) + " bytes");
            break;
        case pc::DryObject::program: part += pc::printable(a.program); break;
        }
        what += (what.empty() ? "" : i + 1 == acts.size() ? " and " : ", ") + part;
    }
    dry_seen = acts.size();
    if (what.empty())
        say("\n  - dry run: nothing would change");
    else
        say("\n  - dry run, nothing is changed: it would %s", what.c_str());
}

int pick_loop() {
    for (;;) {
        DesignFiles files;
        pc::File picked = pick_file(files.path, "", "*.SD", "Pick .SD to convert", "rb", 3, 55);
        if (!picked.ok()) return 0;
        files.design.adopt_read(picked.release());
        vid_attr = 0x0F00;
        clear_screen();
        convert_file(files);
    }
}

int sdconv_main(int argc, char** argv) {
    // Nobody can answer a message window when the program runs headless:
    // then problems are written to the console and the batch goes on.
    const Options opts = parse_options(argc, argv);
    if (!opts.bad.empty()) {
        const std::string msg = "sdconv: " + opts.bad + "\n" + usage_lines();
        pc::dos_write(2, msg.data(), static_cast<unsigned>(msg.size()));
        return 2;
    }
    // The line that says why the status is not 0 comes after the screen.
    if (pc::mode() != pc::Mode::harness) {
        static const bool registered = std::atexit(write_exit_line) == 0;
        (void)registered;
    }
    strict_run = opts.strict;
    json_output_dir = opts.output_dir;
    if (!json_output_dir.empty()) {
        struct stat st {};
        const std::string host = pc::host_path(json_output_base("-").c_str());
        const std::string dir = host.substr(0, host.rfind('/') + 1);
        if (host.empty() || ::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return ending(2, "--output-dir " + pc::printable(json_output_dir) + ": not a directory");
    }
    set_report_mode({.unattended = pc::mode() == pc::Mode::headless, .console = true});
    set_alert_window(msg_box_pieces);
    video_init();
    clear_screen();
    work_init();
    Workspace& ws = workspace();
    ws.design_rows = 25;
    ws.design_cols = 80;
    reset_root(ws);
    // A dry run takes the same steps through the PC layer's dry-run mode,
    // which changes nothing and keeps what it would have done.
    if (opts.dry_run) {
        pc::set_dry_run(true);
        pc::stdout_is_output("sdconv");  // the report is what was asked for
    }
    if (opts.from_json) return from_json_main(opts.args);
    if (opts.args.empty()) return pick_loop();
    const auto not_taken = [] {
        ++designs_seen;
        ++designs_failed;
    };

    // Every argument is a pattern (the shell may have expanded a wildcard
    // into many names); the exit status counts the matches of them all.
    int matches = 0;
    for (const char* pattern : opts.args) {
        if (std::strlen(pattern) > path_max - 1) {
            not_taken();
            say_name_too_long(pattern);
            continue;
        }
        const Matches m = take_matches(pattern, [](const char* name) {
            convert_match(name);
            dry_report();
        });
        if (m.none) not_taken();
        matches += m.count;
    }
    // Without --strict the DOS status: the number of matches, as the
    // system keeps it; it says no failure, and nothing more is said.
    return strict_run ? strict_ending(false) : matches;
}

}  // namespace sdconv

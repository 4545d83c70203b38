// The templates and libraries the server knows: the documents open in the
// editor (their text as the editor holds it) and the .TEM and .TLB files of
// the workspace folders and of the template and library directories (read
// from the host), each with the analysis of that file on its own.  A change
// re-analyses the file changed and keeps the rest; what lies across files
// (a function defined in two libraries, a call's definition, its callers)
// is put together from the files' analyses.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "analyser/analysis/result.h"
#include "lsp/text.h"

namespace lsp {

// QVflow's /T, /B and /I, as initializationOptions and
// workspace/didChangeConfiguration give them ("templateDirectory",
// "libraryDirectory", "indent"): host folders, empty for QVflow's default.
struct Settings {
    std::string tem_dir;
    std::string tlb_dir;
    int indent = 3;
};

// One template or library.
struct Source {
    std::string path;   // absolute host path
    std::string uri;    // file:// URI
    std::string text;   // UTF-8, as the editor holds it (or as read, decoded)
    bool open = false;  // open in the editor
    // The analysis of this file alone: its file index 0 is this file;
    // the DOS paths it names are paths on the server's disk in memory
    // (WorkspaceView::host_path gives their host paths).
    qv::Analysis analysis;
};

// What the language features read: the sources in a fixed order (host
// path), the settings and the position encoding agreed with the client,
// and two services of the analysis engine.
struct WorkspaceView {
    std::vector<const Source*> sources;
    Settings settings;
    Encoding encoding = Encoding::utf16;
    // The host path of a DOS path an analysis names; empty when it is none
    // the server knows.
    std::function<std::string(std::string_view dos_path)> host_path;
    // The text (UTF-8) of the source as QVflow's /E reindents it with the
    // settings' indentation; none when the run gives no copy.
    std::function<std::optional<std::string>(const Source&)> reindent;

    const Source* by_uri(std::string_view uri) const;
    const Source* by_path(std::string_view path) const;
};

}  // namespace lsp

namespace lsp {

// What the server's diagnostics of one source are (JSON of the protocol's
// Diagnostic), and for which source.
struct Published {
    std::string uri;
    nlohmann::json diagnostics;  // an array
};

// The analysis engine: the sources, their files on the PC layer's disk in
// memory and their analyses, kept in step with the editor, the host's
// files and the settings.  One at a time in a process (the PC layer has
// one disk in memory): a new one starts that disk anew.
//
// Choices of ours:
// - The workspace's files are the .TEM and .TLB files (either case) of the
//   workspace folders and of the folders below them (hidden folders, whose
//   names begin with ".", left out; at most max_scanned_files entries and
//   max_scanned_folders folders looked at, files of at most max_file_bytes
//   bytes), and of the template and library directories themselves (not
//   the folders below them).  Without workspace folders, each open file's
//   folder (not the folders below it) is one.  The sources are these and
//   the documents open in the editor, in the order of their host paths.
//   Only regular files are read (a FIFO, a device or a folder named like a
//   template is passed over, a symbolic link is followed), and a file the
//   scan meets under a second name (a symbolic or hard link to a file
//   already taken) is taken once, under the first name the scan meets (a
//   folder's names in order), so that its functions are not defined twice.
// - A relative template or library directory is taken from the first
//   workspace folder (from the server's current directory without one).
// - Each host folder gets a DOS folder of its own on the disk in memory,
//   "\F" and a number, in the order the folders are met, kept for the
//   session; its files are there under their host names (a name DOS cannot
//   hold is reached through its alias).  A file is analysed as
//   `QVflow -CXV /T<dir> /B<dir> /I<n> FILE` analyses it in an editor run
//   (no screen listing, cross-reference or variables lists, which the
//   analysis does not need), /T and /B the DOS folders of the template and
//   library directories (the file's own folder for one not set, as
//   QVflow's default is the current directory), so that every DOS path an
//   analysis names is a whole path that host_path maps back.  The disk is
//   kept from run to run: a change puts the one file changed on it.
// - A file is on the disk as the editor holds it (UTF-8 made code page
//   437) while it is open, else with the host's bytes as they are.
// - What is analysed at once (the workspace read again, the folder of a
//   file opened without workspace folders) is analysed open documents
//   first (the one opened first of all), then in the sources' order.
// - A file whose name has no extension is kept but not analysed: QVflow
//   would look for it with ".TEM" added.
// - A file that comes or goes re-analyses, beside itself, the sources with
//   a LOAD_TEM or LOAD_LIB of its name (without extension, in any case):
//   their loads may find it now, or no longer.  A change of a file's text
//   re-analyses it alone (an editor run reads no other file).
// Diagnostics (the protocol's Diagnostic, source "QVflow"):
// - Every message of the file's own analysis, on the token it is about
//   (else the whole line); "Unreachable code" as a warning (2), every other
//   message as an error (1).
// - A function defined twice: the first definition of each name (stored
//   names, without regard to case) in the sources' order, and in a file in
//   line order, is the one; each other definition is an error on its name
//   with QVflow's text ("Doubly-defined function:NAME"), the file's second
//   ones as its own analysis says, the first one in a file when another
//   source before it defines the function; each points at the one
//   (relatedInformation "first defined here").
// - A LOAD_TEM or LOAD_LIB whose file the run's lookup does not find: a
//   warning (2) on the quoted name, 'Template not found: "NAME"' or
//   'Library not found: "NAME"', NAME as written.
class Workspace {
public:
    static constexpr std::size_t max_scanned_files = 100000;
    static constexpr std::size_t max_scanned_folders = 5000;
    static constexpr std::uintmax_t max_file_bytes = 32u << 20;

    Workspace();
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // The position encoding of the diagnostics' ranges.
    void set_encoding(Encoding enc) { encoding_ = enc; }
    Encoding encoding() const { return encoding_; }
    const Settings& settings() const { return settings_; }

    // Starts over with these workspace folders (absolute host paths) and
    // settings: the folders read from the host again and every source
    // analysed again; the open documents stay open.
    void reload(std::vector<std::string> folders, Settings settings);
    void set_settings(Settings settings) { reload(folders_, std::move(settings)); }
    const std::vector<std::string>& folders() const { return folders_; }

    // The editor's documents (host path, URI, UTF-8 text).  Each re-analyses
    // what the change affects: the file itself, and when a file comes or
    // goes, the sources whose LOAD_TEM or LOAD_LIB names it.
    void open(const std::string& path, const std::string& uri, std::string text);
    // The document's text replaced (after the editor's edits); false when
    // the document is not open.
    bool change(const std::string& path, std::string text);
    // The document closed: a file of the workspace goes back to the host's
    // bytes, another is no source any more.  False when it was not open.
    bool close(const std::string& path);
    // The document saved: the host's bytes are read again (what the file
    // goes back to when it is closed); with the text, the document's text
    // becomes it.
    void save(const std::string& path, const std::optional<std::string>& text);
    // A host file created, changed (1, 2) or deleted (3), as
    // workspace/didChangeWatchedFiles tells: a file of the workspace that
    // is not open is read again (or is no source any more); of an open one
    // only the bytes it goes back to change.
    void host_changed(const std::string& path, int type);

    // The view the features read.
    WorkspaceView view() const;
    const Source* source(const std::string& path) const;
    std::size_t size() const { return entries_.size(); }
    // How many files have been analysed since the engine started (for
    // tests: what a change re-analyses).
    long long runs() const { return runs_; }

    // The diagnostics of every source, in the order of the sources.
    std::vector<Published> diagnostics() const;
    // Called as each source is analysed while many are (reload, and the
    // folder of a file opened without workspace folders), with its
    // diagnostics as far as the sources analysed by then tell: those of
    // its functions' first definitions found among them.  As the sources
    // are analysed in their order (after the open documents), only an
    // open document's can differ from what diagnostics() gives once all
    // are in.
    void set_progress(std::function<void(const Published&)> progress) { progress_ = std::move(progress); }

    // The host path of a DOS path an analysis names, or empty.
    std::string host_path(std::string_view dos_path) const;
    // The text of the source as /E reindents it with the settings'
    // indentation (UTF-8), or none.
    std::optional<std::string> reindent(const Source& s) const;

private:
    struct Entry;
    struct First;  // a function's first definition in the sources' order
    using Firsts = std::unordered_map<std::string_view, First>;
    Encoding encoding_ = Encoding::utf16;
    Settings settings_;
    std::vector<std::string> folders_;
    std::map<std::string, std::unique_ptr<Entry>> entries_;  // by host path
    std::map<std::string, std::string> dos_folders_;          // host folder -> DOS folder name
    std::map<std::string, std::string> host_folders_;         // DOS folder name (upper case) -> host folder
    std::vector<std::string> scanned_;                        // host folders read, not below
    std::set<std::pair<std::uint64_t, std::uint64_t>> scanned_files_;  // device and inode of files taken
    long long runs_ = 0;
    std::function<void(const Published&)> progress_;
    // While many are analysed: the first definitions among the sources
    // analysed by then.
    std::unique_ptr<Firsts> bulk_first_;

    std::string tem_folder() const;
    std::string lib_folder() const;
    const std::string& dos_folder(const std::string& host_folder);
    bool in_workspace(const std::string& path) const;
    void scan_folder(const std::string& folder, bool below, std::size_t& files, std::size_t& folders);
    std::vector<std::string> scan_open_folder(const std::string& path);
    Entry& put_source(const std::string& path);
    void write(Entry& e);
    void analyse(Entry& e);
    // Many to be analysed (analyse_one_of_many each, then end_many).
    void begin_many(const std::vector<Entry*>& todo);
    void analyse_one_of_many(Entry& e);
    void end_many();
    // The source's diagnostics with the functions' first definitions
    // (those of the source alone without them).
    Published published(const Entry& e, const Firsts* first) const;
    void remove(const std::string& path);
    void file_set_changed(const std::string& path);
    void rebuild_disk();
};

}  // namespace lsp

// The workspace engine (workspace.h's Workspace): the sources, their files
// on the disk in memory, their analyses and their diagnostics.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "analyser/analysis/names.h"
#include "analyser/analysis/scanner.h"
#include "lsp/check.h"
#include "lsp/server.h"
#include "lsp/uri.h"
#include "lsp/workspace.h"
#include "pc/disk.h"
#include "pc/dos.h"
#include "pc/dos_names.h"
#include "pc/host_files.h"

namespace lsp {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

std::string name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A file QVflow takes as a template or library: .TEM or .TLB in any case.
bool qv_file(std::string_view name) {
    if (name.size() < 5) return false;
    const std::string_view ext = name.substr(name.size() - 4);
    return pc::ascii_same(ext, ".TEM") || pc::ascii_same(ext, ".TLB");
}

// The host file's bytes, or none when it cannot be read (or is too big).
// Read at once into a string of the file's size (and on, should the file
// have grown since).
std::optional<std::string> read_host(const std::string& path, std::pair<std::uint64_t, std::uint64_t>* id = nullptr) {
    // Only a regular file (or /dev/null) is opened, without waiting on a
    // FIFO: the PC layer's rule for every input read by its host path.
    std::string why;
    const int fd = pc::open_input(path, why);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<std::uintmax_t>(st.st_size) > Workspace::max_file_bytes)
        return std::nullopt;
    if (id) *id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (bytes.size() > Workspace::max_file_bytes) return std::nullopt;
            bytes.resize(std::min<std::size_t>(bytes.size() * 2, Workspace::max_file_bytes + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > Workspace::max_file_bytes) return std::nullopt;
    bytes.resize(got);
    return bytes;
}

// The absolute, normal form of a host folder ("" stays ""), a relative one
// taken from base (the current directory when base is empty).
std::string normal_folder(const std::string& folder, const std::string& base) {
    if (folder.empty()) return {};
    fs::path p(folder);
    if (p.is_relative()) {
        std::error_code ec;
        p = (base.empty() ? fs::current_path(ec) : fs::path(base)) / p;
    }
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Where the lines of a text begin (line ends as text.h counts them: LF,
// CR LF or CR), so that the ranges of a file's many diagnostics cost a
// look-up each, not a walk from the text's start.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {
        starts_.push_back(0);
        constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
        const auto has = [&](std::uint64_t w, char c) {
            const std::uint64_t x = w ^ (ones * static_cast<unsigned char>(c));
            return ((x - ones) & ~x & highs) != 0;
        };
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Eight bytes at a time past those without a line end.
            for (std::uint64_t w; i + 8 <= text.size(); i += 8) {
                std::memcpy(&w, text.data() + i, 8);
                if (has(w, '\n') || has(w, '\r')) break;
            }
            if (i >= text.size()) break;
            if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
                starts_.push_back(i + 1);
        }
    }
    // Line l (0-based) without its end; empty beyond the last.
    std::string_view line(int l) const {
        if (l < 0 || static_cast<std::size_t>(l) >= starts_.size()) return {};
        const std::size_t b = starts_[static_cast<std::size_t>(l)];
        std::size_t e = static_cast<std::size_t>(l) + 1 < starts_.size() ? starts_[static_cast<std::size_t>(l) + 1] : text_.size();
        while (e > b && (text_[e - 1] == '\n' || text_[e - 1] == '\r')) --e;
        return text_.substr(b, e - b);
    }

private:
    std::string_view text_;
    std::vector<std::size_t> starts_;
};

// The range of a token of the analysis (line 1 and up, the file's own
// lines as an editor run gives them; col -1 for the whole line) in the
// client's units.
struct Range {
    int line, from, to;  // 0-based, on one line
};

Range range_on(const Lines& lines, int line, int col, int len, Encoding enc) {
    const int l = std::max(line - 1, 0);
    const std::string_view lt = lines.line(l);
    int from = 0, to = 0;
    if (col < 0) {
        to = units_before(lt, static_cast<int>(lt.size()), enc);
    } else {
        from = units_before(lt, col, enc);
        to = units_before(lt, col + std::max(len, 0), enc);
    }
    return {l, from, to};
}

json range_json(const Range& r) {
    return {{"start", {{"line", r.line}, {"character", r.from}}}, {"end", {{"line", r.line}, {"character", r.to}}}};
}

json range_of(const Lines& lines, int line, int col, int len, Encoding enc) {
    return range_json(range_on(lines, line, col, len, enc));
}

int start_line(const json& range) { return range["start"]["line"].get<int>(); }

// The severity of one of QVflow's messages: unreachable code is a warning
// (the code is only never run), every other message an error (the
// structure is not what the generator will take).
int severity_of(std::string_view message) { return message == "Unreachable code" ? 2 : 1; }

// The token of a reference on its line (code page 437 bytes).
std::string token_of(std::string_view bytes, const qv::LineRef& r) {
    const std::string_view line = line_at(bytes, r.line - 1);
    const auto col = static_cast<std::size_t>(std::max(r.col, 0));
    if (col >= line.size()) return {};
    return std::string(line.substr(col, static_cast<std::size_t>(std::max(r.len, 0))));
}

}  // namespace

// A source with what the engine keeps beside it.
struct Workspace::Entry {
    Source src;
    // The host's bytes of a file of the workspace, when it has them: what
    // the file goes back to when the editor closes it.
    std::optional<std::string> host;
    // On the disk in memory (code page 437): the host's bytes themselves
    // while the file is not open and has them (as_host), else bytes.
    bool as_host = false;
    std::string bytes;
    const std::string& disk() const { return as_host ? *host : bytes; }
    void take_host() {
        as_host = true;
        std::string().swap(bytes);
    }
    void take_bytes(std::string b) {
        as_host = false;
        bytes = std::move(b);
    }
    // The host's bytes replaced: what is on the disk stays.
    void set_host(std::optional<std::string> h) {
        if (as_host) take_bytes(*host);
        host = std::move(h);
    }
    bool on_disk = false;
    std::string dos_path;  // as the last run was given it
    bool analysed = false;
    // From the analysis: the diagnostics of the file alone (every message
    // but the functions defined twice), and its functions' definitions in
    // line order, each with its range and, when the analysis itself says
    // it is defined twice, that diagnostic.
    json own = json::array();
    struct Def {
        std::string key;   // the stored name in upper case
        std::string name;  // as stored (code page 437)
        Range range;
        std::optional<json> twice;
    };
    std::vector<Def> defs;
};

struct Workspace::First {
    const Entry* entry;
    const Entry::Def* def;
};

Workspace::Workspace() { start_pc_layer(); }

Workspace::~Workspace() = default;

std::string Workspace::tem_folder() const {
    return normal_folder(settings_.tem_dir, folders_.empty() ? std::string() : folders_.front());
}

std::string Workspace::lib_folder() const {
    return normal_folder(settings_.tlb_dir, folders_.empty() ? std::string() : folders_.front());
}

const std::string& Workspace::dos_folder(const std::string& host_folder) {
    auto it = dos_folders_.find(host_folder);
    if (it == dos_folders_.end()) {
        const std::string name = "F" + std::to_string(dos_folders_.size() + 1);
        it = dos_folders_.emplace(host_folder, name).first;
        host_folders_[name] = host_folder;
    }
    return it->second;
}

bool Workspace::in_workspace(const std::string& path) const {
    if (!qv_file(name_of(path))) return false;
    const std::string folder = folder_of(path);
    if (std::find(scanned_.begin(), scanned_.end(), folder) != scanned_.end()) return true;
    for (const std::string& root : folders_)
        if (folder == root || folder.starts_with(root == "/" ? root : root + "/")) return true;
    return false;
}

Workspace::Entry& Workspace::put_source(const std::string& path) {
    std::unique_ptr<Entry>& slot = entries_[path];
    if (!slot) {
        slot = std::make_unique<Entry>();
        slot->src.path = path;
        slot->src.uri = file_uri(path);
    }
    return *slot;
}

void Workspace::scan_folder(const std::string& folder, bool below, std::size_t& files, std::size_t& folders) {
    if (folder.empty() || ++folders > max_scanned_folders) return;
    if (!below) scanned_.push_back(folder);
    std::error_code ec;
    std::vector<std::string> subfolders, names;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (++files > max_scanned_files) break;
        const std::string name = it->path().filename().string();
        std::error_code e2;
        if (name.empty() || name[0] == '.') continue;
        if (it->is_directory(e2) && !it->is_symlink(e2)) {
            if (below) subfolders.push_back(it->path().string());
            continue;
        }
        if (qv_file(name)) names.push_back(name);
    }
    // In name order, so that which of two names of one file is taken does
    // not hang on the order the folder lists them in.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder == "/" ? "/" + name : folder + "/" + name;
        if (entries_.count(path)) continue;
        std::pair<std::uint64_t, std::uint64_t> id;
        std::optional<std::string> bytes = read_host(path, &id);
        if (!bytes || !scanned_files_.insert(id).second) continue;
        Entry& e = put_source(path);
        e.host = std::move(bytes);
        e.take_host();
        e.src.text = cp437_text(*e.host);
    }
    if (files > max_scanned_files) return;
    std::sort(subfolders.begin(), subfolders.end());
    for (const std::string& sub : subfolders) scan_folder(sub, true, files, folders);
}

void Workspace::write(Entry& e) {
    const std::string& dos = dos_folder(folder_of(e.src.path));
    e.on_disk = pc::put_file(dos + "/" + name_of(e.src.path), e.disk());
}

void Workspace::rebuild_disk() {
    start_pc_layer();
    for (auto& [path, e] : entries_) write(*e);
}

void Workspace::analyse(Entry& e) {
    e.src.analysis = qv::Analysis{};
    e.own = json::array();
    e.defs.clear();
    e.analysed = true;
    const std::string name = name_of(e.src.path);
    if (!e.on_disk || name.find('.') == std::string::npos) return;
    const std::string folder = folder_of(e.src.path);
    const std::string dos = "C:\\" + dos_folder(folder);
    // The file's DOS name: its name when DOS can hold it, else its alias as
    // a directory search lists it on the machine the run starts on.
    new_run();
    std::string dos_name;
    if (pc::dos_name_ok(name)) {
        dos_name = pc::ascii_upper(name);
    } else {
        pc::FindData fd;
        for (int ok = pc::dos_find_first((dos + "\\*.*").c_str(), 0, fd); ok == 1; ok = pc::dos_find_next(fd))
            if (fd.host_name == name) {
                dos_name = fd.name;
                break;
            }
    }
    if (dos_name.empty()) return;
    const std::string tem = tem_folder(), lib = lib_folder();
    const std::string tem_dos = "C:\\" + (tem.empty() ? dos_folder(folder) : dos_folder(tem));
    const std::string lib_dos = "C:\\" + (lib.empty() ? dos_folder(folder) : dos_folder(lib));
    const int indent = settings_.indent;
    const std::string indent_word = indent == 0 ? "-I" : "/I" + std::to_string(indent);
    ++runs_;
    e.dos_path = dos + "\\" + dos_name;
    e.src.analysis = run_analysis({"-CXV", "/T" + tem_dos, "/B" + lib_dos, indent_word, e.dos_path});

    const qv::Analysis& a = e.src.analysis;
    const Lines lines(e.src.text);
    for (const qv::DefSite& d : a.definitions) {
        if (d.file != 0 || d.tem_own || d.name < 0 || static_cast<std::size_t>(d.name) >= a.names.size()) continue;
        const std::string& stored = a.name(d.name);
        e.defs.push_back({pc::ascii_upper(stored), stored, range_on(lines, d.line, d.col, d.len, encoding_), {}});
    }
    std::stable_sort(e.defs.begin(), e.defs.end(),
                     [](const Entry::Def& x, const Entry::Def& y) { return x.range.line < y.range.line; });
    const std::string twice = qv::doubly_defined_message("");
    for (const qv::Diag& d : a.messages) {
        if (d.file != 0) continue;
        json diag = {{"range", range_of(lines, d.line, d.col, d.len, encoding_)},
                     {"severity", severity_of(d.text)},
                     {"source", "QVflow"},
                     {"message", cp437_text(d.text)}};
        if (std::string_view(d.text).starts_with(twice)) {
            // Kept with its definition: where the first one is depends on
            // the other sources.
            Entry::Def* def = nullptr;
            const int line = start_line(diag["range"]);
            for (Entry::Def& x : e.defs)
                if (x.range.line == line && !x.twice) def = &x;
            if (def) {
                def->twice = std::move(diag);
                continue;
            }
        }
        e.own.push_back(std::move(diag));
    }
    if (!a.kept.empty())
        for (const qv::LineRef& r : a.kept[0].refs) {
            if ((r.kind != qv::kind_tem_load && r.kind != qv::kind_lib_load) || !r.path.empty() || r.col < 0) continue;
            const std::string what = r.kind == qv::kind_tem_load ? "Template not found: \"" : "Library not found: \"";
            e.own.push_back({{"range", range_of(lines, r.line, r.col, r.len, encoding_)},
                             {"severity", 2},
                             {"source", "QVflow"},
                             {"message", what + cp437_text(token_of(e.disk(), r)) + "\""}});
        }
    std::stable_sort(e.own.begin(), e.own.end(),
                     [](const json& x, const json& y) { return start_line(x["range"]) < start_line(y["range"]); });
}

void Workspace::remove(const std::string& path) {
    const auto it = entries_.find(path);
    if (it == entries_.end()) return;
    const bool was_on_disk = it->second->on_disk;
    entries_.erase(it);
    if (!was_on_disk) return;
    const std::string dos = "C:\\" + dos_folder(folder_of(path)) + "\\" + name_of(path);
    if (pc::dos_delete(dos.c_str()) != 0) rebuild_disk();
}

void Workspace::file_set_changed(const std::string& path) {
    // The sources whose loads name the file (its name without extension,
    // in any case) may find it now, or no longer.
    std::string stem = pc::ascii_upper(name_of(path));
    stem.erase(std::min(stem.find('.'), stem.size()));
    for (auto& [p, e] : entries_) {
        if (p == path || e->src.analysis.kept.empty()) continue;
        bool hit = false;
        for (const qv::LineRef& r : e->src.analysis.kept[0].refs) {
            if (r.kind != qv::kind_tem_load && r.kind != qv::kind_lib_load) continue;
            std::string token = token_of(e->disk(), r);
            token = pc::ascii_upper(token.substr(std::min(token.find_last_of("\\:") + 1, token.size())));
            token.erase(std::min(token.find('.'), token.size()));
            while (!token.empty() && token.back() == ' ') token.pop_back();
            while (!token.empty() && token.front() == ' ') token.erase(0, 1);
            if (r.col < 0 || token == stem) {
                hit = true;
                break;
            }
        }
        if (hit) analyse(*e);
    }
}

std::vector<std::string> Workspace::scan_open_folder(const std::string& path) {
    std::vector<std::string> come;
    if (!folders_.empty()) return come;
    const std::string folder = folder_of(path);
    if (std::find(scanned_.begin(), scanned_.end(), folder) != scanned_.end()) return come;
    std::set<std::string> before;
    for (const auto& [p, e] : entries_) before.insert(p);
    std::size_t files = 0, folders = 0;
    scan_folder(folder, false, files, folders);
    // All of them on the disk before any is analysed, the file opened too
    // when it is one of them (the editor's text then takes its place).
    for (auto& [p, e] : entries_)
        if (!before.count(p)) {
            write(*e);
            if (p != path) come.push_back(p);
        }
    return come;
}

void Workspace::begin_many(const std::vector<Entry*>& todo) {
    bulk_first_.reset();
    if (!progress_) return;
    bulk_first_ = std::make_unique<Firsts>();
    const std::unordered_set<const Entry*> later(todo.begin(), todo.end());
    for (const auto& [p, e] : entries_)
        if (!later.count(e.get()))
            for (const Entry::Def& d : e->defs) bulk_first_->emplace(d.key, First{e.get(), &d});
}

void Workspace::end_many() { bulk_first_.reset(); }

void Workspace::analyse_one_of_many(Entry& e) {
    analyse(e);
    if (!progress_ || !bulk_first_) return;
    // Its definitions among the first ones when no source before it has
    // one of the name.
    for (const Entry::Def& d : e.defs) {
        const auto [it, added] = bulk_first_->emplace(d.key, First{&e, &d});
        if (!added && it->second.entry != &e && e.src.path < it->second.entry->src.path) it->second = First{&e, &d};
    }
    progress_(published(e, bulk_first_.get()));
}

void Workspace::reload(std::vector<std::string> folders, Settings settings) {
    struct Open {
        std::string path, uri, text;
    };
    std::vector<Open> open;
    for (const auto& [p, e] : entries_)
        if (e->src.open) open.push_back({p, e->src.uri, e->src.text});
    folders_.clear();
    for (const std::string& f : folders) {
        const std::string n = normal_folder(f, "");
        if (!n.empty() && std::find(folders_.begin(), folders_.end(), n) == folders_.end()) folders_.push_back(n);
    }
    settings_ = std::move(settings);
    entries_.clear();
    scanned_.clear();
    scanned_files_.clear();
    start_pc_layer();
    std::size_t files = 0, count = 0;
    for (const std::string& f : folders_) scan_folder(f, true, files, count);
    for (const std::string& f : {tem_folder(), lib_folder()})
        if (!f.empty() && std::find(scanned_.begin(), scanned_.end(), f) == scanned_.end()) scan_folder(f, false, files, count);
    if (folders_.empty())
        for (const Open& o : open)
            if (std::find(scanned_.begin(), scanned_.end(), folder_of(o.path)) == scanned_.end())
                scan_folder(folder_of(o.path), false, files, count);
    for (const Open& o : open) {
        Entry& e = put_source(o.path);
        if (!e.host && in_workspace(o.path)) e.host = read_host(o.path);
        e.src.open = true;
        e.src.uri = o.uri;
        e.src.text = o.text;
        e.take_bytes(utf8_to_cp437(o.text));
    }
    std::vector<Entry*> todo;
    todo.reserve(entries_.size());
    for (auto& [p, e] : entries_) {
        write(*e);
        if (e->src.open) todo.push_back(e.get());
    }
    for (auto& [p, e] : entries_)
        if (!e->src.open) todo.push_back(e.get());
    begin_many(todo);
    for (Entry* e : todo) analyse_one_of_many(*e);
    end_many();
}

void Workspace::open(const std::string& path, const std::string& uri, std::string text) {
    const std::vector<std::string> come = scan_open_folder(path);
    const bool is_new = !entries_.count(path);
    Entry& e = put_source(path);
    if (is_new && in_workspace(path)) e.host = read_host(path);
    e.src.open = true;
    e.src.uri = uri;
    // Opened with the text the source has: its analysis stands.
    const bool stands = !is_new && e.on_disk && e.analysed && text == e.src.text;
    if (!stands) {
        e.src.text = std::move(text);
        e.take_bytes(utf8_to_cp437(e.src.text));
        write(e);
    } else if (e.as_host) {
        e.take_bytes(*e.host);  // the host's may change while it is open
    }
    if (come.empty()) {
        if (!stands) analyse(e);
    } else {
        // The folder's files, the one opened first.
        std::vector<Entry*> todo;
        if (!stands) todo.push_back(&e);
        for (const std::string& p : come) todo.push_back(entries_.at(p).get());
        begin_many(todo);
        for (Entry* t : todo) analyse_one_of_many(*t);
        end_many();
    }
    if (is_new) file_set_changed(path);
}

bool Workspace::change(const std::string& path, std::string text) {
    const auto it = entries_.find(path);
    if (it == entries_.end() || !it->second->src.open) return false;
    Entry& e = *it->second;
    e.src.text = std::move(text);
    e.take_bytes(utf8_to_cp437(e.src.text));
    write(e);
    analyse(e);
    return true;
}

bool Workspace::close(const std::string& path) {
    const auto it = entries_.find(path);
    if (it == entries_.end() || !it->second->src.open) return false;
    Entry& e = *it->second;
    if (!e.host) {
        remove(path);
        file_set_changed(path);
        return true;
    }
    e.src.open = false;
    e.src.uri = file_uri(path);
    const bool same = e.disk() == *e.host;
    e.take_host();
    if (same) return true;
    e.src.text = cp437_text(*e.host);
    write(e);
    analyse(e);
    return true;
}

void Workspace::save(const std::string& path, const std::optional<std::string>& text) {
    const auto it = entries_.find(path);
    if (it == entries_.end()) return;
    if (in_workspace(path)) it->second->set_host(read_host(path));
    if (text && it->second->src.open && *text != it->second->src.text) change(path, *text);
}

void Workspace::host_changed(const std::string& path, int type) {
    if (!in_workspace(path)) return;
    const auto it = entries_.find(path);
    if (type == 3) {
        if (it == entries_.end()) return;
        if (it->second->src.open) {
            it->second->set_host(std::nullopt);
            return;
        }
        remove(path);
        file_set_changed(path);
        return;
    }
    if (type != 1 && type != 2) return;
    std::optional<std::string> bytes = read_host(path);
    if (!bytes) return;
    if (it != entries_.end()) {
        Entry& e = *it->second;
        e.set_host(std::move(bytes));
        if (e.src.open) return;
        const bool same = e.disk() == *e.host;
        e.take_host();
        if (same) return;
        e.src.text = cp437_text(*e.host);
        write(e);
        analyse(e);
        return;
    }
    Entry& e = put_source(path);
    e.host = std::move(bytes);
    e.take_host();
    e.src.text = cp437_text(*e.host);
    write(e);
    analyse(e);
    file_set_changed(path);
}

const Source* Workspace::source(const std::string& path) const {
    const auto it = entries_.find(path);
    return it == entries_.end() ? nullptr : &it->second->src;
}

WorkspaceView Workspace::view() const {
    WorkspaceView v;
    v.sources.reserve(entries_.size());
    for (const auto& [p, e] : entries_) v.sources.push_back(&e->src);
    v.settings = settings_;
    v.encoding = encoding_;
    v.host_path = [this](std::string_view dos) { return host_path(dos); };
    v.reindent = [this](const Source& s) { return reindent(s); };
    return v;
}

std::string Workspace::host_path(std::string_view dos_path) const {
    if (dos_path.empty() || dos_path.find('\0') != std::string_view::npos) return {};
    // A source's own path, as its run named it (an alias is a DOS name only
    // while its directory's listing stands).
    for (const auto& [p, e] : entries_)
        if (pc::ascii_same(e->dos_path, dos_path)) return p;
    const std::string mem = pc::host_path(std::string(dos_path).c_str());
    if (mem.size() < 2 || mem[0] != '/') return {};
    const std::size_t slash = mem.find('/', 1);
    if (slash == std::string::npos || mem.find('/', slash + 1) != std::string::npos) return {};
    const auto f = host_folders_.find(pc::ascii_upper(mem.substr(1, slash - 1)));
    if (f == host_folders_.end()) return {};
    std::string host = (f->second == "/" ? "" : f->second) + "/" + mem.substr(slash + 1);
    return entries_.count(host) ? host : std::string();
}

std::optional<std::string> Workspace::reindent(const Source& s) const {
    const auto it = entries_.find(s.path);
    if (it == entries_.end()) return std::nullopt;
    const std::optional<std::string> copy = reindent_file(it->second->disk(), settings_.indent, name_of(s.path));
    if (!copy) return std::nullopt;
    return cp437_text(*copy);
}

Published Workspace::published(const Entry& e, const Firsts* first) const {
    Firsts alone;
    if (!first) {
        for (const Entry::Def& d : e.defs) alone.emplace(d.key, First{&e, &d});
        first = &alone;
    }
    Published out{e.src.uri, e.own};
    json& diags = out.diagnostics;
    std::unordered_set<std::string_view> seen;
    bool added = false;
    for (const Entry::Def& d : e.defs) {
        const bool first_here = seen.insert(d.key).second;
        const First& f = first->at(d.key);
        if (f.def == &d) continue;
        json diag;
        if (d.twice) {
            diag = *d.twice;
        } else if (first_here) {
            diag = {{"range", range_json(d.range)},
                    {"severity", 1},
                    {"source", "QVflow"},
                    {"message", cp437_text(qv::doubly_defined_message(d.name))}};
        } else {
            continue;
        }
        diag["relatedInformation"] =
            json::array({{{"location", {{"uri", f.entry->src.uri}, {"range", range_json(f.def->range)}}}, {"message", "first defined here"}}});
        diags.push_back(std::move(diag));
        added = true;
    }
    if (added)
        std::stable_sort(diags.begin(), diags.end(),
                         [](const json& x, const json& y) { return start_line(x["range"]) < start_line(y["range"]); });
    return out;
}

std::vector<Published> Workspace::diagnostics() const {
    // The first definition of each function in the workspace's order.
    Firsts first;
    std::size_t defs = 0;
    for (const auto& [p, e] : entries_) defs += e->defs.size();
    first.reserve(defs);
    for (const auto& [p, e] : entries_)
        for (const Entry::Def& d : e->defs) first.emplace(d.key, First{e.get(), &d});
    std::vector<Published> out;
    out.reserve(entries_.size());
    for (const auto& [p, e] : entries_) out.push_back(published(*e, &first));
    return out;
}

}  // namespace lsp

// The in-process test harness: a fresh machine, a scratch directory (or a
// disk in memory) as every drive, scripted keys and captured console output.
#include "pc/testing/harness.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "pc/cp437.h"

namespace pc::testing {

// Prepares the emulated machine for one test, lets the test run code on it, and puts the machine
// back when the harness goes. The side picked here decides where files live: a new scratch
// directory on the host, or the disk in memory. The file helpers branch on that same choice, so
// tests read alike on both. A test places files, calls run(), then inspects the screen, the
// captured output or the files left behind.
Harness::Harness(const Config& cfg, DiskSide side) : side_(side) {
    if (side == DiskSide::host) {
        char tmpl[] = "/tmp/pc-harness-XXXXXX";
        if (!::mkdtemp(tmpl)) throw std::runtime_error("cannot create a scratch directory");
        dir_ = tmpl;
    } else {
        dir_ = "/";
    }
    enter_harness();
    reset(cfg);
    reset_keyboard();
    if (side == DiskSide::host)
        map_all_drives(dir_);
    else
        use_disk(DiskSide::memory);
}

Harness::~Harness() {
    reset_all(config());
    use_disk(DiskSide::host);
    setup_drives(nullptr);
    if (side_ == DiskSide::host) {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    clear_captured_output();
}

// The root gets its own case so that "A.TXT" becomes "/A.TXT" and not "//A.TXT".
std::string Harness::path(const std::string& rel) const { return dir_ == "/" ? "/" + rel : dir_ + "/" + rel; }

void Harness::write_file(const std::string& rel, const std::string& bytes) const {
    if (side_ == DiskSide::memory) {
        if (!put_file(rel, bytes)) throw std::runtime_error("cannot put " + rel + " on the disk in memory");
        return;
    }
    std::filesystem::path p(path(rel));
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

std::string Harness::read_file(const std::string& rel) const {
    if (side_ == DiskSide::memory) {
        std::optional<std::string> bytes = file_bytes(rel);
        if (!bytes) throw std::runtime_error("no file " + rel + " on the disk in memory");
        return *bytes;
    }
    std::ifstream in(path(rel), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path(rel));
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool Harness::exists(const std::string& rel) const {
    // A directory has no bytes to fetch, so it is looked up through the DOS call instead.
    if (side_ == DiskSide::memory) return file_bytes(rel) || dos_is_dir(("C:\\" + rel).c_str());
    std::error_code ec;
    return std::filesystem::exists(path(rel), ec);
}

// Returns the code carried by ProgramExit, or -1 when fn simply returns; other exceptions reach
// the test.
int Harness::run(const std::function<void()>& fn) {
    rearm_shutdown();
    try {
        fn();
    } catch (const ProgramExit& e) {
        return e.code;
    }
    return -1;
}

std::string Harness::row_bytes(int row) const {
    std::string out;
    for (int c = 0; c < screen_cols(); ++c) out += static_cast<char>(ch(row, c));
    return out;
}

// Trailing empty rows are dropped but inner ones stay: text on rows 0 and 2 only gives three
// lines, the middle one empty. A blank screen leaves last at -1 and gives an empty string.
std::string Harness::screen() const {
    std::string out;
    int last = screen_rows() - 1;
    while (last >= 0 && row_text(last).empty()) --last;
    for (int r = 0; r <= last; ++r) {
        if (r) out += '\n';
        out += row_text(r);
    }
    return out;
}

const std::string& Harness::output() const { return captured_output(); }

void Harness::clear_output() { clear_captured_output(); }

// Keys are paths that start with dir as passed. A dir that cannot be opened gives an empty map.
std::map<std::string, std::string> tree_bytes(const std::string& dir) {
    std::map<std::string, std::string> t;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec)) {
        std::string bytes = "<dir>";
        if (e.is_regular_file()) {
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream ss;
            ss << in.rdbuf();
            bytes = ss.str();
        }
        t[e.path().string()] = bytes;
    }
    return t;
}

std::vector<std::string> find_names(const char* pattern, std::uint8_t attr) {
    std::vector<std::string> names;
    FindData fd;
    // Each further search continues from the state in fd, so the same object must be passed on.
    for (int ok = dos_find_first(pattern, attr, fd); ok; ok = dos_find_next(fd)) names.push_back(fd.name);
    return names;
}

}  // namespace pc::testing

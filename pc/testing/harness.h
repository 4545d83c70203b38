// In-process harness for tests: runs a program's parts on a fresh machine
// with scripted keys, a scratch directory as every drive, and captured
// output, and lets the test read screen cells, the cursor, beeps and files.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/disk.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace pc::testing {

class Harness {
public:
    // Resets the whole machine with cfg, makes a new empty scratch directory
    // and maps every drive onto it (current directory = its root).  With
    // DiskSide::memory the DOS services run on a new, empty disk in memory
    // instead (disk.h), every drive's root its root, and no scratch
    // directory is made: dir() is "/", and write_file, read_file and exists
    // reach the files on that disk.
    explicit Harness(const Config& cfg = Config{}, DiskSide side = DiskSide::host);
    ~Harness();  // removes the scratch directory, resets the machine (on the host's files again)
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    const std::string& dir() const { return dir_; }  // host path of the scratch directory
    std::string path(const std::string& rel) const;   // dir() + "/" + rel
    void write_file(const std::string& rel, const std::string& bytes) const;
    std::string read_file(const std::string& rel) const;
    bool exists(const std::string& rel) const;

    void keys(std::string_view bytes) { push_keys(bytes); }
    void ext(std::uint8_t scan_code) { push_ext(scan_code); }

    // Runs fn; returns the exit code if the program ended through dos_exit
    // (or exhausted its keys), or -1 if fn returned normally.
    int run(const std::function<void()>& fn);

    // Screen: 0-based rows and columns of the active page.
    std::uint16_t cell(int row, int col) const { return screen_cell(row, col); }
    std::uint8_t ch(int row, int col) const { return static_cast<std::uint8_t>(cell(row, col)); }
    std::uint8_t at(int row, int col) const { return static_cast<std::uint8_t>(cell(row, col) >> 8); }
    // Row as raw code page 437 bytes (cols wide), and as trimmed UTF-8.
    std::string row_bytes(int row) const;
    std::string row(int row) const { return row_text(row); }
    std::string screen() const;  // all rows, trimmed, joined with "\n", trailing blank rows dropped

    // What the console wrote (DOS standard output, rows that left the screen
    // and the final screen written at the exit), as the host would see it.
    const std::string& output() const;
    void clear_output();

    int beeps() const { return pc::beeps(); }

private:
    std::string dir_;
    DiskSide side_;
};

// The names a DOS search of pattern lists, in its order.
std::vector<std::string> find_names(const char* pattern, std::uint8_t attr = 0);

// Every entry below the host folder dir, by its host path: a regular
// file's bytes, "<dir>" for anything else.  Two of them compared tell
// whether a run changed the folder.
std::map<std::string, std::string> tree_bytes(const std::string& dir);

}  // namespace pc::testing

// Fuzzes the PC layer's paths, drives and wildcards: a run of operations
// drawn from the input (wildcard matches, path lookups, directory searches,
// changes of drive and directory, file and directory changes, drive maps)
// on a scratch tree with names that differ only in case, names DOS cannot
// show and nested directories.  Besides the sanitizers it checks that no
// path leaves the drive's root, that searches report proper DOS names, and
// that the current directory fits its 63 bytes.  An input whose first
// byte has its top bit set runs as a dry run, after which the host tree
// must be byte for byte what it was.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "fuzz/common.h"
#include "pc/dos.h"
#include "pc/dos_names.h"
#include "pc/dos_overlay.h"
#include "pc/dos_path_pieces.h"

namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "pc_paths_fuzz: %s\n", what);
    std::abort();
}

void populate() {
    pc::testing::Harness& h = fuzz::harness();
    for (const char* f : {"README.TXT", "readme.txt", "Mixed.Sd", "noext", "two.dots.txt",
                          "longername.txt", ".hidden", "sp ace.txt", "x.abcd", "DIR/SUB/FILE.SD",
                          "dir/lower.tem", "Dir2/A.TEM", "Dir2/b.tlb"})
        h.write_file(f, "x");
    std::filesystem::create_directories(h.path("DIR/EMPTY"));
}

void check_host(const std::string& host) {
    if (host.empty()) return;
    const std::string& root = fuzz::harness().dir();
    check(host.compare(0, root.size(), root) == 0 &&
              (host.size() == root.size() || host[root.size()] == '/'),
          "host path outside the drive's root");
    check(host.find("/../") == std::string::npos &&
              (host.size() < 3 || host.compare(host.size() - 3, 3, "/..") != 0),
          "host path climbs with ..");
}

void check_name(const pc::FindData& fd, std::string_view pattern) {
    std::size_t n = strnlen(fd.name, sizeof fd.name);
    check(n > 0 && n < sizeof fd.name, "search name empty or unterminated");
    std::string name(fd.name, n);
    check(name == pc::ascii_upper(name), "search name not in upper case");
    check(fd.host_name.find('/') == std::string::npos, "host name with a separator");
    const std::string_view last = pc::name_part(pattern);
    // A long host name's search matches its alias or the host name itself.
    check(pc::wild_match(last, name) || pc::wild_match(last, fd.host_name),
          "search reported a name its pattern does not match");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The tree is made again only after an input that may have changed it.
    static bool tree_changed = true;
    if (tree_changed) {
        fuzz::fresh_input();
        populate();
        tree_changed = false;
    } else {
        fuzz::fresh_machine();
    }
    pc::testing::Harness& h = fuzz::harness();
    FuzzedDataProvider in(data, size);
    bool remapped = false;
    const bool dry = size > 0 && (data[0] & 0x80) != 0;
    std::map<std::string, std::string> before;
    if (dry) {
        before = pc::testing::tree_bytes(h.dir());
        pc::set_dry_run(true);
    }
    for (int step = 0; step < 48 && in.remaining_bytes() > 0; ++step) {
        const int op = in.ConsumeIntegralInRange(0, 12);
        if (op >= 7 && op <= 11 && !dry) tree_changed = true;
        switch (op) {
        case 0: {
            std::string p = in.ConsumeRandomLengthString(40);
            std::string n = in.ConsumeRandomLengthString(40);
            bool m = pc::wild_match(p, n);
            check(m == pc::wild_match(p, pc::ascii_upper(n)), "wild_match depends on case");
            if (p.find_first_of("*?") == std::string::npos)
                check(pc::wild_match(p, p), "a name does not match itself");
            (void)m;
            break;
        }
        case 1: check_host(pc::host_path(in.ConsumeRandomLengthString(120).c_str())); break;
        case 2: {
            std::string p = in.ConsumeRandomLengthString(80);
            pc::FindData fd;
            int found = pc::dos_find_first(p.c_str(), in.ConsumeIntegral<std::uint8_t>(), fd);
            for (int k = 0; found && k < 32; ++k) {
                check_name(fd, p.c_str());
                found = pc::dos_find_next(fd);
            }
            break;
        }
        case 3: {
            std::string p = in.ConsumeRandomLengthString(120);
            pc::dos_chdir(p.c_str());
            char cwd[64];
            if (pc::dos_get_cwd(in.ConsumeIntegralInRange(0, 27), cwd) == 0)
                check(strnlen(cwd, sizeof cwd) < sizeof cwd, "current directory too long");
            break;
        }
        case 4: pc::dos_set_drive(in.ConsumeIntegralInRange(-2, 28)); break;
        case 5: pc::dos_is_dir(in.ConsumeRandomLengthString(80).c_str()); break;
        case 6: {
            pc::File f(pc::dos_open(in.ConsumeRandomLengthString(80).c_str(),
                                    in.ConsumeIntegralInRange(0, 2)));
            char buf[16];
            if (f.ok()) pc::dos_read(f.handle(), buf, sizeof buf);
            break;
        }
        case 7: {
            pc::File f(pc::dos_create(in.ConsumeRandomLengthString(80).c_str()));
            if (f.ok()) pc::dos_write(f.handle(), "data", 4);
            break;
        }
        case 8: pc::dos_mkdir(in.ConsumeRandomLengthString(80).c_str()); break;
        case 9: {
            std::string a = in.ConsumeRandomLengthString(80);
            std::string b = in.ConsumeRandomLengthString(80);
            pc::dos_rename(a.c_str(), b.c_str());
            break;
        }
        case 10: pc::dos_delete(in.ConsumeRandomLengthString(80).c_str()); break;
        case 11: pc::dos_rmdir(in.ConsumeRandomLengthString(80).c_str()); break;
        case 12: {
            if (dry) break;  // a new map resets the DOS services, the dry run with them
            // A drive map as PC_DRIVES gives it, then lookups through it
            // (lookups only: a map may name any host directory).
            std::string mapping = in.ConsumeRandomLengthString(120);
            pc::setup_drives(mapping.c_str());
            remapped = true;
            for (int k = 0; k < 4 && in.remaining_bytes() > 0; ++k) {
                std::string p = in.ConsumeRandomLengthString(60);
                pc::host_path(p.c_str());
                pc::dos_is_dir(p.c_str());
            }
            pc::map_all_drives(h.dir());
            break;
        }
        }
    }
    if (remapped) pc::map_all_drives(h.dir());
    if (dry) {
        pc::dry_run_actions();
        pc::set_dry_run(false);
        check(pc::testing::tree_bytes(h.dir()) == before, "a dry run changed the host");
    }
    return 0;
}

#include "lsp/check.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "analyser/analysis/result.h"
#include "analyser/driver.h"
#include "lsp/text.h"
#include "pc/console.h"
#include "pc/cp437.h"
#include "pc/disk.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace lsp {

namespace {

// The DOS path of a host path on the disk in memory: each name as a
// directory search lists it (its alias when it is no DOS name), so that
// the analysis can be given it as a command-line word.  Empty when a name
// on the way is not there.
std::string dos_path_of(const std::string& host) {
    std::string dos = "C:";
    std::size_t at = 1;
    while (at <= host.size()) {
        std::size_t slash = host.find('/', at);
        if (slash == std::string::npos) slash = host.size();
        const std::string name = host.substr(at, slash - at);
        at = slash + 1;
        if (name.empty()) continue;
        const std::string pattern = dos + "\\*.*";
        std::string found;
        pc::FindData fd;
        for (int ok = pc::dos_find_first(pattern.c_str(), pc::attr::directory, fd); ok == 1; ok = pc::dos_find_next(fd))
            if (fd.host_name == name) {
                found = fd.name;
                break;
            }
        if (found.empty()) return {};
        dos += "\\" + found;
    }
    return dos;
}

// The line of the first definition in the file named of the function a
// "Doubly-defined function:NAME" message is about, or 0.
int first_definition(const qv::Analysis& a, const qv::Diag& d) {
    constexpr std::string_view twice = "Doubly-defined function:";
    if (!std::string_view(d.text).starts_with(twice)) return 0;
    std::string name = d.text.substr(twice.size());
    name.erase(name.find_last_not_of(" .,") + 1);
    if (const std::size_t comma = name.find(','); comma != std::string::npos) name.erase(comma);
    const auto same = [](std::string_view x, std::string_view y) {
        return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](char p, char q) {
                   return std::toupper(static_cast<unsigned char>(p)) == std::toupper(static_cast<unsigned char>(q));
               });
    };
    for (const qv::DefSite& def : a.definitions)
        if (!def.tem_own && same(a.name(def.name), name))
            return def.file == 0 && def.line < d.line ? def.line : 0;
    return 0;
}

}  // namespace

void start_pc_layer() {
    pc::enter_harness();
    pc::reset_all();
    pc::use_disk(pc::DiskSide::memory);
}

std::vector<Finding> check_file(const std::string& path, const std::map<std::string, std::string>& open) {
    // Each run starts on a fresh machine and a disk holding the buffers of
    // the file's folder as they are now, in a folder of a short DOS name:
    // however deep the host folder, its DOS path stays within DOS's
    // limits, and the file is named by a path, which no name of the file
    // itself ("FROM", "-X.TLB") can make an option or a keyword.
    pc::use_disk(pc::DiskSide::memory);
    pc::reset_all();
    pc::rearm_shutdown();
    const auto folder_of = [](const std::string& p) { return p.substr(0, p.rfind('/') + 1); };
    const std::string folder = folder_of(path);
    for (const auto& [host, text] : open)
        if (folder_of(host) == folder) pc::put_file("QV/" + host.substr(folder.size()), utf8_to_cp437(text));

    std::vector<Finding> found;
    if (open.find(path) == open.end()) return found;
    const std::string dos = dos_path_of("/QV/" + path.substr(folder.size()));
    if (dos.empty() || pc::dos_chdir("C:\\QV") != 0) return found;

    const std::vector<std::string> args{"--gnu", "-C", dos};
    try {
        qv::qvflow_main(args);
    } catch (const pc::ProgramExit&) {
    }
    pc::clear_captured_output();
    const qv::Analysis a = qv::take_analysis();
    for (const qv::Diag& d : a.messages)
        if (d.file == 0) found.push_back({d.line, pc::cp437_to_utf8(d.text), first_definition(a, d)});
    return found;
}

}  // namespace lsp

#include "lsp/check.h"

#include <cstdint>
#include <cstring>

#include "analyser/driver.h"
#include "pc/console.h"
#include "pc/cp437.h"
#include "pc/disk.h"
#include "pc/dos_names.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace lsp {

void start_pc_layer() {
    pc::enter_harness();
    pc::reset_all();
    pc::use_disk(pc::DiskSide::memory);
}

void new_run() {
    pc::reset_all();
    pc::rearm_shutdown();
}

qv::Analysis run_analysis(const std::vector<std::string>& args) {
    return qv::editor_run(args);
}

std::optional<std::string> reindent_file(std::string_view cp437_bytes, int indent, std::string_view name) {
    if (indent != 0 && (indent < 2 || indent > 9)) return std::nullopt;
    const bool tem = name.size() >= 4 && pc::ascii_same(name.substr(name.size() - 4), ".TEM");
    // A folder no source folder is given (those are F and a number), the
    // copy of the last call removed first so that a run that writes none
    // is seen.
    const std::string file = tem ? "RI/FILE.TEM" : "RI/FILE.TLB";
    if (!pc::put_file(file, cp437_bytes)) return std::nullopt;
    pc::dos_delete("C:\\RI\\FILE.QVI");
    const std::vector<std::string> args{"-CXVNAS", "/TC:\\RI", "/BC:\\RI", indent == 0 ? "-I" : "/I" + std::to_string(indent),
                                        "/E.QVI", tem ? "C:\\RI\\FILE.TEM" : "C:\\RI\\FILE.TLB"};
    new_run();
    run_analysis(args);
    return pc::file_bytes("RI/FILE.QVI");
}

std::string cp437_text(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // The ASCII between two bytes from 80h taken a run at a time.
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t j = i;
        for (std::uint64_t w; j + 8 <= bytes.size(); j += 8) {
            std::memcpy(&w, bytes.data() + j, 8);
            if (w & 0x8080808080808080u) break;
        }
        while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) < 0x80) ++j;
        out.append(bytes.data() + i, j - i);
        if (j == bytes.size()) break;
        out += pc::cp437_utf8(static_cast<unsigned char>(bytes[j]));
        i = j + 1;
    }
    return out;
}

}  // namespace lsp

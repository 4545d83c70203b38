#include "lsp/check.h"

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
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else
            out += pc::cp437_utf8(b);
    }
    return out;
}

}  // namespace lsp

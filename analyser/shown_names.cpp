#include "analyser/shown_names.h"

#include "analyser/analysis/outline.h"
#include "analyser/analysis/state.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/host_name_text.h"

namespace qv {

std::string shown_file_name(std::size_t file) {
    const std::string& dos = file_list[file];
    const std::string host = pc::host_path(dos.c_str());
    if (host.empty()) return pc::cp437_to_utf8(base_name(dos));
    return pc::host_name_text(host.substr(host.rfind('/') + 1));
}

std::string shown_file_path(std::size_t file) { return pc::host_name_text(user_path(file_list[file])); }

}  // namespace qv

/*
 * Turns DOS paths into displayable text by finding the host path first, then converting it.
 */
#include "analyser/shown_names.h"

#include "analyser/analysis/run_state.h"
#include "analyser/analysis/state.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/host_name_text.h"

namespace qv {

std::string shown_file_name(const std::string& dos) {
    const std::string host = pc::host_path(dos.c_str());
    if (host.empty()) return pc::cp437_to_utf8(base_name(dos));
    // Without a slash, rfind gives npos and npos + 1 wraps to 0, keeping the whole string.
    return pc::host_name_text(host.substr(host.rfind('/') + 1));
}

std::string shown_file_path(const std::string& dos_path) { return pc::host_name_text(user_path(dos_path)); }

}  // namespace qv

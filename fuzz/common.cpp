#include "fuzz/common.h"

#include <filesystem>

#include "pc/console.h"
#include "pc/machine.h"

namespace fuzz {

pc::testing::Harness& harness() {
    static pc::testing::Harness h;
    return h;
}

void fresh_machine() {
    pc::reset_all();
    harness().clear_output();
}

void fresh_input() {
    pc::testing::Harness& h = harness();
    fresh_machine();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(h.dir(), ec))
        std::filesystem::remove_all(e.path(), ec);
}

bool split_at(std::string_view in, std::string_view marker, std::string_view& head,
              std::string_view& tail) {
    std::size_t at = in.find(marker);
    if (at == std::string_view::npos) {
        head = in;
        tail = {};
        return false;
    }
    head = in.substr(0, at);
    tail = in.substr(at + marker.size());
    return true;
}

}  // namespace fuzz

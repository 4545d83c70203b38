/*
 * Each target calls these helpers before running its input: first the machine is reset, then the
 * optional trailers are cut off the input as views into the caller's bytes, so nothing is copied.
 */
#include "fuzz/common.h"

#include <filesystem>

#include "pc/console.h"
#include "pc/machine.h"

namespace fuzz {

pc::testing::Harness& harness() {
    // Built on the first call and then shared, so files written for one input stay until
    // fresh_input removes them.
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

// Call it after fresh_machine, whose plain reset would drop the screen set here.
void screen_from(std::string_view& in) {
    constexpr std::string_view marker = "\n#SCREEN#\n";
    std::size_t at = in.rfind(marker);
    // Exactly three bytes must follow the last marker; with two or four, the input stays whole,
    // marker included.
    if (at == std::string_view::npos || in.size() - at - marker.size() != 3) return;
    const auto* b = reinterpret_cast<const unsigned char*>(in.data() + at + marker.size());
    pc::Config cfg;
    // Byte 59 gives 60 rows, byte 60 wraps to 1, so zero never occurs.
    cfg.rows = 1 + b[0] % 60;
    cfg.cols = 1 + b[1] % 132;
    cfg.adapter = b[2] % 3 == 0 ? pc::Adapter::ega : b[2] % 3 == 1 ? pc::Adapter::cga : pc::Adapter::mono;
    pc::reset_all(cfg);
    in = in.substr(0, at);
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

// Temporary stand-ins for the live terminal until it exists: no terminal
// can be used, so the console always runs headless.
#include "pc/terminal.h"

namespace pc::term {
[[gnu::weak]] bool start() { return false; }
[[gnu::weak]] int rows() { return 25; }
[[gnu::weak]] int cols() { return 80; }
[[gnu::weak]] void show(const std::uint16_t*, int, int, bool, int, int, bool) {}
[[gnu::weak]] int read_key(bool) { return -1; }
[[gnu::weak]] void bell() {}
[[gnu::weak]] void suspend() {}
[[gnu::weak]] void resume() {}
[[gnu::weak]] void stop() {}
}  // namespace pc::term

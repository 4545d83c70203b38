// A small program on the PC layer for the terminal's end-to-end tests: it
// draws a frame, glyphs and colours, then shows every key it reads as its
// DOS bytes in hexadecimal ("07: 0 73" is the eighth key, Ctrl-Left), one
// row per key, until Esc.  With --crash the first key crashes it instead
// (SIGSEGV), with --terminate it ends in std::terminate, with --exit in
// std::exit(5) past the layer's own exit;
// "!" runs the command in $KEYECHO_CHILD through the command interpreter.
// With --poll-nohup it ignores SIGHUP, as under nohup, and reads its keys
// by polling (DOS 06h) instead of waiting.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "pc/console.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace {

void put(int row, int col, std::string_view text, std::uint8_t attribute) {
    std::uint16_t* cells = pc::video_ram(pc::video_segment());
    for (char c : text) {
        if (col >= pc::screen_cols()) break;
        cells[row * pc::screen_cols() + col++] =
            static_cast<std::uint16_t>(static_cast<std::uint8_t>(c) | attribute << 8);
    }
}

}  // namespace

// The next key byte: by waiting, or with --poll-nohup by polling.
static int next_key(bool poll) {
    if (!poll) return pc::dos_wait_input();
    int k;
    while ((k = pc::dos_direct_input()) < 0) {
    }
    return k;
}

int main(int argc, char** argv) {
    std::string_view option = argc > 1 ? argv[1] : "";
    const bool poll = option == "--poll-nohup";
    if (poll) std::signal(SIGHUP, SIG_IGN);
    pc::boot();
    put(0, 0, "\xC9\xCD\xCD KEYECHO \xCD\xCD\xBB", 0x1F);
    put(1, 0, "\xBA \x0F \xB3\xB1\xDB \x10\x11\x1E\x1F \xBA", 0x0E);
    put(1, 14, " red ", 0x4E);
    put(1, 19, " reverse ", 0x70);
    put(2, 0, "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC Esc ends", 0x07);
    pc::set_cursor(3, 0);
    for (int n = 0;; ++n) {
        int k = next_key(poll);
        if (option == "--crash") std::raise(SIGSEGV);
        if (option == "--terminate") std::terminate();
        if (option == "--exit") std::exit(5);
        char text[32];
        if (k == 0) std::snprintf(text, sizeof text, "%02d: 0 %02X  ", n % 100, next_key(poll));
        else if (k == '!') {
            const char* child = std::getenv("KEYECHO_CHILD");
            int rc = pc::dos_exec_comspec(child ? child : "");
            std::snprintf(text, sizeof text, "%02d: 21 rc=%d", n % 100, rc);
        } else {
            std::snprintf(text, sizeof text, "%02d: %02X    ", n % 100, k);
        }
        int row = 4 + n % 20;
        put(row, 0, text, 0x07);
        pc::set_cursor(row, 10);
        if (k == 0x1B) break;
    }
    pc::dos_exit(0);
}

// Fuzzes the install script interpreter: the input is the script
// INSTALL.CFG on drive A:, optionally followed by the marker "\n#KEYS#\n"
// and the keys the user types (without it, sixteen Enters), which answer
// the questions, pauses and directory offers.  The run ends by the script's
// end, a stop or the keys running out; every way ends through the program's
// exit.  The command interpreter is /bin/true, so `@DOS` lines run nothing.
// The screen's size and adapter may come from the input's end (common.h).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/common.h"
#include "installer/script.h"
#include "pc/dos.h"
#include "pc/keyboard.h"

namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "install_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("COMSPEC", "/bin/true", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::fresh_input();
    install::reset_installer();
    pc::testing::Harness& h = fuzz::harness();
    std::string_view in(reinterpret_cast<const char*>(data), size), script, keys;
    fuzz::screen_from(in);
    if (!fuzz::split_at(in, "\n#KEYS#\n", script, keys)) keys = std::string_view("\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r");
    h.write_file("INSTALL.CFG", std::string(script));
    h.keys(keys);
    static const char* const argv[] = {"install", "A", nullptr};
    h.run([] { pc::dos_exit(install::start_install(2, argv, [] {})); });
    install::reset_installer();
    // Every configuration line written fits the 131 characters of a line.
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(h.dir(), ec)) {
        if (!e.is_regular_file()) continue;
        const std::string rel = e.path().string().substr(h.dir().size() + 1);
        const std::string bytes = h.read_file(rel);
        if (rel == "INSTALL.CFG") continue;
        std::size_t start = 0;
        while (start < bytes.size()) {
            std::size_t end = bytes.find("\r\n", start);
            if (end == std::string::npos) end = bytes.size();
            check(end - start <= 131, "a configuration line longer than 131 characters");
            start = end + 2;
        }
    }
    return 0;
}

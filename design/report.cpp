/*
 * Sends each message by the mode held in mode_, one setting shared by the whole program. Progress
 * lines go straight to DOS handle 1; alerts go to the registered window, or to the console when
 * unattended. The mode and the window must be set before the first message that depends on them.
 */
#include "design/report.h"

#include <cstdio>
#include <vector>

#include "pc/dos.h"
#include "pc/keyboard.h"

namespace design {

namespace {
ReportMode mode_;
AlertWindow window_ = nullptr;
}  // namespace

void set_alert_window(AlertWindow window) { window_ = window; }

void set_report_mode(const ReportMode& m) { mode_ = m; }
const ReportMode& report_mode() { return mode_; }
void reset_report() { mode_ = ReportMode{}; }

void say(const char* fmt, ...) {
    if (!mode_.console) return;
    char small[512];
    va_list ap;
    va_start(ap, fmt);
    // The first vsnprintf uses up ap, so the second pass for a long line needs its own copy.
    va_list ap2;
    va_copy(ap2, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0) {
        va_end(ap2);
        return;
    }
    // n leaves out the final zero: 511 characters still fit, 512 go to the heap buffer.
    if (std::size_t(n) < sizeof small) {
        pc::dos_write(1, small, unsigned(n));
    } else {
        std::vector<char> big(std::size_t(n) + 1);
        std::vsnprintf(big.data(), big.size(), fmt, ap2);
        pc::dos_write(1, big.data(), unsigned(n));
    }
    va_end(ap2);
}

void alert(std::initializer_list<std::string> pieces) {
    if (mode_.unattended) {
        // The window's text on the console, on a line of its own.
        std::string text = "\n  - ";
        for (const std::string& p : pieces)
            for (char c : p) text.push_back(c == '~' ? ' ' : c);
        if (mode_.console) pc::dos_write(1, text.data(), unsigned(text.size()));
        return;
    }
    if (window_) window_(pieces);
}

void pause_for_key() {
    if (mode_.unattended) return;
    if (pc::dos_wait_input() == 0) pc::dos_wait_input();  // extended key: its scan code
}

}  // namespace design

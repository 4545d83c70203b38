#include "pc/keydecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pc::keys::decode;

// DOS bytes of every key in `in`, decoded as a whole burst of input.
std::vector<int> dos_bytes(std::string_view in) {
    std::vector<int> out;
    while (!in.empty()) {
        auto d = decode(in, true);
        if (d.used <= 0) {
            ADD_FAILURE() << "no progress";
            break;
        }
        for (int i = 0; i < d.count; ++i) out.push_back(d.dos[i]);
        in.remove_prefix(static_cast<std::size_t>(d.used));
    }
    return out;
}

struct Case {
    const char* what;
    std::string bytes;
    std::vector<int> dos;
};

TEST(KeyDecode, TerminalSequencesGiveThePcKeys) {
    const std::vector<Case> cases = {
        // Arrows: normal and application cursor mode (xterm, tmux, console).
        {"Up", "\x1b[A", {0, 0x48}}, {"Down", "\x1b[B", {0, 0x50}},
        {"Right", "\x1b[C", {0, 0x4D}}, {"Left", "\x1b[D", {0, 0x4B}},
        {"Up SS3", "\x1bOA", {0, 0x48}}, {"Left SS3", "\x1bOD", {0, 0x4B}},
        // Home / End: xterm, SS3, tmux and Linux console, rxvt.
        {"Home xterm", "\x1b[H", {0, 0x47}}, {"End xterm", "\x1b[F", {0, 0x4F}},
        {"Home SS3", "\x1bOH", {0, 0x47}}, {"End SS3", "\x1bOF", {0, 0x4F}},
        {"Home tmux", "\x1b[1~", {0, 0x47}}, {"End tmux", "\x1b[4~", {0, 0x4F}},
        {"Home rxvt", "\x1b[7~", {0, 0x47}}, {"End rxvt", "\x1b[8~", {0, 0x4F}},
        {"Ins", "\x1b[2~", {0, 0x52}}, {"Del", "\x1b[3~", {0, 0x53}},
        {"PgUp", "\x1b[5~", {0, 0x49}}, {"PgDn", "\x1b[6~", {0, 0x51}},
        // Function keys: SS3 (xterm, tmux), CSI n~ (F5 up, rxvt F1-F4), console.
        {"F1", "\x1bOP", {0, 0x3B}}, {"F4", "\x1bOS", {0, 0x3E}},
        {"F1 rxvt", "\x1b[11~", {0, 0x3B}}, {"F5", "\x1b[15~", {0, 0x3F}},
        {"F6", "\x1b[17~", {0, 0x40}}, {"F10", "\x1b[21~", {0, 0x44}},
        {"F12", "\x1b[24~", {0, 0x86}},
        {"F1 console", "\x1b[[A", {0, 0x3B}}, {"F5 console", "\x1b[[E", {0, 0x3F}},
        // Ctrl with xterm's modifier parameter (what tmux sends too).
        {"Ctrl-Left", "\x1b[1;5D", {0, 0x73}}, {"Ctrl-Right", "\x1b[1;5C", {0, 0x74}},
        {"Ctrl-Home", "\x1b[1;5H", {0, 0x77}}, {"Ctrl-End", "\x1b[1;5F", {0, 0x75}},
        {"Ctrl-PgDn", "\x1b[6;5~", {0, 0x76}}, {"Ctrl-PgUp", "\x1b[5;5~", {0, 0x84}},
        {"Ctrl-Up", "\x1b[1;5A", {0, 0x8D}}, {"Ctrl-Del", "\x1b[3;5~", {0, 0x93}},
        {"Ctrl-F1", "\x1b[1;5P", {0, 0x5E}}, {"Ctrl-F5", "\x1b[15;5~", {0, 0x62}},
        {"Ctrl-Shift-Left", "\x1b[1;6D", {0, 0x73}}, {"Ctrl-Alt-Left", "\x1b[1;7D", {0, 0x73}},
        {"Shift-F1", "\x1b[1;2P", {0, 0x54}}, {"Shift-Left", "\x1b[1;2D", {0, 0x4B}},
        {"Alt-Left", "\x1b[1;3D", {0, 0x9B}}, {"Alt-F10", "\x1b[21;3~", {0, 0x71}},
        {"Ctrl-Left old SS3", "\x1bO5D", {0, 0x73}},
        // rxvt's own Ctrl forms.
        {"Ctrl-Left rxvt", "\x1bOd", {0, 0x73}}, {"Ctrl-Right rxvt", "\x1bOc", {0, 0x74}},
        {"Ctrl-PgUp rxvt", "\x1b[5^", {0, 0x84}}, {"Ctrl-Home rxvt", "\x1b[7^", {0, 0x77}},
        {"Shift-Up rxvt", "\x1b[a", {0, 0x48}},
        {"Shift-Tab", "\x1b[Z", {0, 0x0F}},
        // Plain bytes.
        {"Enter", "\r", {0x0D}}, {"Tab", "\t", {0x09}}, {"Ctrl-C", "\x03", {0x03}},
        {"Ctrl-A", "\x01", {0x01}}, {"Ctrl-Z", "\x1a", {0x1A}},
        {"Backspace DEL", "\x7f", {0x08}}, {"Backspace BS", "\b", {0x08}},
        {"Ctrl-@", std::string(1, '\0'), {0, 0x03}},
        {"Esc", "\x1b", {0x1B}}, {"Esc Esc", "\x1b\x1b", {0x1B, 0x1B}},
        // Esc just before a key stays Esc: the programs have no Alt keys.
        {"Esc x", "\x1bx", {0x1B, 'x'}}, {"Esc O", "\x1bO", {0x1B, 'O'}},
        // Keypad in application mode.
        {"keypad Enter", "\x1bOM", {0x0D}}, {"keypad 7", "\x1bOw", {'7'}},
        {"keypad minus", "\x1bOm", {'-'}},
        // Typed UTF-8 becomes code page 437; what it lacks is dropped.
        {"a umlaut", "\xc3\xa4", {0x84}}, {"pound", "\xc2\xa3", {0x9C}},
        {"euro", "\xe2\x82\xac", {}}, {"bad lead byte", "\xff", {}},
        // Sequences that are no PC key are swallowed whole, never typed.
        {"focus in", "\x1b[I", {}}, {"keypad 5", "\x1b[E", {}},
        {"unknown tilde", "\x1b[99~", {}}, {"private", "\x1b[?1;2c", {}},
        {"Ctrl-Left then a", "\x1b[1;5Da", {0, 0x73, 'a'}},
    };
    for (const Case& c : cases) EXPECT_EQ(dos_bytes(c.bytes), c.dos) << c.what;
}

TEST(KeyDecode, PrefixesWaitForTheRestUntilTheInputIsComplete) {
    const char* prefixes[] = {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;", "\x1b[1;5", "\x1bO",
                              "\x1bO5", "\x1b[[", "\xc3", "\xe2\x82"};
    for (const char* p : prefixes) EXPECT_EQ(decode(p, false).used, 0) << p;
    // Complete: a lone Esc is the Esc key and the bytes after it their own keys.
    auto d = decode("\x1b[", true);
    EXPECT_EQ(d.used, 1);
    ASSERT_EQ(d.count, 1);
    EXPECT_EQ(d.dos[0], 0x1B);
    EXPECT_EQ(dos_bytes("\x1b[1;5"), (std::vector<int>{0x1B, '[', '1', ';', '5'}));
    // A sequence cut short by the next key drops the fragment only.
    EXPECT_EQ(dos_bytes("\x1b[1;\x1b[A"), (std::vector<int>{0, 0x48}));
    // A runaway parameter list does not grow without end.
    std::string runaway = "\x1b[" + std::string(100, '1');
    EXPECT_GT(decode(runaway, false).used, 0);
}

}  // namespace

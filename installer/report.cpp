// The report of a dry run: what a real run would have done, in order.
#include <cstdint>
#include <string>

#include "installer/answers.h"
#include "pc/console.h"
#include "pc/cp437.h"
#include "pc/dos_overlay.h"
#include "pc/dry_wording.h"
#include "pc/printable.h"

namespace install {

namespace {

// Single-quotes an argument that is empty or holds a blank, quote or backslash, so that its bounds
// stay visible: it's becomes 'it'\''s', and an empty one ''.
std::string quoted(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t'\"\\") == std::string::npos) return arg;
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string bytes(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// A file's lines as the configuration file holds them (CR LF ends a line),
// each shown after a bar; bytes as their code page 437 glyphs.
void content_lines(std::string& out, const std::string& content) {
    std::size_t start = 0;
    // "A\r\nB" gives the lines A and B, the second marked as having no line end. Content that ends
    // in CR LF leaves start at the size, so no empty line follows; a lone CR or LF does not split
    // a line.
    while (start < content.size()) {
        std::size_t end = content.find("\r\n", start);
        const bool cut = end == std::string::npos;
        if (cut) end = content.size();
        out += "    | " + pc::cp437_to_utf8(std::string_view(content).substr(start, end - start));
        out += cut ? " [no line end]\n" : "\n";
        start = cut ? end : end + 2;
    }
}

// The report with the control bytes of its names, commands and paths as
// \xHH, line by line, so that a terminal shows every command as it would
// be run.
std::string printable_lines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        out += pc::printable(text.substr(start, end - start));
        if (end < text.size()) out += '\n';
        start = end + 1;
    }
    return out;
}

// The verbs of the report, one line per action.
constexpr pc::DryVerbs verbs{.make_dir = "create directory",
                             .remove_dir = "remove directory",
                             .write_file = "write",
                             .rename_file = "rename",
                             .delete_file = "delete",
                             .run_command = "run"};

}  // namespace

std::string dry_run_report() {
    std::string out = "Dry run: nothing on the host was changed.  A real run would:\n";
    const auto actions = pc::dry_run_actions();
    if (actions.empty()) out += "  do nothing\n";
    for (const auto& a : actions) {
        const pc::DryWords words = pc::dry_words(verbs, a.kind);
        out += "  ";
        out += words.verb;
        out += ' ';
        switch (words.object) {
        case pc::DryObject::file: out += a.dos_path + "  (" + a.host_path + ")\n"; break;
        case pc::DryObject::file_and_new_name:
            out += a.dos_path + " to " + a.dos_to + "  (" + a.host_path + " to " + a.host_to + ")\n";
            break;
        case pc::DryObject::file_with_content:
            out += a.dos_path + "  (" + a.host_path + ", " + bytes(a.content.size()) +
                   (a.replaces ? ", replaces the file there of " + bytes(a.old_size) : std::string(", new file")) +
                   ")" + (a.content.empty() ? "\n" : ":\n");
            content_lines(out, a.content);
            break;
        case pc::DryObject::program:
            out += quoted(a.program);
            for (const auto& arg : a.args) out += " " + quoted(arg);
            out += "  (in " + a.directory + ")\n";
            break;
        }
    }
    return printable_lines(out);
}

// Does nothing in a real run. quit calls it after pc::shutdown, so the report follows the screen's
// output, and after closing the output file.
void write_dry_run_report() {
    if (!pc::dry_run()) return;
    const std::string r = dry_run_report();
    pc::host_write(1, r.data(), r.size());
}

}  // namespace install

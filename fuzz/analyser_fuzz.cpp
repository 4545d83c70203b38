// Fuzzes the template analyser: the input holds up to three files,
// A.TEM, B.TLB and C.TEM, separated by the marker "\n#FILE#\n", and may end
// with "\n#OPTS#\n" and two option bytes (without them: listing, numbers,
// variables, cross-reference and margins on, indentation 3, all into one
// output file).  The first byte picks L, N, V, X, A, C, S and reindented
// copies; the second the indentation (0 or 2 to 8), the minimal-function
// passes (none; pass 1 and then pass 2 with its list; pass 1 leaving
// out the templates' functions and then pass 2; pass 1 alone) and the
// output file.  Keys for the screen's pauses are blanks, then they run out.
// A last part after "\n#ARGS#\n" is a command line of its own (words
// split at blanks), used instead of the one the option bytes make, so
// that option words, patterns and FROM lists are fuzzed too.  The screen's
// size and adapter may come from the input's very end (common.h).
#include <string>
#include <string_view>
#include <vector>

#include "analyser/driver.h"
#include "fuzz/common.h"
#include "pc/machine.h"

namespace {

void add_flag(std::string& word, bool on, char letter) {
    word += on ? '+' : '-';
    word += letter;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::fresh_input();
    pc::testing::Harness& h = fuzz::harness();
    std::string_view whole(reinterpret_cast<const char*>(data), size), in, words, files, opts;
    fuzz::screen_from(whole);
    const pc::Config screen = pc::config();
    const bool own_args = fuzz::split_at(whole, "\n#ARGS#\n", in, words);
    std::uint8_t o1 = 0x1F, o2 = 0x23;
    if (fuzz::split_at(in, "\n#OPTS#\n", files, opts)) {
        if (opts.size() > 0) o1 = static_cast<std::uint8_t>(opts[0]);
        if (opts.size() > 1) o2 = static_cast<std::uint8_t>(opts[1]);
    }
    const char* const names[] = {"A.TEM", "B.TLB", "C.TEM"};
    std::vector<std::string> inputs;
    for (const char* name : names) {
        std::string_view one, rest;
        const bool more = fuzz::split_at(files, "\n#FILE#\n", one, rest);
        h.write_file(name, std::string(one));
        inputs.push_back(name);
        if (!more) break;
        files = rest;
    }

    std::string flags = "/";
    add_flag(flags, o1 & 0x01, 'L');
    add_flag(flags, o1 & 0x02, 'N');
    add_flag(flags, o1 & 0x04, 'V');
    add_flag(flags, o1 & 0x08, 'X');
    add_flag(flags, o1 & 0x10, 'A');
    add_flag(flags, o1 & 0x20, 'C');
    add_flag(flags, o1 & 0x40, 'S');
    const int level = o2 & 0x07;
    flags += level == 0 ? std::string("-I") : "+I" + std::to_string(level + 1);
    std::vector<std::string> args = {flags};
    const bool reindent = o1 & 0x80;
    if (reindent) args.push_back("/E.NEW");
    const int passes = (o2 >> 3) & 0x03;
    if (passes == 1) args.push_back("/M1");
    if (passes == 2) args.push_back("/MO");
    if (passes == 3) args.push_back("/M0");
    if (passes || (!reindent && (o2 & 0x20))) args.push_back(passes ? "/OPASS1.LST" : "/OOUT.LST");
    for (const auto& f : inputs) args.push_back(f);
    if (own_args) {
        args.clear();
        std::string word;
        for (char c : words) {
            if (c == ' ') {
                if (!word.empty()) args.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
        if (!word.empty()) args.push_back(word);
    }

    auto run = [&](const std::vector<std::string>& words) {
        qv::reset_qvflow();
        fuzz::fresh_machine();
        pc::reset_all(screen);
        h.keys(std::string(64, ' '));
        h.run([&] { qv::qvflow_main(words); });
    };
    run(args);
    if (!own_args && (passes == 1 || passes == 2)) {
        std::vector<std::string> second = {"/M2PASS1.LST", "/OMIN.TLB"};
        for (const auto& f : inputs) second.push_back(f);
        run(second);
    }
    qv::reset_qvflow();
    return 0;
}

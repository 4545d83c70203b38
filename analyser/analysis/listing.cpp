#include "analyser/analysis/listing.h"

#include <algorithm>
#include <cstring>

#include "analyser/analysis/console.h"
#include "analyser/analysis/result.h"
#include "analyser/analysis/run_state.h"
#include "analyser/analysis/scanner.h"
#include "analyser/analysis/state.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/dos_out_file.h"
#include "pc/dos_names.h"
#include "pc/dos_path_pieces.h"

namespace qv {

ListingState lst;

namespace {

// The output file, written in blocks of 64 KiB (the last one shorter): a
// large listing leaves in few system calls.  Made at its first use, after
// the PC layer, so that it goes before the layer at the exit.
pc::DosOutFile& out_file() {
    static pc::DosOutFile file(1 << 16);
    return file;
}

[[noreturn]] void disc_write_error() {
    out_file().drop();
    tty("\nDisc write error");
    common_exit(1);
}

void out_put(std::string_view bytes) {
    if (!out_file().put(bytes)) disc_write_error();
}

std::string_view trimmed(std::string_view s, bool leading) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (leading)
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

std::size_t cut_level(const std::string& m) {
    auto w = static_cast<std::size_t>(indent);
    return m.size() >= w ? m.size() - w : 0;
}

}  // namespace

void reset_listing() {
    out_file().drop();
    lst = ListingState{};
}

bool out_create(const std::string& name) { return out_file().create(name.c_str()); }

void out_close() {
    // A close that fails has lost what the system still held for the file.
    if (!out_file().close()) {
        tty("\nDisc write error");
        common_exit(1);
    }
}

bool out_finish() {
    const bool ok = out_file().close();
    if (!ok) tty("\nDisc write error");
    return ok;
}

namespace {
// --utf8: bytes of 80h and above as their Unicode characters (the
// margins' box drawing among them), the others as they are.
void put_utf8(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            out += pc::cp437_utf8(static_cast<std::uint8_t>(c));
        else
            out += c;
    }
    out_put(out);
}
}  // namespace

void out_char(char c) {
    if (c == '\n') show_msg(false);
    if (out_on && out_file().is_open()) {
        if (run_state.utf8)
            put_utf8(std::string_view(&c, 1));  // LF line ends
        else
            out_put(c == '\n' ? std::string_view("\r\n") : std::string_view(&c, 1));
    }
    if (opt_C) {
        if (c == '\n') {
            screen_line();
            con_newline();
        } else {
            con_put_clipped(static_cast<std::uint8_t>(c));
        }
    }
}

namespace {
// Whether a piece of output holds a line feed (short pieces, most of
// them, are looked at in place).
bool has_newline(std::string_view s) {
    if (s.size() > 32) return s.find('\n') != std::string_view::npos;
    bool nl = false;
    for (char c : s) nl |= c == '\n';
    return nl;
}
}  // namespace

void out_str(std::string_view s) {
    if (opt_C) {
        for (char c : s) out_char(c);
        return;
    }
    // Without the screen listing, the text between line feeds goes into
    // the buffer whole; each line feed takes the way of out_char.
    if (!has_newline(s)) {
        if (!s.empty() && out_on && out_file().is_open()) {
            if (run_state.utf8)
                put_utf8(s);
            else
                out_put(s);
        }
        return;
    }
    if (!run_state.utf8 && scan.pending_msg.empty() && out_on && out_file().is_open()) {
        // The common case: no message is due at any of the line feeds
        // (messages become due while lines are read, not while they are
        // written), so the lines go in as one piece, CR LF for each LF.
        if (!out_file().put_crlf(s)) disc_write_error();
        return;
    }
    while (!s.empty()) {
        std::size_t nl = s.find('\n');
        std::string_view run = s.substr(0, nl);
        if (!run.empty() && out_on && out_file().is_open()) {
            if (run_state.utf8)
                put_utf8(run);
            else
                out_put(run);
        }
        if (nl == std::string_view::npos) break;
        out_char('\n');
        s.remove_prefix(nl + 1);
    }
}

namespace {

// The listing line: line feed, number, margin and text.  With the screen
// listing it goes out as one piece through out_str; without it, it goes
// straight into the file's buffer, without a copy of the whole line first.
void list_line(bool show_margin, std::string_view text) {
    // Four columns and a blank: right-aligned below 10000, from there
    // on the last four digits with their zeros.
    // The number is put together in a register and stored at once (bytes
    // stored one by one and read back four at a time would stall).
    char num[8];
    std::uint64_t num_word = 0;  // num as it lies in memory
    if (opt_N) {
        const int v = scan.src_line;
        unsigned d0, d1, d2, d3;
        if (lst.number_of >= 0 && v == lst.number_of + 1) {
            // One more: 9999 goes on to 0000.
            const std::uint32_t x = lst.digits;
            d0 = x & 0xFF;
            d1 = x >> 8 & 0xFF;
            d2 = x >> 16 & 0xFF;
            d3 = x >> 24;
            if (++d3 > '9') {
                d3 = '0';
                if (++d2 > '9') {
                    d2 = '0';
                    if (++d1 > '9') {
                        d1 = '0';
                        if (++d0 > '9') d0 = '0';
                    }
                }
            }
        } else {
            const auto w = static_cast<unsigned>(v % 10000);
            d0 = '0' + w / 1000;
            d1 = '0' + w / 100 % 10;
            d2 = '0' + w / 10 % 10;
            d3 = '0' + w % 10;
        }
        lst.number_of = v;
        lst.digits = d0 | d1 << 8 | d2 << 16 | d3 << 24;
        // Below 10000 the leading zeros are blanks.
        if (v < 10000 && d0 == '0') {
            d0 = ' ';
            if (d1 == '0') {
                d1 = ' ';
                if (d2 == '0') d2 = ' ';
            }
        }
        const std::uint64_t n = d0 | d1 << 8 | d2 << 16 | std::uint64_t{d3} << 24 | std::uint64_t{' '} << 32;
        std::memcpy(num, &n, sizeof n);
        num_word = n;
    }
    if (opt_C) {
        std::string& line = lst.line_out;
        line.assign(1, '\n');
        if (opt_N) line.append(num, 5);
        if (show_margin) line += lst.margin;
        line += text;
        out_str(line);
        return;
    }
    // The line feed's messages, then the line in one put (LF line ends
    // with --utf8, CR LF without).
    show_msg(false);
    if (!out_on || !out_file().is_open()) return;
    const std::string_view number = opt_N ? std::string_view(num, 5) : std::string_view();
    const std::string_view margin = show_margin ? std::string_view(lst.margin) : std::string_view();
    if (run_state.utf8) {
        put_utf8("\n");
        put_utf8(number);
        put_utf8(margin);
        put_utf8(text);
    } else if (opt_N) {
        // CR LF and the number: seven bytes in one store.
        if (!out_file().put_head(std::uint64_t{'\r'} | std::uint64_t{'\n'} << 8 | num_word << 16, 7, margin, text))
            disc_write_error();
    } else if (!out_file().put({"\r\n", number, margin, text})) {
        disc_write_error();
    }
}

}  // namespace

void print_line() {
    const bool show_margin = indent != 0 && (scan.in_qv || opt_A);
    const std::string_view text = trimmed(scan.line, show_margin || scan.angle_line);
    if (run_state.page) keep_line(show_margin ? std::string_view(lst.margin) : std::string_view(), text);
    if (opt_L) list_line(show_margin, text);
    // The margin moves on with the listing, and for the page also without it.
    if ((opt_L || run_state.page) && lst.margin_due) {
        lst.margin = lst.next_margin;
        lst.margin_due = false;
    }
}

void margin_empty() {
    lst.margin.clear();
    lst.next_margin.clear();
    lst.margin_due = false;
}

// The margin is a string that grows with the levels, so any depth fits; the
// screen shows no more of a line than its width.
void margin_open(char p, char q) {
    if (indent == 0) return;
    lst.next_margin = lst.margin;
    if (opt_A) {
        lst.margin += p;
        lst.next_margin += q;
        lst.next_margin.append(static_cast<std::size_t>(indent - 1), ' ');
    } else {
        lst.next_margin.append(static_cast<std::size_t>(indent), ' ');
    }
    lst.margin_due = true;
}

void margin_close(char c) {
    if (indent == 0) return;
    std::size_t cut = cut_level(lst.margin);
    lst.next_margin = lst.margin.substr(0, cut);
    lst.margin.resize(cut);
    if (opt_A) lst.margin += c;
    lst.margin_due = true;
}

void margin_mid(char c) {
    if (indent == 0) return;
    lst.next_margin = lst.margin;
    lst.margin.resize(cut_level(lst.margin));
    if (opt_A) lst.margin += c;
    lst.margin_due = true;
}

void margin_mark(char p, char q, int level_from, int levels) {
    if (indent == 0 || !opt_A) return;
    int covered = levels - level_from;
    if (covered <= 0) return;
    lst.next_margin = lst.margin;
    auto start = static_cast<std::size_t>(level_from * indent);
    auto width = static_cast<std::size_t>(covered * indent);
    std::string m = lst.margin.substr(0, std::min(start, lst.margin.size()));
    m.resize(start, ' ');
    m += p;
    m.append(width - 1, q);
    lst.margin = m;
    lst.margin_due = true;
}

void screen_line() {
    ++lst.screen_lines;
    if (lst.screen_lines % 16 != 0) return;
    if (lst.force_pause || opt_S) {
        pause_prompt(0);
    } else {
        int k = key_poll();
        if (k == 's' || k == 'S' || k == 0x13) pause_prompt('S');
    }
}

void pause_prompt(int key) {
    tty(opt_S ? "\n\xb1PAUSE\xb1 (C for no regular pauses)...\t"
              : "\n\xb1PAUSE\xb1 (S for regular pauses)...\t");
    if (key == 0) {
        key = key_wait();
        key = pc::ascii_upper(key);
    }
    if (key == pc::key::esc) common_exit();
    if (key == 'C')
        opt_S = false;
    else if (key == 'S')
        opt_S = true;
    lst.force_pause = false;
    con_goto(con_row(), 0);
    con_clear_eol();
    con_goto(con_row() - 1, 0);
}

void func_header(std::string_view name) {
    // The file's name part in reverse video, blanks after it to 14 columns.
    std::string file = " ";
    file += pc::name_part(scan.cur_path);
    if (file.size() < 14) file.resize(14, ' ');
    // The line number right-aligned in four columns.
    std::string at = " at line";
    const std::string num = std::to_string(scan.src_line);
    if (num.size() < 4) at.append(4 - num.size(), ' ');
    at += num;
    // The function's name (at most 24 bytes) in reverse video between blanks.
    char fn[26];
    const std::size_t fn_len = std::min<std::size_t>(name.size(), 24);
    fn[0] = ' ';
    if (fn_len > 0) std::memcpy(fn + 1, name.data(), fn_len);
    fn[fn_len + 1] = ' ';
    tty_pieces({{"\n  File:"},
                {file, attr_reverse},
                {at, attr_normal},
                {", function:"},
                {std::string_view(fn, fn_len + 2), attr_reverse}});
    con_attr(attr_normal);
}

}  // namespace qv

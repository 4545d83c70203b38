// The live terminal: ncurses for the screen, the terminal's own bytes for
// the keys (decoded by pc/keydecode), and the restore paths.
//
// Keys are read from the terminal device directly rather than through
// ncurses' keypad decoding: terminfo lacks most modified keys (inside tmux
// with TERM=screen there is no Ctrl-Left at all), and decoding the bytes
// ourselves also swallows unknown sequences instead of typing them.  The
// wait that tells Esc from the start of a sequence is `escape_wait_ms`.
//
// The signal and restore paths are in terminal_signals.cpp.
//
// Choices of this terminal:
//   - the locale's character type only is taken (LC_CTYPE), so that the
//     programs' formatting stays that of the "C" locale; when it is not
//     UTF-8, C.UTF-8 is used where present, and a glyph the locale cannot
//     show in one cell is drawn as "?";
//   - a PC screen larger than the terminal shows the part that holds the
//     cursor and the window in use, with marks where it is cut (view.h); a
//     smaller one leaves the rest of the terminal blank.
#include "pc/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>  // program_invocation_short_name
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <langinfo.h>
#include <string>
#include <string_view>

#include "pc/attr.h"
#include "pc/cp437.h"
#include "pc/keydecode.h"
#include "pc/terminal_state.h"

namespace pc::term {

using namespace detail;

namespace {

void append(std::array<char, 256>& buf, std::size_t& len, const char* s) {
    if (!s || s == reinterpret_cast<const char*>(-1)) return;
    std::size_t n = std::strlen(s);
    if (len + n > buf.size()) return;
    std::memcpy(buf.data() + len, s, n);
    len += n;
}

// Strips terminfo delay padding ($<5>) so the strings can be written as they are.
std::string unpadded(const char* s) {
    std::string out;
    if (!s || s == reinterpret_cast<const char*>(-1)) return out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* q = std::strchr(p, '>');
            if (q) {
                p = q;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

void prepare_sequences(Term& t) {
    std::array<char, 256> buf{};
    std::size_t len = 0;
    std::string sgr0 = unpadded(tigetstr("sgr0"));
    std::string cnorm = unpadded(tigetstr("cnorm"));
    std::string rmcup = unpadded(tigetstr("rmcup"));
    std::string smcup = unpadded(tigetstr("smcup"));
    std::string cup = unpadded(tigetstr("cup"));
    append(buf, len, sgr0.c_str());
    append(buf, len, cnorm.c_str());
    // Without an alternate screen, the text goes below what the program drew.
    if (rmcup.empty() && !cup.empty()) {
        const char* go = tiparm(cup.c_str(), LINES - 1, 0);
        std::string g = unpadded(go);
        append(buf, len, g.c_str());
        append(buf, len, "\r\n");
    }
    append(buf, len, rmcup.c_str());
    t.leave_seq = buf;
    t.leave_len = len;
    std::size_t n = std::min(smcup.size(), t.enter_seq.size());
    std::memcpy(t.enter_seq.data(), smcup.data(), n);
    t.enter_len = n;
}

void prepare_glyphs(Term& t) {
    for (int c = 0; c < 256; ++c) {
        auto b = static_cast<std::uint8_t>(c);
        char32_t u = c == 0 ? U' ' : cp437_to_unicode(b);
        auto w = static_cast<wchar_t>(u);
        // A glyph the locale cannot show in one cell would shift the row.
        if (u >= 0x80 && ::wcwidth(w) != 1) w = L'?';
        t.glyph[b] = w;
        std::string_view s = c == 0 ? std::string_view(" ") : cp437_utf8(b);
        std::size_t n = std::min<std::size_t>(s.size(), 4);
        std::memcpy(t.utf8[b].data(), s.data(), n);
        t.utf8_len[b] = static_cast<std::uint8_t>(n);
    }
}

void set_cursor_mode(Term& t, int mode) {
    if (t.cursor_mode == mode) return;
    curs_set(mode);
    t.cursor_mode = mode;
}

void draw_cell(const Term& t, int r, int c, std::uint16_t cell, bool mono) {
    attr::Look l = attr::look(static_cast<std::uint8_t>(cell >> 8), mono, t.palette);
    attr_t a = A_NORMAL;
    if (l.bold) a |= A_BOLD;
    if (l.blink) a |= A_BLINK;
    if (l.underline) a |= A_UNDERLINE;
    if (l.reverse) a |= A_REVERSE;
    short pair = 0;
    if (t.palette != attr::Palette::none)
        pair = static_cast<short>(attr::pair_number(l.fg, l.bg, t.palette));
    wchar_t text[2] = {l.blank ? L' ' : t.glyph[static_cast<std::uint8_t>(cell)], 0};
    cchar_t cc;
    setcchar(&cc, text, a, pair, nullptr);
    mvwadd_wch(stdscr, r, c, &cc);
}

// Takes a new terminal size (after SIGWINCH) and a return from a stop.
void handle_events(Term& t) {
    if (g_continued) {
        g_continued = 0;
        // ncurses still believes it owns the screen; a full repaint brings
        // the picture back.
        clearok(curscr, TRUE);
        t.cursor_mode = -1;
        t.redraw_all = true;
        // A resize while stopped sent no SIGWINCH to us: take the size anew.
        g_resized = 1;
    }
    if (g_resized) {
        g_resized = 0;
        winsize ws{};
        if (::ioctl(t.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
            resizeterm(ws.ws_row, ws.ws_col);
            werase(stdscr);
            clearok(curscr, TRUE);
            t.redraw_all = true;
        }
    }
}

// Draws the cells of `cells` that differ from `t.shown`, the cells last
// drawn (all of them when redraw_all, the size or adapter changed or the
// view moved), records them in `t.shown`, and places the cursor.  A screen
// larger than the terminal is seen through the view of pc/view.h.
void paint(Term& t, const std::uint16_t* cells, int rows, int cols, bool mono, int cursor_row,
           int cursor_col, bool cursor_visible) {
    const Hint& h = t.hint;
    view::Keep keep_r, keep_c;
    // The spot the user works at: the cursor, or while it is hidden the
    // program's point (none when it has none).
    const int point_r = cursor_visible ? cursor_row : h.point_row;
    const int point_c = cursor_visible ? cursor_col : h.point_col;
    if (point_r >= 0 && point_r < rows && point_c >= 0 && point_c < cols) {
        keep_r.point = point_r;
        keep_c.point = point_c;
    }
    if (h.focus_rows > 0 && h.focus_cols > 0) {
        keep_r.first = h.focus_row;
        keep_r.last = h.focus_row + h.focus_rows - 1;
        keep_c.first = h.focus_col;
        keep_c.last = h.focus_col + h.focus_cols - 1;
    }
    const view::Span sr = view::fit(rows, LINES, keep_r, t.span_r.origin);
    const view::Span sc = view::fit(cols, COLS, keep_c, t.span_c.origin);
    const int vis_rows = std::max(0, std::min(rows - sr.origin, LINES));
    const int vis_cols = std::max(0, std::min(cols - sc.origin, COLS));
    // Marks: where the terminal cuts the screen, and the program's own cut
    // edges where the screen's edge is on the terminal.
    const bool top_shown = sr.origin == 0, bottom_shown = sr.origin + LINES >= rows;
    const bool left_shown = sc.origin == 0, right_shown = sc.origin + COLS >= cols;
    const Term::Marks m{
        .top = sr.lead || (h.cut_top && top_shown) ? 0 : -1,
        .bottom = sr.trail ? LINES - 1 : h.cut_bottom && bottom_shown ? vis_rows - 1 : -1,
        .left = sc.lead || (h.cut_left && left_shown) ? 0 : -1,
        .right = sc.trail ? COLS - 1 : h.cut_right && right_shown ? vis_cols - 1 : -1,
    };
    const bool moved =
        sr.origin != t.span_r.origin || sc.origin != t.span_c.origin || m != t.marks;
    bool all = t.redraw_all || moved || rows != t.shown_rows || cols != t.shown_cols ||
               mono != t.shown_mono;
    if (all && (moved || rows < t.shown_rows || cols < t.shown_cols)) werase(stdscr);
    t.span_r = sr;
    t.span_c = sc;
    t.marks = m;
    auto on_mark = [&](int tr, int tc) {
        return tr == m.top || tr == m.bottom || tc == m.left || tc == m.right;
    };
    bool changed = all;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            auto i = static_cast<std::size_t>(r * cols + c);
            std::uint16_t cell = cells[i];
            if (!all && t.shown[i] == cell) continue;
            t.shown[i] = cell;
            const int tr = r - sr.origin, tc = c - sc.origin;
            if (tr >= 0 && tr < vis_rows && tc >= 0 && tc < vis_cols && !on_mark(tr, tc)) {
                draw_cell(t, tr, tc, cell, mono);
                changed = true;
            }
        }
    if (all) {
        for (int tr = 0; tr < vis_rows; ++tr) {
            if (m.left >= 0) draw_cell(t, tr, m.left, view::mark_left, false);
            if (m.right >= 0) draw_cell(t, tr, m.right, view::mark_right, false);
        }
        for (int tc = 0; tc < vis_cols; ++tc) {
            if (m.top >= 0) draw_cell(t, m.top, tc, view::mark_up, false);
            if (m.bottom >= 0) draw_cell(t, m.bottom, tc, view::mark_down, false);
        }
    }
    t.shown_rows = rows;
    t.shown_cols = cols;
    t.shown_mono = mono;
    t.redraw_all = false;
    t.cursor_row = cursor_row;
    t.cursor_col = cursor_col;
    t.cursor_visible = cursor_visible;

    const int cur_r = cursor_row - sr.origin, cur_c = cursor_col - sc.origin;
    bool cursor_on = cursor_visible && cur_r >= 0 && cur_r < vis_rows && cur_c >= 0 &&
                     cur_c < vis_cols && !on_mark(cur_r, cur_c);
    int y, x;
    getyx(stdscr, y, x);
    if (cursor_on && (y != cur_r || x != cur_c)) {
        wmove(stdscr, cur_r, cur_c);
        changed = true;
    }
    // Hide the cursor before the update and show it after, so that it is
    // never seen travelling.
    if (!cursor_on) set_cursor_mode(t, 0);
    if (changed) {
        wnoutrefresh(stdscr);
        doupdate();
    }
    if (cursor_on) set_cursor_mode(t, 1);
}

void repaint(Term& t) {
    t.redraw_all = true;
    std::array<std::uint16_t, max_cells> copy = t.shown;
    paint(t, copy.data(), t.shown_rows, t.shown_cols, t.shown_mono, t.cursor_row, t.cursor_col,
          t.cursor_visible);
}

// Waits up to `ms` (-1: no limit) for input and appends what is there.
// Returns false on timeout; sets `gone` when the terminal has gone away.
bool fill(Term& t, int ms, bool& gone) {
    pollfd p{t.in_fd, POLLIN, 0};
    int n = ::poll(&p, 1, ms);
    if (n < 0 && errno != EINTR && errno != EAGAIN) gone = true;
    if (n <= 0) return false;  // timeout, or a signal
    char buf[256];
    ssize_t got = ::read(t.in_fd, buf, sizeof buf);
    if (got > 0) {
        t.input.append(buf, static_cast<std::size_t>(got));
        return true;
    }
    if (got == 0 || (errno != EINTR && errno != EAGAIN)) gone = true;
    return false;
}

// A screen for the terminal: the type TERM names, or, when TERM is not set
// or names a type the system does not know, the built-in description
// (xterm, which every terminal emulator today understands; plain ANSI when
// the system lacks even that).  No screen for TERM=dumb or a type without
// cursor addressing.
SCREEN* open_screen(FILE* out, FILE* in, Start& how) {
    const char* name = std::getenv("TERM");
    how = Start::unfit;
    if (name && std::string_view(name) == "dumb") return nullptr;
    if (name && *name) {
        TypeFit fit = type_fit(name, ::fileno(out));
        if (fit == TypeFit::no_screen) return nullptr;
        how = Start::terminal;
        if (fit == TypeFit::screen) return newterm(name, out, in);
    }
    how = Start::builtin;
    for (const char* builtin : {"xterm", "ansi"})
        if (type_fit(builtin, ::fileno(out)) == TypeFit::screen) return newterm(builtin, out, in);
    how = Start::unfit;
    return nullptr;
}

}  // namespace

Start start(int final_text_fd) {
    Term& t = T();
    if (t.screen) return Start::terminal;
    // Only the character type: ncurses needs it for the wide glyphs, while
    // the programs' own formatting (LC_NUMERIC and the rest) stays "C".
    std::setlocale(LC_CTYPE, "");
    // The screen shows code page 437 as Unicode; a locale that is not UTF-8
    // could not draw the box characters, so it gives way to C.UTF-8 where
    // the system has it (terminals today are UTF-8 whatever the locale says).
    if (std::string_view(nl_langinfo(CODESET)) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");

    // The terminal device itself, so that redirected standard streams do
    // not matter; else standard output and input when they are terminals.
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    int fd_in = -1;
    if (fd >= 0) {
        fd_in = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    } else {
        if (!::isatty(0) || !::isatty(1)) return Start::none;
        fd = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
        fd_in = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
    }
    if (fd < 0) {
        if (fd_in >= 0) ::close(fd_in);
        return Start::none;
    }
    termios modes{};
    if (fd_in < 0 || ::tcgetattr(fd, &modes) != 0) {
        if (fd_in >= 0) ::close(fd_in);
        ::close(fd);
        return Start::none;
    }
    t.out = ::fdopen(fd, "w");
    t.in = ::fdopen(fd_in, "r");
    save_handlers(t);
    Start how = Start::none;
    if (t.out && t.in) t.screen = open_screen(t.out, t.in, how);
    if (!t.screen) {
        if (t.out) std::fclose(t.out);
        else ::close(fd);
        if (t.in) std::fclose(t.in);
        else ::close(fd_in);
        t.out = t.in = nullptr;
        return how;
    }
    if (how == Start::builtin) {
        // Said before the screen is taken, so that it stays on the shell's
        // screen (standard error is normally the same terminal).
        const char* type = std::getenv("TERM");
        if (type && *type)
            std::fprintf(stderr, "%s: terminal type %s is not known here; the screen uses the built-in xterm description\n",
                         program_invocation_short_name, type);
        else
            std::fprintf(stderr, "%s: TERM is not set; the screen uses the built-in xterm description\n",
                         program_invocation_short_name);
        std::fflush(stderr);
    }
    t.out_fd = fd;
    t.in_fd = fd_in;
    t.final_fd = final_text_fd;
    t.shell_modes = modes;
    raw();
    noecho();
    nonl();
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);  // the keys are decoded from the raw bytes
    typeahead(-1);          // never leave a screen update half done for typed keys
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    t.palette = attr::Palette::none;
    if (has_colors() && start_color() == OK && COLORS >= 8) {
        bool sixteen = COLORS >= 16 && COLOR_PAIRS >= 128;
        t.palette = sixteen ? attr::Palette::sixteen : attr::Palette::eight;
        int fgs = sixteen ? 16 : 8;
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < fgs; ++fg) {
                int n = attr::pair_number(fg, bg, t.palette);
                if (n > 0 && n < COLOR_PAIRS)
                    init_pair(static_cast<short>(n), static_cast<short>(fg), static_cast<short>(bg));
            }
    }
    ::tcgetattr(fd, &t.prog_modes);
    prepare_glyphs(t);
    prepare_sequences(t);
    t.shown_rows = t.shown_cols = 0;
    t.span_r = t.span_c = view::Span{};
    t.marks = Term::Marks{};
    t.hint = Hint{};
    t.redraw_all = true;
    t.cursor_mode = -1;
    t.input.clear();
    t.input_gone = false;
    t.queued = -1;
    g_suspended = 0;
    werase(stdscr);
    wnoutrefresh(stdscr);
    doupdate();
    g_resized = 0;
    g_continued = 0;
    g_restored = 0;
    g_active = 1;
    install_handlers(t);
    return how;
}

bool input_gone() { return T().input_gone && T().input.empty() && T().queued < 0; }

int rows() { return T().screen ? LINES : 25; }
int cols() { return T().screen ? COLS : 80; }

void show(const std::uint16_t* cells, int nrows, int ncols, bool mono, int cursor_row,
          int cursor_col, bool cursor_visible, const Hint& hint) {
    Term& t = T();
    if (!t.screen || g_suspended || g_restored || !cells) return;
    t.hint = hint;
    handle_events(t);
    nrows = std::max(nrows, 0);
    ncols = std::max(ncols, 0);
    if (nrows * ncols > max_cells) nrows = ncols ? max_cells / ncols : 0;
    paint(t, cells, nrows, ncols, mono, cursor_row, cursor_col, cursor_visible);
}

int read_key(bool wait) {
    Term& t = T();
    if (t.queued >= 0) {
        int v = t.queued;
        t.queued = -1;
        return v;
    }
    if (!t.screen || g_restored) return -1;
    if (t.input_gone && t.input.empty()) return -1;  // hung up: nothing more to read
    for (;;) {
        if ((g_continued || g_resized) && !g_suspended) {
            // Redraw at once: the program is waiting for a key, not drawing.
            handle_events(t);
            repaint(t);
        }
        if (!t.input.empty()) {
            keys::Decoded d = keys::decode(t.input, false);
            if (d.used == 0) {
                // The start of a sequence: the rest follows at once or not at all.
                bool gone = false;
                if (fill(t, escape_wait_ms, gone)) continue;
                if (gone) t.input_gone = true;
                d = keys::decode(t.input, true);
            }
            t.input.erase(0, static_cast<std::size_t>(d.used));
            if (d.count == 0) continue;
            if (d.count == 1 && d.dos[0] == ctrl_z) {
                // Suspends, as in every full-screen program; never a key.
                stop_self();
                continue;
            }
            if (d.count == 2) t.queued = d.dos[1];
            return d.dos[0];
        }
        bool gone = false;
        if (!fill(t, wait ? -1 : 0, gone)) {
            if (gone) t.input_gone = true;
            if (gone || g_restored) return -1;
            if (!wait) return -1;
        }
    }
}

void bell() {
    if (T().screen && !g_suspended) beep();
}

void suspend() {
    Term& t = T();
    if (!t.screen || g_suspended) return;
    def_prog_mode();
    set_cursor_mode(t, 1);
    endwin();
    g_suspended = 1;
}

void resume() {
    Term& t = T();
    if (!t.screen || !g_suspended) return;
    g_suspended = 0;
    reset_prog_mode();
    // The size may have changed while the child ran.
    g_resized = 1;
    handle_events(t);
    clearok(curscr, TRUE);
    t.cursor_mode = -1;
    repaint(t);
}

void stop() {
    Term& t = T();
    if (t.raw_only) {
        g_active = 0;
        remove_handlers(t);
        ::tcflush(t.in_fd, TCIFLUSH);
        ::tcsetattr(t.in_fd, TCSADRAIN, &t.shell_modes);
        t.raw_only = false;
        t.out_fd = t.in_fd = t.final_fd = -1;
        return;
    }
    if (!t.screen) return;
    g_active = 0;
    remove_handlers(t);
    if (!g_restored && !g_suspended) {
        set_cursor_mode(t, 1);
        endwin();
    }
    // Keys typed but not read, and stray replies, stay out of the shell.
    ::tcflush(t.in_fd, TCIFLUSH);
    ::tcsetattr(t.out_fd, TCSADRAIN, &t.shell_modes);
    delscreen(t.screen);
    t.screen = nullptr;
    std::fclose(t.out);
    std::fclose(t.in);
    t.out = t.in = nullptr;
    t.out_fd = t.in_fd = t.final_fd = -1;
    t.input.clear();
    t.queued = -1;
    g_suspended = 0;
    t.shown_rows = t.shown_cols = 0;
}

void stop_self() {
    Term& t = T();
    if (!g_active || g_restored || g_suspended || !handles(t, SIGTSTP)) return;
    // The whole job stops, as it does for the terminal's own suspend key;
    // our handler gives the terminal back before the stop.
    ::kill(0, SIGTSTP);
    // Where nothing stopped (a job without a shell to come back to drops
    // the stop) the continue never came: take the terminal back all the same.
    ::tcsetattr(t.in_fd, TCSANOW, &t.prog_modes);
    if (!g_continued) write_all(t.out_fd, t.enter_seq.data(), t.enter_len);
    g_continued = t.screen ? 1 : 0;
}

bool raw_keys(int fd) {
    Term& t = T();
    if (t.screen || t.raw_only) return true;
    termios modes{};
    if (!::isatty(fd) || ::tcgetattr(fd, &modes) != 0) return false;
    t.shell_modes = modes;
    // The keys byte for byte: no echo, no lines, no signals from the keys,
    // Enter as CR; output is left as it is (text still ends its lines).
    modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSADRAIN, &modes) != 0) return false;
    ::tcgetattr(fd, &t.prog_modes);
    t.raw_only = true;
    t.out_fd = t.in_fd = fd;
    t.final_fd = -1;
    t.leave_len = t.enter_len = 0;
    t.shown_rows = t.shown_cols = 0;  // the signal path has no screen to write
    save_handlers(t);
    g_suspended = 0;
    g_continued = 0;
    g_restored = 0;
    g_active = 1;
    install_handlers(t);
    return true;
}

bool raw_keys_on() { return T().raw_only; }

}  // namespace pc::term

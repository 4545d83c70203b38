// Console output as the host sees it, code page 437 text, and the keyboard.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "pc/cp437.h"
#include "pc/testing/harness.h"

namespace {

using pc::testing::Harness;

void put(int row, int col, const char* s, std::uint8_t attr = 0x07) {
    std::uint16_t* v = pc::video_ram(pc::video_segment());
    for (; *s; ++s, ++col)
        v[row * 80 + col] = static_cast<std::uint16_t>(static_cast<std::uint8_t>(*s) | attr << 8);
}

TEST(Cp437, GlyphsOfControlCodesBoxesAndLetters) {
    const std::pair<std::uint8_t, char32_t> cases[] = {
        {0x00, U' '},  {0x01, U'☺'}, {0x0F, U'☼'}, {0x10, U'►'}, {0x1F, U'▼'},
        {0x41, U'A'},  {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x9E, U'₧'}, {0xB3, U'│'},
        {0xC9, U'╔'},  {0xDB, U'█'}, {0xE1, U'ß'}, {0xFB, U'√'}, {0xFF, U'\u00A0'},
    };
    for (auto [byte, glyph] : cases) EXPECT_EQ(pc::cp437_to_unicode(byte), glyph) << int(byte);
    EXPECT_EQ(pc::cp437_to_utf8("\xC9\xCD\xBB x\x01"), "╔═╗ x☺");
    EXPECT_EQ(pc::cp437_utf8(0xB0), "░");
}

TEST(ConsoleOutput, ScrolledRowsAndFinalScreenAreTrimmedUtf8) {
    Harness h;
    int code = h.run([] {
        pc::dos_write(1, "progress\n", 9);  // DOS output: bytes as written
        put(0, 0, "\xC9\xCD\xBB  ", 0x1F);
        put(1, 3, "second");
        std::uint16_t* v = pc::video_ram(0xB800);
        v[2 * 80 + 5] = 0x0700;  // a NUL cell shows as a blank
        v[2 * 80 + 6] = 0x0741;
        pc::Regs r;
        r.ax = 0x0601;  // the whole screen up one line
        r.dx = 0x184F;
        pc::int10(r);
        put(20, 0, "last");
        pc::dos_exit(3);
    });
    EXPECT_EQ(code, 3);
    const std::string screen = "   second\n      A" + std::string(19, '\n') + "last";
    EXPECT_EQ(h.screen(), screen);
    EXPECT_EQ(h.output(), "progress\n╔═╗\n" + screen + "\n");
}

TEST(ConsoleOutput, ClearingTheWholeScreenEmitsWhatItShowed) {
    Harness h;
    put(0, 0, "one");
    put(2, 0, "three");
    pc::Regs r;
    r.ax = 0x0600;
    r.bx = 0x0700;
    r.dx = 0x184F;
    pc::int10(r);
    EXPECT_EQ(h.output(), "one\n\nthree\n");
    pc::int10(r);  // a blank screen leaves nothing
    // Blanking part of the screen, or a window not at the top, shows nothing.
    put(0, 0, "kept");
    r.ax = 0x0600;
    r.cx = 0x0000;
    r.dx = 0x1827;
    pc::int10(r);
    r.ax = 0x0601;
    r.cx = 0x0100;
    r.dx = 0x184F;
    pc::int10(r);
    EXPECT_EQ(h.output(), "one\n\nthree\n");
    h.clear_output();
    put(3, 2, "end");
    pc::shutdown();
    pc::shutdown();
    EXPECT_EQ(h.output(), "\n\n\n  end\n");
}

TEST(Keyboard, QueueExtendedKeysAndPolling) {
    Harness h;
    h.keys("a\r");
    h.ext(pc::scan::f10);
    EXPECT_EQ(pc::keys_pending(), 4u);
    EXPECT_EQ(pc::dos_direct_input(), 'a');
    EXPECT_EQ(pc::dos_wait_input(), '\r');
    EXPECT_EQ(pc::dos_wait_input(), 0);
    EXPECT_EQ(pc::dos_direct_input(), 0x44);
    EXPECT_EQ(pc::dos_direct_input(), -1);
    EXPECT_EQ(pc::dos_direct_input(), -1);
    h.keys("z");
    EXPECT_EQ(pc::dos_direct_input(), 'z');
}

int handler_calls = 0;
void common_exit() {
    ++handler_calls;
    pc::dos_exit(9);
}
void returning_handler() { ++handler_calls; }
void waiting_handler() {
    ++handler_calls;
    pc::dos_wait_input();  // "press a key" at the exit: no key can come
    pc::dos_exit(9);
}

TEST(Keyboard, ExhaustedInputEndsTheProgramThroughItsHandler) {
    Harness h;
    handler_calls = 0;
    pc::on_input_exhausted(common_exit);
    h.keys("q");
    EXPECT_EQ(h.run([] {
        pc::dos_wait_input();
        pc::dos_wait_input();
    }), 9);
    EXPECT_EQ(handler_calls, 1);

    pc::on_input_exhausted(returning_handler);  // must not return: the layer ends it
    EXPECT_EQ(h.run([] { pc::dos_wait_input(); }), 0);
    EXPECT_EQ(handler_calls, 2);
    pc::on_input_exhausted(waiting_handler);  // ends, once, without recursing
    EXPECT_EQ(h.run([] { pc::dos_wait_input(); }), 0);
    EXPECT_EQ(h.run([] { pc::dos_wait_input(); }), 0);
    EXPECT_EQ(handler_calls, 4);

    pc::reset_keyboard();
    EXPECT_EQ(h.run([] { pc::dos_wait_input(); }), 0);
    // A program that only polls is ended too rather than spinning for good.
    EXPECT_EQ(h.run([] {
        for (;;) pc::dos_direct_input();
    }), 0);
    // One that polls between pieces of work (a long listing) is never cut
    // short, however many polls it makes.
    EXPECT_EQ(h.run([] {
        pc::Regs r;
        for (long i = 0; i < 1'500'000; ++i) {
            pc::dos_direct_input();
            r.ax = 0x0F00;
            pc::int10(r);
        }
    }), -1);
    // boot() inside the harness keeps the test's machine.
    pc::pokeb(0xB800, 0, 'K');
    pc::boot();
    EXPECT_EQ(pc::mode(), pc::Mode::harness);
    EXPECT_EQ(h.ch(0, 0), 'K');
}

// Headless mode in a child process: keys from standard input byte for
// byte, DOS output and screen rows on standard output in order.
TEST(ConsoleHeadless, StandardInputAndOutput) {
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::close(in[1]);
        ::close(out[0]);
        // Left non-blocking by the caller: a waiting read still waits.
        ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) | O_NONBLOCK);
        ::setenv("PC_HEADLESS", "1", 1);
        ::setenv("PC_ADAPTER", "mono", 1);
        pc::leave_harness();
        pc::boot();
        bool ok = pc::mode() == pc::Mode::headless && pc::video_segment() == 0xB000;
        std::string got;
        for (;;) {
            int c = pc::dos_wait_input();  // ends the program at the end of input
            got += static_cast<char>(c);
            if (got.size() == 3) {
                pc::dos_write(1, "keys:", 5);
                for (char k : got) pc::teletype(static_cast<std::uint8_t>(k == 0 ? '0' : k));
                pc::teletype('\r');
                pc::teletype('\n');
                for (int i = 0; i < 24; ++i) pc::teletype('\n');
                pc::dos_write(1, ok ? "ok\n" : "bad\n", ok ? 3 : 4);
                pc::teletype('!');
                while (pc::dos_direct_input() < 0) {
                }
            }
        }
    }
    ::close(in[0]);
    ::close(out[1]);
    ::usleep(50'000);  // the child is waiting for its first key by now
    auto old_pipe = std::signal(SIGPIPE, SIG_IGN);  // a child gone early fails the test, not the run
    ssize_t written = ::write(in[1], "x\0H-", 4);
    std::signal(SIGPIPE, old_pipe);
    ASSERT_EQ(written, 4);
    ::close(in[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(text, "keys:x0H\nok\n" + std::string(24, '\n') + "!\n");
}

// A program that asks for headless running on a terminal gets it without
// PC_HEADLESS turning up in its environment, where a program it starts
// through COMSPEC would inherit it.
TEST(ConsoleHeadless, AskedForOnATerminalLeavesTheEnvironmentAlone) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slave = ::ptsname(master);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0) ::_exit(3);
        ::dup2(fd, 0);
        ::dup2(fd, 1);
        ::unsetenv("PC_HEADLESS");
        pc::leave_harness();
        pc::boot({.headless = true});
        ::_exit(pc::mode() == pc::Mode::headless ? (std::getenv("PC_HEADLESS") ? 2 : 0) : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not headless, 2: PC_HEADLESS set, 3: no terminal";
}

// The console pieces the programs share: the waiting key read that gives
// an extended key as 128 plus its scan code, and the one-line scroll of the
// whole screen that leaves a blank last row in the attribute given.
TEST(ConsolePieces, ReadKeyAndScrollUp) {
    Harness h;
    h.keys(std::string("a\0\x48\x1b", 4));
    EXPECT_EQ(h.run([] {
        EXPECT_EQ(pc::dos_read_key(), 'a');
        EXPECT_EQ(pc::dos_read_key(), 128 + 0x48);
        EXPECT_EQ(pc::dos_read_key(), 27);
    }), -1);
    put(1, 0, "second", 0x1E);
    put(24, 79, "z", 0x07);
    pc::scroll_up(25, 80, pc::attr_reverse);
    EXPECT_EQ(h.row(0), "second");
    EXPECT_EQ(h.at(0, 0), 0x1E);
    EXPECT_EQ(h.ch(23, 79), 'z');
    EXPECT_EQ(h.row(24), "");
    EXPECT_EQ(h.at(24, 0), pc::attr_reverse);
}

}  // namespace

// Headless, with standard output a file: what the program said is held in
// a block, and it is out before the layer changes an existing file (writes
// over it, renames it, deletes it), so a SIGKILL right after the change
// loses nothing said before it; killed without such a change, the held
// line is lost (the block really holds it).
TEST(HeldOutput, IsOutBeforeAnExistingFileIsChanged) {
    struct Case {
        const char* what;
        int (*change)();
        bool out;
    };
    const Case cases[] = {
        {"no change", [] { return 0; }, false},
        {"a file written over", [] { return pc::dos_create("OLD.TXT") >= 0 ? 0 : -1; }, true},
        {"a file opened for writing", [] { return pc::dos_open("OLD.TXT", pc::write_only) >= 0 ? 0 : -1; }, true},
        {"a file renamed", [] { return pc::dos_rename("OLD.TXT", "NEW.TXT"); }, true},
        {"a file deleted", [] { return pc::dos_delete("OLD.TXT"); }, true},
    };
    for (const Case& c : cases) {
        char dir[] = "/tmp/held_output.XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        const std::string d = dir, out = d + "/out.txt";
        { std::FILE* f = std::fopen((d + "/OLD.TXT").c_str(), "wb"); ASSERT_NE(f, nullptr); std::fputs("old", f); std::fclose(f); }
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            int null = ::open("/dev/null", O_RDONLY);
            if (fd < 0 || null < 0 || ::chdir(dir) != 0) ::_exit(3);
            ::dup2(fd, 1);
            ::dup2(null, 0);
            ::setenv("PC_HEADLESS", "1", 1);
            ::unsetenv("PC_DRIVES");
            pc::leave_harness();
            pc::boot();
            pc::dos_write(1, "said\n", 5);
            if (c.change() != 0) ::_exit(4);
            ::kill(::getpid(), SIGKILL);
            ::_exit(5);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c.what << ": status " << status;
        std::string got;
        if (std::FILE* f = std::fopen(out.c_str(), "rb")) {
            char buf[64];
            got.assign(buf, std::fread(buf, 1, sizeof buf, f));
            std::fclose(f);
        }
        EXPECT_EQ(got, c.out ? "said\n" : "") << c.what;
        std::system(("rm -rf '" + d + "'").c_str());
    }
}

// A full or broken disk under install: every create, write and close that
// a script run makes fails in turn.  Whatever fails, the failure is shown,
// the configuration lines written before it stay on disk, a file closed
// before it is complete, and the script itself is never touched.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "installer/script.h"
#include "pc/dos.h"
#include "pc/testing/harness.h"
#include "tests/fault_lib.h"

namespace {

using pc::testing::Harness;

// Two configuration files written and closed (the first long enough to go
// out in more than one write), and a third still open at the script's end.
struct Script {
    std::string text, out[3];
    Script() {
        text = ">OUT1.CFG\n";
        for (int i = 0; i < 150; ++i) {
            std::string line = "LINE" + std::to_string(i) + "=" + std::string(36, 'a' + i % 26);
            text += line + "\n";
            out[0] += line + "\r\n";
        }
        text += "<\n>OUT2.CFG\nQV=C:\\QV\n\n<\n>OUT3.CFG\nLAST=1\n\"Done.\n";
        out[1] = "QV=C:\\QV\r\n\r\n";
        out[2] = "LAST=1\r\n";
    }
};

struct Outcome {
    int code;
    std::string shown;
};

Outcome run_install(Harness& h) {
    const char* argv[] = {"install", "A", nullptr};
    int code = h.run([&] { pc::dos_exit(install::start_install(2, argv, [] {})); });
    return {code, h.output() + "\n" + h.screen()};
}

bool ends_a_line(const std::string& s) { return s.empty() || (s.size() >= 2 && s.ends_with("\r\n")); }

TEST(InstallFaults, EveryCreateWriteAndCloseFailingInTurn) {
    const Script script;
    std::array<int, 4> reached{};
    {
        Harness h;
        h.write_file("INSTALL.CFG", script.text);
        Outcome clean = run_install(h);
        ASSERT_EQ(clean.code, 0);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(h.read_file("OUT" + std::to_string(i + 1) + ".CFG"), script.out[i]);
        reached = faults::reached();
        // Two of the files go out at their close, the first in two writes.
        ASSERT_EQ(reached[static_cast<int>(pc::Op::create)], 3);
        ASSERT_GE(reached[static_cast<int>(pc::Op::write)], 4);
        ASSERT_GE(reached[static_cast<int>(pc::Op::close)], 3);
    }
    faults::each_failing(reached, [&](pc::Op op, int n) {
        Harness h;
        h.write_file("INSTALL.CFG", script.text);
        pc::inject_fault(op, n);
        Outcome r = run_install(h);

        const bool create_failed = r.shown.find("Cannot create file OUT") != std::string::npos;
        const bool disc_error = r.shown.find("Disc write error") != std::string::npos;
        // The script's own handle closing badly harms nothing.
        const bool failed = create_failed || disc_error;
        if (create_failed) {
            EXPECT_NE(r.shown.find("Installation stopped at line"), std::string::npos);
            EXPECT_EQ(r.code, 0);
        }
        if (disc_error) {
            EXPECT_EQ(r.code, 1);
        }
        if (op == pc::Op::create || op == pc::Op::write) {
            EXPECT_TRUE(failed) << r.shown;
        }
        // The script ran to its end unless a line failed.
        const bool done = r.shown.find("Done.") != std::string::npos;
        if (!failed) {
            EXPECT_TRUE(done) << r.shown;
        }
        if (create_failed) {
            EXPECT_FALSE(done) << r.shown;
        }

        EXPECT_EQ(h.read_file("INSTALL.CFG"), script.text);
        // Every file holds whole lines from its start; a file the script
        // went past is complete.
        bool later_file_seen = false;
        for (int i = 2; i >= 0; --i) {
            const std::string name = "OUT" + std::to_string(i + 1) + ".CFG";
            if (!h.exists(name)) continue;
            const std::string got = h.read_file(name);
            EXPECT_TRUE(script.out[i].starts_with(got) && ends_a_line(got)) << name << ": " << got.size();
            if (later_file_seen) {
                EXPECT_EQ(got, script.out[i]) << name;
            }
            later_file_seen = true;
        }
        if (op == pc::Op::close) {
            // A close fails after its bytes went out: nothing is missing.
            for (int i = 0; i < 3; ++i) {
                const std::string name = "OUT" + std::to_string(i + 1) + ".CFG";
                if (h.exists(name)) {
                    EXPECT_EQ(h.read_file(name), script.out[i]) << name;
                }
            }
        }
    });
}

}  // namespace

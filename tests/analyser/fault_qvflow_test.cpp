// A full or broken disk under QVflow: in each kind of run that writes
// files (one listing file, reindented copies, the two minimal-function
// passes) every create, write, close and rename fails in turn.  The failure
// is reported, what reached the disk is the start of what a sound run
// writes, a run that reports nothing wrote everything, and no template or
// library is changed.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "analyser/driver.h"
#include "pc/dos.h"
#include "pc/testing/harness.h"
#include "tests/fault_lib.h"

namespace {

using pc::testing::Harness;

std::string template_text() {
    // Calls F1 and F7, so the passes have functions to look for. The 120 lines of text below give
    // the listing and the copy some bulk.
    std::string t = "<<qvcode>>\r\nx = F1(1) + F7(2)\r\n<<endqvcode>>\r\n";
    for (int i = 0; i < 120; ++i) t += "Template text " + std::to_string(i) + " {x}\r\n";
    return t;
}

std::string library_text() {
    std::string t = "<<qvcode>>\r\n";
    for (int i = 1; i <= 40; ++i) {
        t += "Function F" + std::to_string(i) + "\r\nParameters n\r\nFor i = 1 TO n\r\n";
        // Each function calls the next, and i % 40 + 1 closes the ring: F39 calls F40 and F40
        // calls F1. Starting from F1, pass 1 can reach all 40.
        t += "   If i > 2\r\n      y = F" + std::to_string(i % 40 + 1) + "(i)\r\n   Endif\r\nNext\r\nReturn\r\n";
    }
    return t + "<<endqvcode>>\r\n";
}

struct Kind {
    const char* name;
    std::vector<std::string> args;
    // The files a sound run must leave behind, none of them empty.
    std::vector<std::string> outputs;
};

// Serves twice: as what is written before a run and as what the inputs must still be after it.
const std::map<std::string, std::string> inputs = {{"A.TEM", template_text()}, {"B.TLB", library_text()}};

void put_inputs(Harness& h, const std::string& pass1_list) {
    for (const auto& [name, text] : inputs) h.write_file(name, text);
    // Pass 2 alone needs this list. The other kinds pass an empty string and start without the
    // file.
    if (!pass1_list.empty()) h.write_file("P1.LST", pass1_list);
}

int run(Harness& h, const std::vector<std::string>& args) {
    // QVflow keeps its options and file list in globals, which outlive a Harness. Without the
    // reset, one run's arguments would leak into the next.
    qv::reset_qvflow();
    return h.run([&] { qv::qvflow_main(args); });
}

TEST(QvflowFaults, EveryCreateWriteCloseAndRenameFailingInTurn) {
    // Pass 1 has to come before pass 2, since the list from its sound run becomes the input of
    // pass 2.
    const Kind kinds[] = {
        {"listing file", {"/OOUT.LST", "-C", "A.TEM", "B.TLB"}, {"OUT.LST"}},
        {"reindented copies", {"/E.NEW", "-C", "A.TEM", "B.TLB"}, {"A.NEW", "B.NEW"}},
        {"pass 1", {"/M1", "/OP1.LST", "A.TEM", "B.TLB"}, {"P1.LST"}},
        {"pass 2", {"/M2P1.LST", "/OMIN.TLB", "A.TEM", "B.TLB"}, {"MIN.TLB"}},
    };
    std::string pass1_list;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const bool second_pass = std::string(k.name) == "pass 2";
        std::map<std::string, std::string> sound;
        // How often the sound run got to each kind of operation, indexed by pc::Op.
        std::array<int, 4> reached{};
        {
            Harness h;
            put_inputs(h, second_pass ? pass1_list : "");
            ASSERT_EQ(run(h, k.args), 0) << h.output();
            for (const auto& o : k.outputs) {
                ASSERT_TRUE(h.exists(o)) << o << h.output() << h.screen();
                sound[o] = h.read_file(o);
                ASSERT_GT(sound[o].size(), 0u) << o;
            }
            reached = faults::reached();
            if (std::string(k.name) == "pass 1") pass1_list = sound["P1.LST"];
        }
        // Without this check a run that never wrote would leave the write faults untried and the
        // test would still pass.
        ASSERT_GT(reached[static_cast<int>(pc::Op::write)], 0);
        faults::each_failing(reached, [&](pc::Op op, int n) {
            Harness h;
            put_inputs(h, second_pass ? pass1_list : "");
            // Set after the inputs are in place, so the fault can strike only in the run being
            // tested.
            pc::inject_fault(op, n);
            const int status = run(h, k.args);
            const std::string shown = h.output() + "\n" + h.screen();
            const bool reported = shown.find("Cannot create") != std::string::npos ||
                                  shown.find("Disc write error") != std::string::npos;
            EXPECT_EQ(status, reported ? 1 : 0) << shown;
            // A failed create or write must always be reported. A failed close or rename may go
            // unmentioned, but then the checks below demand complete outputs.
            if (op == pc::Op::create || op == pc::Op::write) {
                EXPECT_TRUE(reported) << shown;
            }
            for (const auto& [name, text] : inputs) EXPECT_EQ(h.read_file(name), text) << name;
            if (second_pass) {
                EXPECT_EQ(h.read_file("P1.LST"), pass1_list);
            }
            for (const auto& o : k.outputs) {
                if (!h.exists(o)) {
                    EXPECT_TRUE(reported) << o << " is missing without a word";
                    continue;
                }
                const std::string got = h.read_file(o);
                // An empty or cut-off file passes as a beginning of the sound one. Bytes out of
                // place or from elsewhere do not.
                EXPECT_TRUE(sound[o].starts_with(got)) << o << " holds other bytes";
                if (!reported) {
                    EXPECT_EQ(got.size(), sound[o].size()) << o << " is short without a word";
                }
            }
        });
    }
}

}  // namespace

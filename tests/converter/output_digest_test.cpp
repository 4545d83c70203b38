// The built sdconv over a large generated folder of designs of every
// layout, some current and some damaged, in the folder and in a
// subdirectory whose host names are in lower case: every output byte (the
// files left behind, the progress lines, the exit status) of the runs goes
// into one digest, kept here.  On a difference the outputs are kept and
// named.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/design/design_fixtures.h"
#include "tests/output_digest.h"

namespace {

// The design of number i: the layouts by turns, now and then one already
// current or one cut short.
std::string design(unsigned i) {
    if (i % 37 == 5) return fixtures::Bytes().w(0x777C).raw("current " + std::to_string(i)).b;
    std::string d = fixtures::sample_design(int(i % 6) - 1, i);
    if (i % 41 == 7) d.resize(d.size() / 2);
    return d;
}

}  // namespace

TEST(SdconvDigest, LargeGeneratedRunsKeepEveryOutputByte) {
    digest::Scratch s("sdconv-digest");
    ASSERT_FALSE(s.dir.empty());
    char name[32];
    for (unsigned i = 0; i < 360; ++i) {
        std::snprintf(name, sizeof name, "D%04u.SD", i);
        digest::write(s.dir / name, design(i));
    }
    for (unsigned i = 0; i < 60; ++i) {
        std::snprintf(name, sizeof name, "Sub/d%04u.sd", i);
        digest::write(s.dir / name, design(1000 + i));
    }
    const std::string sd = "PC_HEADLESS=1 PC_DRIVES=\"C=" + s.dir.string() + "\" '" TEST_BIN_DIR "/sdconv' ";
    const char* runs[] = {
        "'*.SD' 'SUB\\*.SD' sub/D0001.SD NOPE.SD",  // everything, then one again
        "'C:\\SUB\\D00?1.SD' 'd01*.sd'",             // all of them current by now
    };
    digest::Fnv f;
    std::vector<std::string> outs;
    for (const char* r : runs) {
        digest::Run got = digest::run(s.dir, sd + r);
        f.bytes(r);
        digest::add(f, got);
        outs.push_back(got.out);
    }
    digest::tree(f, s.dir);
    // The digest of the outputs as the program writes them; a change that
    // means to alter an output states it here.
    // Names in the host files' own style; headless, the mark before each
    // file's name as the screen shows it (☼ in UTF-8, not byte 0Fh) and
    // the output ended by a line feed.
    const std::string expected = "52e585a7fb3cbdeb";
    if (f.hex() != expected) {
        s.keep = true;
        for (std::size_t i = 0; i < outs.size(); ++i)
            digest::write(s.dir / ("run" + std::to_string(i) + ".out"), outs[i]);
    }
    EXPECT_EQ(f.hex(), expected) << "outputs kept in " << s.dir;
}

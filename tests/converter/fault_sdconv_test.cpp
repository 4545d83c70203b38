// A full or broken disk under a batch of sdconv: four designs matched by
// one pattern (a design with a dictionary, a first-generation one without
// tables in use, one already current, one with an older backup beside it),
// and every create, write, close and rename of the batch failing in turn.
// Whatever fails, every design is under its own name or in its .OSD with
// its bytes unchanged, a new design or dictionary is never left half
// written, and a batch that reports nothing converted everything.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "converter/convert.h"
#include "converter/screen/screen.h"
#include "design/current_format.h"
#include "design/legacy_formats.h"
#include "design/report.h"
#include "pc/dos.h"
#include "pc/testing/harness.h"
#include "sdconv_run.h"
#include "tests/design/design_fixtures.h"
#include "tests/fault_lib.h"

namespace {

using pc::testing::Harness;

struct Design {
    std::string name;     // base name
    std::string legacy;   // the bytes the user had
    std::string sd, dic;  // what a sound conversion makes of them ("" when left alone / none)
};

// The current design and .DIC a sound conversion writes for `legacy`.
void convert_in_memory(Design& d) {
    design::Workspace ws;
    design::set_report_mode({.unattended = true, .console = false});
    design::Stream in;
    design::Stream::from_bytes(in, d.legacy);
    const std::string path = d.name + ".SD";
    if (design::load_design(ws, in, path.c_str())) {
        design::Stream sd, dic;
        sd.to_memory();
        dic.to_memory();
        design::save_design(ws, sd);
        if (design::dict_in_use(ws)) design::write_dict(*ws.dict, dic);
        d.sd = sd.bytes();
        d.dic = dic.bytes();
    }
    design::empty_workspace(ws);
    design::reset_report();
}

SdconvRun run_batch(Harness& h, const std::vector<Design>& designs) {
    for (const Design& d : designs) h.write_file(d.name + ".SD", d.legacy);
    h.write_file("D.OSD", "an older backup");
    return run_sdconv(h, {"*.SD"});
}

TEST(SdconvFaults, EveryOperationOfABatchFailingInTurn) {
    std::vector<Design> designs = {
        {"A", fixtures::sample_design(4, 1), "", ""},
        {"B", fixtures::sample_design(-1, 2), "", ""},
        {"C", "", "", ""},
        {"D", fixtures::sample_design(2, 3), "", ""},
    };
    {
        Harness h;  // the machine the loader's memory comes from
        for (Design& d : designs) {
            if (d.name != "C") convert_in_memory(d);
        }
    }
    ASSERT_FALSE(designs[0].sd.empty() || designs[0].dic.empty());
    designs[2].legacy = designs[0].sd;  // already in the current layout: left alone

    std::array<int, 4> reached{};
    {
        Harness h;
        SdconvRun r = run_batch(h, designs);
        ASSERT_EQ(r.status, 4) << r.out;
        for (const Design& d : designs) {
            if (d.sd.empty() || d.name == "C") continue;
            ASSERT_EQ(h.read_file(d.name + ".SD"), d.sd) << d.name;
            ASSERT_EQ(h.read_file(d.name + ".OSD"), d.legacy) << d.name;
        }
        reached = faults::reached();
    }
    ASSERT_GE(reached[static_cast<int>(pc::Op::rename)], 3);

    faults::each_failing(reached, [&](pc::Op op, int n) {
        Harness h;
        pc::inject_fault(op, n);
        SdconvRun r = run_batch(h, designs);
        const bool reported = r.out.find('!') != std::string::npos;
        if (op != pc::Op::close) {
            EXPECT_TRUE(reported) << r.out;
        }
        bool all_converted = true;
        for (const Design& d : designs) {
            SCOPED_TRACE(d.name);
            const bool converts = d.name != "C";
            const std::string sd = d.name + ".SD", osd = d.name + ".OSD", dic = d.name + ".DIC";
            const std::string now = h.exists(sd) ? h.read_file(sd) : "<none>";
            const std::string backup = h.exists(osd) ? h.read_file(osd) : "<none>";
            // The user's design is under its own name or in its backup.
            EXPECT_TRUE(now == d.legacy || backup == d.legacy) << r.out;
            // Under its own name: the old bytes or a whole new design.
            EXPECT_TRUE(now == "<none>" || now == d.legacy || (converts && now == d.sd)) << r.out;
            if (converts && now == d.sd) {
                EXPECT_EQ(backup, d.legacy);
            }
            if (h.exists(dic)) {
                EXPECT_EQ(h.read_file(dic), d.dic) << r.out;
            }
            if (converts && (now != d.sd || (!d.dic.empty() && !h.exists(dic)))) all_converted = false;
        }
        if (!reported) {
            EXPECT_TRUE(all_converted) << r.out;
            EXPECT_EQ(r.status, 4) << r.out;
        }
    });
}

}  // namespace

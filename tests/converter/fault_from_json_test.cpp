// A full or broken disk under sdconv --from-json: one JSON file of two
// designs, A over a design and dictionary already there and B new, and
// every create, write, close and rename of the run failing in turn.
// Whatever fails, A's old design is under its own name or in A.OSD, its
// old dictionary under its own name or aside until A is written whole, a
// new design or dictionary
// is never left half written, and a run that reports nothing wrote both.
#include <gtest/gtest.h>

#include <string>

#include "converter/convert.h"
#include "converter/screen/screen.h"
#include "design/current_format.h"
#include "design/current_reader.h"
#include "design/dictionary_reader.h"
#include "design/json_design.h"
#include "design/legacy_formats.h"
#include "design/report.h"
#include "pc/dos.h"
#include "pc/testing/harness.h"
#include "sdconv_run.h"
#include "tests/design/design_fixtures.h"
#include "tests/fault_lib.h"

namespace {

using pc::testing::Harness;

struct Current {
    std::string sd, dic;
    design::Json json;
};

// A legacy sample converted, and its JSON under the name given.
Current current(int layout, unsigned seed, const std::string& file) {
    Current c;
    design::Workspace ws;
    design::set_report_mode({.unattended = true, .console = false});
    design::Stream in;
    design::Stream::from_bytes(in, fixtures::sample_design(layout, seed));
    EXPECT_EQ(design::load_design(ws, in, "C:\\X.SD"), 1);
    design::Stream sd, dic;
    sd.to_memory();
    dic.to_memory();
    design::save_design(ws, sd);
    design::write_dict(*ws.dict, dic);
    c.sd = sd.bytes();
    c.dic = dic.bytes();
    design::reset_workspace(ws);
    design::Stream back, dback;
    design::Stream::from_bytes(back, c.sd);
    design::Stream::from_bytes(dback, c.dic);
    EXPECT_EQ(design::read_current(ws, back), 1);
    design::dict d;
    EXPECT_EQ(design::read_dict(d, dback), 1);
    c.json = design::design_to_json(ws, &d, file);
    design::reset_workspace(ws);
    design::reset_report();
    return c;
}

SdconvRun run_from_json(Harness& h) { return run_sdconv(h, {"--from-json", "D.JSN"}); }

TEST(FromJsonFaults, EveryOperationFailingInTurn) {
    Current old_a, new_a, new_b;
    {
        Harness h;
        old_a = current(4, 1, "A.SD");
        new_a = current(2, 3, "A.SD");
        new_b = current(-1, 4, "B.SD");
    }
    const std::string json = design::Json::array({new_a.json, new_b.json}).dump();
    auto setup = [&](Harness& h) {
        h.write_file("D.JSN", json);
        h.write_file("A.SD", old_a.sd);
        h.write_file("A.DIC", old_a.dic);
    };
    std::array<int, 4> reached{};
    {
        Harness h;
        setup(h);
        SdconvRun r = run_from_json(h);
        ASSERT_EQ(r.status, 0) << r.out;
        ASSERT_EQ(h.read_file("A.SD"), new_a.sd);
        ASSERT_EQ(h.read_file("A.DIC"), new_a.dic);
        ASSERT_EQ(h.read_file("A.OSD"), old_a.sd);
        ASSERT_EQ(h.read_file("B.SD"), new_b.sd);
        ASSERT_EQ(h.read_file("B.DIC"), new_b.dic);
        ASSERT_FALSE(h.exists("A.DI$"));
        reached = faults::reached();
    }
    faults::each_failing(reached, [&](pc::Op op, int n) {
        Harness h;
        setup(h);
        pc::inject_fault(op, n);
        SdconvRun r = run_from_json(h);
        auto file = [&](const char* name) { return h.exists(name) ? h.read_file(name) : std::string("<none>"); };
        const std::string a = file("A.SD"), osd = file("A.OSD"), adic = file("A.DIC"), aside = file("A.DI$");
        // The old design is somewhere, whole; so is the old dictionary
        // until A was written whole (its backup keeps the design only).
        EXPECT_TRUE(a == old_a.sd || osd == old_a.sd) << r.out;
        const bool a_done = a == new_a.sd && adic == new_a.dic && osd == old_a.sd;
        EXPECT_TRUE(a_done || adic == old_a.dic || aside == old_a.dic) << r.out;
        // What stands under the names is old or whole and new.
        EXPECT_TRUE(a == old_a.sd || a == new_a.sd || a == "<none>") << r.out;
        EXPECT_TRUE(adic == old_a.dic || adic == new_a.dic || adic == "<none>") << r.out;
        EXPECT_TRUE(file("B.SD") == new_b.sd || file("B.SD") == "<none>") << r.out;
        EXPECT_TRUE(file("B.DIC") == new_b.dic || file("B.DIC") == "<none>") << r.out;
        const bool reported = r.out.find('!') != std::string::npos;
        const bool all = a == new_a.sd && adic == new_a.dic && file("B.SD") == new_b.sd && file("B.DIC") == new_b.dic;
        if (!reported) {
            EXPECT_TRUE(all) << r.out;
            EXPECT_EQ(r.status, 0) << r.out;
        } else {
            EXPECT_NE(r.status, 0) << r.out;  // a failure is never reported as success
        }
    });
}

}  // namespace

// Fuzzes the design loader: any bytes as a design file go through
// `load_design`; a design it takes is written in the current layout
// (`save_design`) and its dictionary as a .DIC file (`write_dict`), the
// current file is read back with `read_current` and written again, and the
// two current files must be the same bytes: what the converter writes is a
// design the current layout can hold.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "design/current_format.h"
#include "design/current_reader.h"
#include "design/dictionary.h"
#include "design/legacy_formats.h"
#include "design/report.h"
#include "fuzz/common.h"

namespace {

void check(bool ok, const char* what, const std::string& detail = {}) {
    if (ok) return;
    std::fprintf(stderr, "design_fuzz: %s %s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::fresh_machine();
    design::reset_report();
    design::set_report_mode({.unattended = true});
    pc::testing::Harness& h = fuzz::harness();
    design::Workspace ws;
    h.run([&] {
        design::Stream in;
        design::Stream::from_bytes(in, std::string(reinterpret_cast<const char*>(data), size));
        std::string why;
        if (!design::load_design(ws, in, "C:\\WORK\\FUZZ.SD", &why)) return;
        design::Stream out;
        out.to_memory();
        design::save_design(ws, out);
        if (ws.dict) {
            design::Stream dic;
            dic.to_memory();
            design::write_dict(*ws.dict, dic);
        }
        // The design read back needs the memory the loaded one holds.
        design::empty_workspace(ws);
        design::Workspace back;
        design::Stream again;
        design::Stream::from_bytes(again, out.bytes());
        std::string refusal;
        const int ok = design::read_current(back, again, &refusal);
        check(ok == 1, "the current reader refuses what the writer wrote:", refusal);
        design::Stream out2;
        out2.to_memory();
        design::save_design(back, out2);
        check(out2.bytes() == out.bytes(), "writing the design read back gives other bytes");
        design::empty_workspace(back);
    });
    design::empty_workspace(ws);
    design::reset_report();
    return 0;
}

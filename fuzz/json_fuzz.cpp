// Fuzzes the way back from JSON: any bytes as the JSON of designs go
// through `parse_json` and `design_from_json`; every design it takes is
// written in the current layout (`save_design`) with its dictionary
// (`write_dict`), read back with the current-layout and dictionary readers,
// and must give the same JSON as the design that was taken, and that JSON
// the same bytes again.  Nothing may crash, leak or end the program.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "design/current_format.h"
#include "design/current_reader.h"
#include "design/dictionary.h"
#include "design/dictionary_reader.h"
#include "design/json_design.h"
#include "design/report.h"
#include "fuzz/common.h"

namespace {

void check(bool ok, const char* what, const std::string& detail = {}) {
    if (ok) return;
    std::fprintf(stderr, "json_fuzz: %s %s\n", what, detail.c_str());
    std::abort();
}

struct Written {
    std::string sd, dic;
};

Written write(const design::Workspace& ws, bool with_dic) {
    Written w;
    design::Stream sd, dic;
    sd.to_memory();
    design::save_design(ws, sd);
    w.sd = sd.bytes();
    if (with_dic) {
        dic.to_memory();
        design::write_dict(*ws.dict, dic);
        w.dic = dic.bytes();
    }
    return w;
}

void one_design(const design::Json& j) {
    design::JsonDesign info;
    Written w;
    design::Json taken;
    {
        design::Workspace a;
        if (!design::design_from_json(j, a, info, nullptr)) return;
        taken = design::design_to_json(a, info.dic_tables ? a.dict.get() : nullptr, info.file);
        w = write(a, info.dic_tables);
    }  // its memory goes back to the PC before the design is read again
    design::Json back;
    {
        design::Workspace b;
        design::Stream in;
        design::Stream::from_bytes(in, w.sd);
        std::string why;
        check(design::read_current(b, in, &why) == 1, "the current reader refuses what was written from JSON:", why);
        design::dict d;
        if (info.dic_tables) {
            design::Stream din;
            design::Stream::from_bytes(din, w.dic);
            check(design::read_dict(d, din, &why) == 1, "the dictionary reader refuses what was written:", why);
        }
        back = design::design_to_json(b, info.dic_tables ? &d : nullptr, info.file);
    }
    check(back == taken, "the design read back gives other JSON:", back.dump() + "\n---\n" + taken.dump());
    design::Workspace c;
    design::JsonDesign again;
    std::string why;
    check(design::design_from_json(back, c, again, &why) == 1, "the JSON read back is refused:", why);
    const Written w2 = write(c, again.dic_tables);
    check(w2.sd == w.sd && w2.dic == w.dic, "the JSON read back writes other bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::fresh_machine();
    design::reset_report();
    design::set_report_mode({.unattended = true, .console = false});
    pc::testing::Harness& h = fuzz::harness();
    h.run([&] {
        design::Json j;
        if (!design::parse_json(std::string(reinterpret_cast<const char*>(data), size), j, nullptr)) return;
        if (j.is_array()) {
            for (std::size_t i = 0; i < j.size() && i < 4; ++i) one_design(j[i]);
        } else {
            one_design(j);
        }
    });
    design::reset_report();
    return 0;
}

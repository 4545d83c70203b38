// sdconv run in-process on a test harness's machine, as a whole program
// run: from a fresh converter and screen library, which it leaves fresh.
#pragma once

#include <string>
#include <vector>

#include "converter/convert.h"
#include "converter/screen/screen.h"
#include "design/report.h"
#include "pc/testing/harness.h"

struct SdconvRun {
    int status;       // sdconv's exit status, or 1000 + code when the run was ended early
    std::string out;  // what the console wrote
};

// sdconv with the arguments after the program's name.
inline SdconvRun run_sdconv(pc::testing::Harness& h, std::vector<std::string> args) {
    sdconv::reset_converter();
    reset_screen();
    args.insert(args.begin(), "SDCONV");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = -1;
    const int ex = h.run([&] { rc = sdconv::sdconv_main(static_cast<int>(args.size()), argv.data()); });
    SdconvRun r{ex >= 0 ? 1000 + ex : rc, h.output()};
    sdconv::reset_converter();
    design::reset_report();
    reset_screen();
    return r;
}

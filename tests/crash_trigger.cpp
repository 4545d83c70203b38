// Linked into the test builds of the programs only (tests/crash/): arms
// the console's crash trigger from the environment before main runs.
#include <cstdlib>

#include "pc/console.h"

namespace {

const bool armed = [] {
    if (const char* text = std::getenv("PC_TEST_CRASH"); text && *text) {
        const char* sig = std::getenv("PC_TEST_CRASH_SIGNAL");
        pc::arm_test_crash(text, sig && *sig ? std::atoi(sig) : 0);
    }
    return true;
}();

}  // namespace

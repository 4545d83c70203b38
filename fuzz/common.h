// What every fuzz target shares: one test harness for the whole run (a
// scratch directory as every drive, console output captured) and putting
// the machine and the scratch directory back between inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/testing/harness.h"

namespace fuzz {

// The run's harness, made at first use.
pc::testing::Harness& harness();

// Before each input: power-on machine, no keys, no faults, every drive at
// the scratch root, no captured output, and an empty scratch directory.
void fresh_input();
// The same without emptying the scratch directory.
void fresh_machine();

// Splits `in` at the first occurrence of `marker`: what comes before goes
// to `head`, what comes after to `tail`.  False (head = in) without it.
bool split_at(std::string_view in, std::string_view marker, std::string_view& head,
              std::string_view& tail);

// An input may end with "\n#SCREEN#\n" and three bytes: the screen's
// rows (1 to 60), columns (1 to 132) and adapter (EGA, CGA or mono) for
// this input.  Cuts that part off `in` and powers the machine on with it;
// without it the machine stays as it is (80 x 25, EGA).
void screen_from(std::string_view& in);

}  // namespace fuzz

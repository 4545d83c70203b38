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

}  // namespace fuzz

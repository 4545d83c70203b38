// The loop of the tests that put a fault on every file operation of a run
// in turn: a sound run first counts the operations it reaches, then each of
// them fails, one case at a time.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "pc/dos.h"

namespace faults {

// The operations a fault can be put on, in the order of pc::Op.
inline constexpr std::array<pc::Op, 4> ops = {pc::Op::create, pc::Op::write, pc::Op::close, pc::Op::rename};

// Each operation's calls since the machine was last reset (what the sound
// run reached), indexed by the operation.
inline std::array<int, 4> reached() {
    std::array<int, 4> r{};
    for (pc::Op op : ops) r[static_cast<std::size_t>(op)] = pc::op_count(op);
    return r;
}

// fail_case(op, n) for every operation and every n up to the times the
// sound run reached it, traced as "write #3"; the case makes its machine
// and puts the fault on with pc::inject_fault(op, n).
inline void each_failing(const std::array<int, 4>& reached, const std::function<void(pc::Op op, int n)>& fail_case) {
    static const char* const names[] = {"create", "write", "close", "rename"};
    for (pc::Op op : ops)
        for (int n = 1; n <= reached[static_cast<std::size_t>(op)]; ++n) {
            SCOPED_TRACE(std::string(names[static_cast<std::size_t>(op)]) + " #" + std::to_string(n));
            fail_case(op, n);
        }
}

}  // namespace faults

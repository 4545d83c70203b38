// The generated library of the QVflow benchmarks: functions with loops,
// branches, a case selection, calls of other functions (each calls a
// distant one and the next) and of built-ins, declared and undeclared
// variables.
#pragma once

#include <fstream>
#include <string>

#include "bench/bench_run.h"

namespace bench {

inline constexpr long lines_per_function = 22;

// Writes a library of that many functions.
inline void write_library(const fs::path& file, long functions) {
    std::ofstream out(file, std::ios::binary);
    std::string s = "<<Title Generated library>>\r\n<<qvcode>>\r\n";
    for (long i = 0; i < functions; ++i) {
        const std::string n = std::to_string(i);
        const std::string callee = std::to_string((i * 7 + 1) % functions);
        const std::string next = std::to_string((i + 1) % functions);
        s += "Function F" + n + "\r\nParameters p1, p2\r\nPrivate a" + n + ", b\r\n";
        s += "For j = 1 TO p1\r\n   If a" + n + " > j\r\n";
        s += "      b = F" + callee + "(j) + SUBSTR(p2, 1, 3)\r\n      Loop\r\n   Else\r\n";
        s += "      Do F" + next + "\r\n   Endif\r\n   total = total + j\r\nNext\r\n";
        s += "While b > 0\r\n   b = b - 1\r\nEnddo\r\nDo Case\r\nCase b = 1\r\n";
        s += "   c = LEN(p2)\r\nOtherwise\r\n   c = 0\r\nEndcase\r\nReturn c\r\n";
        if (s.size() > (1 << 20)) {
            out << s;
            s.clear();
        }
    }
    s += "<<endqvcode>>\r\n";
    out << s;
}

}  // namespace bench

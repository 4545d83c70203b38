// Runs QVflow's parts in-process on the test harness: a scratch directory
// as every drive, scripted keys, captured screen output.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "analyser/driver.h"
#include "pc/testing/harness.h"

namespace qvtest {

// CR LF line ends for expected file contents written with "\n".
inline std::string crlf(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == '\n') r += '\r';
        r += c;
    }
    return r;
}

// Lines joined with CR LF, the last one ended too (so the file has one
// more, empty, line).
inline std::string lines(std::initializer_list<const char*> ls) {
    std::string s;
    for (const char* l : ls) {
        s += l;
        s += "\r\n";
    }
    return s;
}

struct QvFixture : ::testing::Test {
    pc::testing::Harness h;

    int qv(std::vector<std::string> args) {
        return h.run([&] { qv::qvflow_main(args); });
    }
    // Runs with the listing into OUT.LST, the screen listing off; returns
    // the file's bytes.
    std::string listing(std::vector<std::string> args) {
        args.push_back("/OOUT.LST");
        args.push_back("-C");
        EXPECT_EQ(qv(args), 0);
        return h.exists("OUT.LST") ? h.read_file("OUT.LST") : std::string("<no file>");
    }
    // The screen's rows come out with their trailing blanks trimmed.
    bool shown(std::string text) const {
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return h.output().find(text) != std::string::npos;
    }
};

}  // namespace qvtest

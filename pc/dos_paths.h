// Path resolution: a DOS path (drive, "\\" or "/" separators, "." and "..")
// to the host path it names, existing components found without regard to
// case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc::detail {

struct Resolved {
    bool ok = false;
    int drive = 0;
    std::vector<std::string> parts;  // below the drive's root, host names
    bool last_exists = false;
    std::string host;
    std::string given;                // the last component as the path gave it
    // With check_twins: the host names the last component matches when
    // they are two or more (names that differ only in case), sorted.
    std::vector<std::string> twins;
};

// Resolves a DOS path.  The last component is taken as given when it does
// not exist; a missing directory on the way is error 3, a bad drive error
// 15, a wildcard or a name of dots alone error 3.  check_twins also fills
// `twins` (it reads the directory index of the last component's directory).
Resolved resolve(std::string_view path, bool check_twins = false);

// The error-5 refusal of a call that would create, write, rename or delete
// through a name that matches two or more host entries: true (and the DOS
// error set) when r names such twins.
bool refuse_twins(const Resolved& r);

}  // namespace pc::detail

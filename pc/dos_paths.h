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
};

// Resolves a DOS path.  The last component is taken as given when it does
// not exist; a missing directory on the way is error 3, a bad drive error
// 15, a wildcard or a name of dots alone error 3.
Resolved resolve(std::string_view path);

}  // namespace pc::detail

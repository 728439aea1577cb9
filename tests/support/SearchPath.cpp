// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchPath.h"

#include <cstdlib>

#include <unistd.h>

namespace vantrel::test {

// Tries the search directories from left to right and returns the first joined path that access()
// reports as executable.
std::optional<std::string> FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        // With "/usr/bin:/bin", start goes 0, 9, then 14, past the size of 13, which ends the
        // loop.
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace vantrel::test

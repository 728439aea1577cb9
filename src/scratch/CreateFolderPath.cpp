// SPDX-License-Identifier: GPL-3.0-or-later
#include "scratch/CreateFolderPath.h"

#include <climits>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace vantrel {

namespace {

// Stands for "nothing to create here": a path without a separator (a relative
// path's first folder, or the empty string before an absolute path's first '/')
// and the bare roots "/" and "//".
bool IsWhereCreationStops(std::string_view prefix)
{
    return prefix.find('/') == std::string_view::npos || prefix == "/" || prefix == "//";
}

// Creates `path` as a directory unless a directory (or a link to one) already
// stands there. True when this call created it.
bool CreateOneDirectory(const char* path, std::size_t length)
{
    // Longer paths fail with ENAMETOOLONG anyway; skipping them keeps a path of
    // millions of separators from costing millions of kernel copies of it.
    if (length >= PATH_MAX)
        return false;
    struct stat st {};
    if (::stat(path, &st) == 0 && S_ISDIR(st.st_mode))
        return false;
    return ::mkdir(path, 0777) == 0;
}

} // namespace

bool CreateFolderPath(const std::string& path)
{
    if (IsWhereCreationStops(path))
        return false;

    // The directories to create are the whole path and every prefix that ends
    // just before a '/', down to the first prefix where creation stops. They are
    // collected innermost first and created outermost first, in a loop, so that
    // no depth of path can exhaust the stack.
    std::vector<std::size_t> ends{path.size()};
    for (std::size_t end = path.size();;) {
        const std::size_t slash = std::string_view(path).substr(0, end).rfind('/');
        end = slash;
        if (IsWhereCreationStops(std::string_view(path).substr(0, end)))
            break;
        ends.push_back(end);
    }

    // One buffer, cut with a NUL at each prefix's end in turn.
    std::string buffer = path;
    bool createdWhole = false;
    for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
        const std::size_t end = *it;
        const char saved = buffer[end];
        buffer[end] = '\0';
        const bool created = CreateOneDirectory(buffer.c_str(), end);
        buffer[end] = saved;
        if (end == path.size())
            createdWhole = created;
    }
    return createdWhole;
}

} // namespace vantrel

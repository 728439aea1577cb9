// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/StoredName.h"

#include "encodings/MultiByte.h"

namespace vantrel {

// Both parts are views into the bytes of `stored` and last no longer than those.
StoredNameParts SplitStoredName(std::string_view stored, const CodePage& codePage)
{
    const std::optional<std::size_t> lastBackslash = FindLastChar(stored, '\\', codePage);
    if (!lastBackslash)
        return {stored, std::string_view{}};
    if (*lastBackslash == 0)
        return {stored, std::nullopt};
    // In docs\a.txt the backslash is at 4, so the folder takes 5 bytes.
    return {stored.substr(*lastBackslash + 1), stored.substr(0, *lastBackslash + 1)};
}

} // namespace vantrel

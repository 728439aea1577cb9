// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

/// An entry's stored name as an unpack meets it, in the two parts the catalog
/// keeps: the folder path and the part after it. Views, not copies: they must
/// stay valid while the unpack runs, which remembers the entries it wrote.
struct StoredEntry {
    std::string_view folderPath; ///< up to and including the last backslash; "" for none
    std::string_view fileName;   ///< after it, as stored (\readme.txt for a record without a folder)
    std::size_t nameFrom = 0;    ///< where the name on disk begins in fileName (1 drops that backslash)
    /// Where the part of the folder path below the target begins: the folders
    /// above a chosen folder stay out (art\maps\ of art\maps\town\x.txt, so that
    /// it lands at town/x.txt).
    std::size_t folderFrom = 0;
    /// Its index in the archive's directory, as the listing numbers it; -1 where
    /// the command does not know it.
    std::int64_t number = -1;

    /// The name the file gets on disk.
    std::string_view Name() const { return fileName.substr(nameFrom); }
    /// The whole stored name.
    std::string Stored() const { return std::string(folderPath).append(fileName); }
    /// The same stored name, split as the catalog splits it.
    bool SameStoredName(const StoredEntry& other) const
    {
        return folderPath == other.folderPath && fileName == other.fileName;
    }
};

} // namespace vantrel

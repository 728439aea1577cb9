// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The big archives of the load tests, written straight to disk entry by entry,
// since a table of a million StoredFiles would cost more than the archive.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

#include "ExpectedTree.h"

namespace vantrel::test {

struct BigArchive {
    const char* label;     // what a failing test prints of it
    const char* testName;  // its part of a parameterised test's name
    std::int32_t count;
    std::string (*name)(std::int32_t);    // stored name of entry k
    std::string (*content)(std::int32_t); // bytes of entry k
    std::size_t folders;       // distinct folder paths, the top level included
    std::size_t skeletonDirs;  // directories below the scratch root
    const char* folderToUnpack;
    Tree (*expected)(); // what unpacking that folder writes
};

inline void PrintTo(const BigArchive& big, std::ostream* os) { *os << big.label; }

/// 100,000 folders of one file each, and 1,000,000 entries in 1,000 folders.
extern const BigArchive kBigArchives[2];
inline const BigArchive& kHundredThousandFolders = kBigArchives[0];
inline const BigArchive& kMillionEntries = kBigArchives[1];

/// Writes the archive of `big` to `path` without keeping its entries in memory;
/// a file that cannot be written throws FileError.
void WriteBigArchive(const std::filesystem::path& path, const BigArchive& big);

} // namespace vantrel::test

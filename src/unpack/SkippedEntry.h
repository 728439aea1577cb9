// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace vantrel {

/// Why an unpack left an entry out and went on with the next.
enum class SkipReason {
    LeavesTarget,    ///< its folder path or name has a ".." piece
    IsTheArchive,    ///< the archive being read stands at its destination
    SameDestination, ///< another stored name was written to its destination in the same unpack
    LinkOnTheWay,    ///< a symbolic link stands where a folder of its destination is
    NoFileName,      ///< its stored name ends with a backslash, yet it holds bytes
};

/// An entry that an unpack left out, as its messages tell it.
struct SkippedEntry {
    SkipReason reason = SkipReason::LeavesTarget;
    std::string entry;       ///< the stored name, as messages show it
    std::string destination; ///< where it would have gone; LinkOnTheWay: the link; empty for LeavesTarget, NoFileName
    std::string other;       ///< SameDestination: the stored name written there, as shown
    std::int64_t number = -1; ///< NoFileName: its index in the directory, as the listing numbers it; -1 unknown
    std::int64_t size = 0;    ///< NoFileName: the bytes it holds
};

/// The entry in quotes and why it was left out, for one line of a message:
///   "a\..\x.txt": its path leads outside the target directory
///   "d\b.txt": its destination "out/d/b.txt" is the archive being read
///   "d/b.txt": "d\b.txt" was written to "out/d/b.txt" already
///   "d\b.txt": "out/d" is a symbolic link; links inside the target are not followed
///   entry 7, "full\", holds 4 bytes but has no file name
std::string DescribeSkip(const SkippedEntry& skipped);

} // namespace vantrel

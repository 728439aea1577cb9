#pragma once

#include <string>

namespace vantrel {

/// Why an unpack left an entry out and went on with the next.
enum class SkipReason {
    LeavesTarget,    ///< its folder path or name has a ".." piece
    IsTheArchive,    ///< the archive being read stands at its destination
    SameDestination, ///< another stored name was written to its destination in the same unpack
};

/// An entry that an unpack left out, as its messages tell it.
struct SkippedEntry {
    SkipReason reason = SkipReason::LeavesTarget;
    std::string entry;       ///< the stored name, as messages show it
    std::string destination; ///< where it would have gone; empty for LeavesTarget
    std::string other;       ///< SameDestination: the stored name written there, as shown
};

/// The entry in quotes and why it was left out, for one line of a message:
///   "a\..\x.txt": its path leads outside the target directory
///   "d\b.txt": its destination "out/d/b.txt" is the archive being read
///   "d/b.txt": "d\b.txt" was written to "out/d/b.txt" already
std::string DescribeSkip(const SkippedEntry& skipped);

} // namespace vantrel

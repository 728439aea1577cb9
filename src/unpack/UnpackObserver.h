#pragma once

#include <cstddef>
#include <string>

#include "unpack/SkippedEntry.h"

namespace vantrel {

/// What an unpack tells the program that runs it, entry by entry: the progress
/// window and its Cancel in the viewer, the printed lines and warnings of
/// unsnarv. Every call comes between two files, never in the middle of one.
class UnpackObserver {
public:
    virtual ~UnpackObserver() = default;

    /// Before the first entry: how many entries the unpack takes.
    virtual void Begin(std::size_t entries) { (void)entries; }
    /// Before each entry; false ends the unpack there, before anything of that
    /// entry is touched (a cancel, or the program being asked to end).
    virtual bool Continue() { return true; }
    /// A stored file was written whole to `destination`.
    virtual void Written(const std::string& destination) { (void)destination; }
    /// An entry whose stored name ends with a backslash made its folder, `directory`.
    virtual void FolderMade(const std::string& directory) { (void)directory; }
    /// An entry was left out; the unpack goes on.
    virtual void Skipped(const SkippedEntry& skipped) { (void)skipped; }
    /// After each entry, whatever became of it.
    virtual void EntryDone() {}
};

} // namespace vantrel

#pragma once

#include <cstddef>
#include <string>

#include "base/Error.h"
#include "unpack/SkippedEntry.h"
#include "unpack/UnpackCounts.h"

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
    /// Something stood at `destination`, and the unpack left it as it was
    /// (Overwrite::Never); the unpack goes on.
    virtual void Existed(const std::string& destination) { (void)destination; }
    /// The stored file `entry` (as messages show it) could not be written for
    /// a reason of its destination (a name the file system refuses, a directory
    /// in the way, a permission, a full disk), told by `error`, which names it;
    /// nothing of it is left, and what stood at its name stands as it was.
    /// True goes on with the next entry; false, what the window does, ends the
    /// unpack with `error`. An error of the
    /// archive itself (gone, changed, ending early) always ends the unpack and
    /// is never offered here.
    virtual bool GoOnAfter(const FileError& error, const std::string& entry)
    {
        (void)error;
        (void)entry;
        return false;
    }
    /// After each entry, whatever became of it.
    virtual void EntryDone() {}
    /// After an unpack that no error ended (a cancel included): what it did.
    virtual void End(const UnpackCounts& counts) { (void)counts; }
};

} // namespace vantrel

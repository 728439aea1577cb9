// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Error.h"
#include "unpack/SkippedEntry.h"
#include "unpack/UnpackCounts.h"
#include "unpack/UnpackQuestions.h"

namespace vantrel {

/// What an unpack tells the program that runs it, entry by entry: the progress
/// window and its Cancel in the viewer, the printed lines and warnings of
/// unsnarv. Every call comes between two files, never in the middle of one.
class UnpackObserver {
public:
    virtual ~UnpackObserver() = default;

    /// Before the first entry: how many entries the unpack takes.
    virtual void Begin(std::size_t entries) { (void)entries; }
    /// After Begin: the bytes the entries hold together (negative sizes counted as none).
    virtual void TotalBytes(std::uint64_t bytes) { (void)bytes; }
    /// Before each entry; false ends the unpack there, before anything of that
    /// entry is touched (a cancel, or the program being asked to end).
    virtual bool Continue() { return true; }
    /// The stored file `entry` (as messages show it), of `bytes` bytes, is
    /// about to be written to `destination`; whatever stood there has been
    /// dealt with. Heard again for the same entry only when its file is
    /// written anew (something else turned up at its name meanwhile).
    virtual void Writing(const std::string& entry, const std::string& destination, std::uint64_t bytes)
    {
        (void)entry;
        (void)destination;
        (void)bytes;
    }
    /// A stored file was written whole to `destination`.
    virtual void Written(const std::string& destination) { (void)destination; }
    /// An entry whose stored name ends with a backslash made its folder, `directory`.
    virtual void FolderMade(const std::string& directory) { (void)directory; }
    /// An entry was left out; the unpack goes on.
    virtual void Skipped(const SkippedEntry& skipped) { (void)skipped; }
    /// Something stood at `destination`, and the unpack left it as it was
    /// (Overwrite::Never, or the answer Skip); the unpack goes on.
    virtual void Existed(const std::string& destination) { (void)destination; }
    /// Overwrite::Ask: something stands where the stored file goes, and nothing
    /// has been written for it yet. The answer decides; Replace replaces only
    /// the file the question names (its device, inode, size and date): if
    /// something else stands there by the time the file is whole, nothing is
    /// replaced and the question comes again about what stands there then.
    /// Never asked about a directory (a file that cannot be written), the
    /// archive itself (left out), nor a file this unpack wrote (replaced).
    virtual ReplaceAnswer AskReplace(const ReplaceQuestion& question)
    {
        (void)question;
        return ReplaceAnswer::Skip;
    }
    /// The stored file `entry` (as messages show it) could not be written for
    /// a reason of its destination (a name the file system refuses, a directory
    /// in the way, a permission), told by `error`, which names it; nothing of
    /// it is left, and what stood at its name stands as it was. The answer
    /// goes on with the next entry, stops the unpack there as a cancel does, or
    /// ends it with `error` (the default). An error of the archive itself
    /// (gone, changed, ending early) and a full disk, a used-up quota or a
    /// read-only file system, after which no file could be written, always end
    /// the unpack and are never offered here.
    virtual AfterFailure CouldNotWrite(const FileError& error, const std::string& entry)
    {
        (void)error;
        (void)entry;
        return AfterFailure::Fail;
    }
    /// After each entry, whatever became of it.
    virtual void EntryDone() {}
    /// After an unpack that no error ended (a cancel, Cancel and Stop included): what it did.
    virtual void End(const UnpackCounts& counts) { (void)counts; }
};

} // namespace vantrel

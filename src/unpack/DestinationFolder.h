// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/OwnedFd.h"
#include "unpack/FolderWalk.h"
#include "unpack/StoredFileCopy.h"
#include "unpack/UnpackQuestions.h"

namespace vantrel {

/// The directories below one target that unpacked files are written into,
/// walked from the target's own descriptor and held open.
///
/// The target is opened by its path, created where it is missing: the user
/// chose it, so a link there is followed. Below it nothing is ever looked up
/// by path: each directory is made and opened one piece at a time from the
/// target's descriptor (WalkBelow), and a symbolic link on the way is never
/// followed, whoever put it there, before the unpack or while it runs; the
/// file is left out instead. A directory that is held open is the one that
/// was walked to, never a link, and keeps receiving its files even when it is
/// moved or something else is put at its name meanwhile. One that is removed
/// is walked to again from the target; a target that is removed is opened
/// again by its path, created anew, but never through a link put at its name
/// unless the target given was a link.
///
/// A folder's files may come one after the other (archivers that walk a tree
/// store them so) or spread over the whole archive (packed from a list of
/// files). Either way each directory is walked to once while its files come,
/// and each file is created relative to its descriptor. Up to kHeldDirectories
/// stay open, and never more than a quarter of the process's descriptors;
/// beyond that the one used longest ago is closed.
///
/// A folder that cannot be made (a file in its way, a permission) is told
/// once, by the FileError Enter throws; every folder below it is refused
/// without a word after that (Entered::BelowFailed), and so is everything
/// when the target itself cannot be made.
class DestinationFolder {
public:
    static constexpr std::size_t kHeldDirectories = 128;

    /// What Enter found.
    enum class Entered {
        Yes,         ///< the directory is the current one of the files that follow
        ThroughLink, ///< a symbolic link stands on the way (`at` names it); nothing was entered
        BelowFailed, ///< it lies at or below a folder (or the target) that could not be made, told before
    };
    struct Entering {
        Entered result = Entered::Yes;
        std::string at; ///< ThroughLink: the link's path, the target's path followed by its pieces
    };

    /// `target` as UnpackRun has it: a file-system path, "" for the current directory.
    explicit DestinationFolder(std::string target);

    /// The target's path with one '/' after it, as every directory that Enter
    /// takes begins.
    const std::string& Prefix() const { return m_prefix; }

    /// Makes `dir` (Prefix() followed by the folders below the target, each
    /// ending with '/') the current directory of the files that follow: unless
    /// it is held already, the target is opened (the first time) and `dir` is
    /// walked to from it, each missing piece made. Throws a FileError naming
    /// the folder that cannot be made, or the target, with the cause.
    Entering Enter(const std::string& dir);

    /// Closes `dir` if it is held, so that the next Enter of it walks to it
    /// anew; true when it was held.
    bool Forget(const std::string& dir);

    /// Creates `destination` (the entered directory followed by the file's
    /// name) relative to the entered directory's descriptor and copies the
    /// stored file into it, as CopyStoredFileAt does.
    /// `writtenAhead` as CopyStoredFileAt takes it, made in the entered directory.
    CopyOutcome Copy(const LoadedArchive& archive, const StoredRange& range, const std::string& destination,
                     std::string_view entryName, Overwrite overwrite = Overwrite::Replace,
                     DestinationNames* names = nullptr, const FileIdentity* replacing = nullptr,
                     std::optional<File> writtenAhead = std::nullopt);

    /// The entered directory's descriptor, shared, so that it stays open for
    /// whoever holds it after the folder lets it go; none when none is entered.
    std::shared_ptr<const OwnedFd> EnteredDescriptor() const;

    /// The descriptor of `dir` (as Enter takes it) when it is held already,
    /// shared as EnteredDescriptor's; none otherwise. Nothing is walked or made.
    std::shared_ptr<const OwnedFd> HeldDescriptor(const std::string& dir) const;

    /// How many directories have been walked to and held so far: a caller
    /// waiting for a directory to be held sees when to look again.
    std::uint64_t Walks() const { return m_walks; }

    /// What stands at `destination` (the entered directory followed by the
    /// file's name), looked at without following it; nothing when the name is
    /// free. Throws a FileError naming it when it cannot be looked at.
    std::optional<StandingFile> Look(const std::string& destination) const;

private:
    struct Held {
        std::shared_ptr<OwnedFd> fd;
        std::uint64_t lastUse = 0;
    };

    bool BelowFailed(std::string_view below) const;
    std::string NameInEntered(const std::string& destination) const;
    bool TargetRemoved() const;
    Walked WalkFromTarget(const std::string& below);
    void CloseLeastRecent();

    std::string m_target;
    std::string m_prefix;
    std::size_t m_capacity;
    OwnedFd m_targetFd;
    bool m_targetFailed = false;
    bool m_targetOpened = false; ///< it has been opened once
    bool m_targetIsLink = false; ///< the target given was a link when it was first opened
    std::unordered_map<std::string, Held> m_held;  ///< by the part below the target
    std::unordered_set<std::string> m_failed;      ///< folders that could not be made, below the target, with '/'
    std::unordered_map<std::string, Held>::iterator m_heldEntered; ///< the entered directory's, when m_fd >= 0
    std::string m_dir;         ///< the entered directory
    int m_fd = -1;             ///< its descriptor, or -1 when none is entered
    std::uint64_t m_uses = 0;
    std::uint64_t m_walks = 0;
};

} // namespace vantrel

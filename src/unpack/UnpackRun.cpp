// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack/UnpackRun.h"

#include <cerrno>
#include <utility>

#include "unpack/Destination.h"

namespace vantrel {

namespace {

// An answer may be given without a question (Replace All); a name at which
// something else keeps turning up must not keep the unpack there for ever.
constexpr int kTurnedUpTries = 100;

} // namespace

UnpackRun::UnpackRun(LoadedArchive archive, std::string targetDir, const CodePage& codePage,
                     UnpackObserver& observer, Overwrite overwrite)
    : m_archive(HeldForOneCommand(std::move(archive))), m_targetDir(std::move(targetDir)), m_codePage(codePage),
      m_observer(observer), m_overwrite(overwrite), m_folder(m_targetDir)
{
}

bool UnpackRun::StopsTheUnpack(const FileError& error)
{
    const int cause = error.SysErrno();
    return cause == ENOSPC || cause == EDQUOT || cause == EROFS;
}

void UnpackRun::DestinationFailed(const FileError& error, const std::string& shownEntry)
{
    // Every error of the archive names it; any other is the destination's.
    if (error.Path() == m_archive.Shown() || StopsTheUnpack(error))
        throw error;
    switch (m_observer.CouldNotWrite(error, shownEntry)) {
    case AfterFailure::Fail:
        throw error;
    case AfterFailure::Stop:
        m_ended = true;
        break;
    case AfterFailure::GoOn:
        break;
    }
    ++m_counts.failed;
}

std::optional<UnpackRun::Decision> UnpackRun::Decide(const StoredEntry& entry, const Landing& landing,
                                                     const StoredRange& range)
{
    const std::string& destination = *landing.destination;
    // The archive first, held from here on: nobody is asked about a file that
    // could not be written anyway, and what stands at the name is compared
    // with an archive that is there. The identity of one that has gone may
    // already belong to a new file, the user's at this very name perhaps.
    CheckStoredRange(m_archive, range, landing.shown);
    std::optional<StandingFile> standing;
    try {
        standing = m_folder.Look(destination);
    } catch (const FileError& error) {
        DestinationFailed(error, landing.shown);
        return std::nullopt;
    }
    if (!standing)
        return Decision{Overwrite::Ask, std::nullopt};
    if (standing->kind == StandingFile::Kind::Directory) {
        DestinationFailed(FileError(FileError::CauseFromErrno(EISDIR), "create", destination, EISDIR), landing.shown);
        return std::nullopt;
    }
    if (standing->identity.device == m_archive.identity.device && standing->identity.inode == m_archive.identity.inode) {
        Skip(SkipReason::IsTheArchive, entry, landing, destination);
        return std::nullopt;
    }
    ReplaceQuestion question;
    question.entry = landing.shown;
    question.destination = destination;
    question.standing = *standing;
    question.storedSize = range.size;
    question.storedModifiedSeconds = m_archive.identity.modifiedSeconds;
    switch (m_observer.AskReplace(question)) {
    case ReplaceAnswer::Replace:
        return Decision{Overwrite::Replace, standing->identity};
    case ReplaceAnswer::KeepBoth:
        return Decision{Overwrite::KeepBoth, std::nullopt};
    case ReplaceAnswer::Skip:
        ++m_counts.existing;
        m_observer.Existed(destination);
        return std::nullopt;
    case ReplaceAnswer::Cancel:
        m_ended = true;
        return std::nullopt;
    }
    return std::nullopt;
}

bool UnpackRun::EnterFor(const StoredEntry& entry, const Landing& landing, const std::string& directory)
{
    DestinationFolder::Entering entering;
    try {
        entering = m_folder.Enter(directory);
    } catch (const FileError& error) {
        DestinationFailed(error, landing.shown);
        return false;
    }
    switch (entering.result) {
    case DestinationFolder::Entered::Yes:
        return true;
    case DestinationFolder::Entered::ThroughLink:
        Skip(SkipReason::LinkOnTheWay, entry, landing, entering.at);
        return false;
    case DestinationFolder::Entered::BelowFailed:
        // Its folder's failure has been told; the entry is counted with it.
        ++m_counts.failed;
        return false;
    }
    return false;
}

void UnpackRun::UnpackEntry(const StoredEntry& entry, const StoredRange& range)
{
    // The entry's name is decoded here once; what it lands as goes everywhere.
    const Landing landing = DestinationFor(m_targetDir, entry, m_codePage);
    if (!landing.Lands()) {
        Skip(SkipReason::LeavesTarget, entry, landing);
        return;
    }
    const std::string& destination = *landing.destination;
    const std::string& shownEntry = landing.shown;
    if (entry.Name().empty()) {
        if (range.size > 0) {
            Skip(SkipReason::NoFileName, entry, landing, {}, {}, range.size);
            return;
        }
        // Without a name, it lands at its folder's directory, which passed the check.
        if (!EnterFor(entry, landing, destination))
            return;
        ++m_counts.folders;
        m_observer.FolderMade(destination);
        return;
    }

    // Keeping both, a later file never goes where an earlier one went.
    const bool remember = m_overwrite != Overwrite::KeepBoth;
    const std::string key = remember ? WrittenFiles::SameFileKey(destination) : std::string();
    // An earlier entry is decoded only where its key's hash matches and its
    // stored name differs: the same stored name lands where it landed before.
    std::optional<Landing> earlierLanding;
    const std::optional<StoredEntry> earlier =
        remember ? m_written.Find(key, [&](const StoredEntry& e) {
            if (e.SameStoredName(entry) && e.nameFrom == entry.nameFrom && e.folderFrom == entry.folderFrom)
                return key;
            earlierLanding = DestinationFor(m_targetDir, e, m_codePage);
            return WrittenFiles::SameFileKey(earlierLanding->destination.value_or(""));
        })
                 : std::nullopt;
    if (earlier && !earlier->SameStoredName(entry)) {
        // A different stored name is never taken for the same one, so it was decoded.
        Skip(SkipReason::SameDestination, entry, landing, destination, earlierLanding->shown);
        return;
    }
    // Directories are made only where a file needs them; a folder's files
    // follow one another, so its directory is made and opened once for them.
    // A name can hold a '/' of its own, so the directory is the destination's.
    const std::string directory = landing.Directory();
    if (directory.size() == destination.size()) {
        // A name that ends with a '/' of its own names a folder, where no file can be made.
        DestinationFailed(FileError(FileError::Cause::BadPath, "create", destination, EISDIR), shownEntry);
        return;
    }
    if (!EnterFor(entry, landing, directory))
        return;
    // Asking, the file this unpack wrote for the same stored name is its own,
    // replaced as always; anything else at the name is asked about.
    const bool ask = m_overwrite == Overwrite::Ask && !earlier;
    Decision decision{m_overwrite == Overwrite::Ask && earlier ? Overwrite::Replace : m_overwrite, std::nullopt};
    int tries = 0;
    CopyOutcome outcome;
    for (bool again = true; ; ++tries) {
        if (tries == kTurnedUpTries) {
            // Something keeps turning up at the name, faster than the file is written.
            DestinationFailed(FileError(FileError::CauseFromErrno(EEXIST), "create", destination, EEXIST), shownEntry);
            return;
        }
        if (ask) {
            std::optional<Decision> decided = Decide(entry, landing, range);
            if (!decided)
                return;
            decision = *decided;
        }
        m_observer.Writing(shownEntry, destination, range.size > 0 ? static_cast<std::uint64_t>(range.size) : 0);
        try {
            outcome = m_folder.Copy(m_archive, range, destination, shownEntry, decision.rule, &m_names,
                                    decision.replacing ? &*decision.replacing : nullptr);
        } catch (const FileError& error) {
            // Of the errors that name the destination, only its creation can
            // fail with "not found", before anything was written: the held
            // directory was removed. It is walked to again from the target.
            if (again && error.GetCause() == FileError::Cause::FileNotFound && error.Path() == destination &&
                m_folder.Forget(directory)) {
                again = false;
                if (!EnterFor(entry, landing, directory))
                    return;
                continue;
            }
            DestinationFailed(error, shownEntry);
            return;
        }
        // Something other than what was asked about turned up at the name
        // while the file was written: nothing was replaced, and it is asked
        // about as it stands now.
        const bool turnedUp = outcome.result == CopyResult::Changed ||
                              (outcome.result == CopyResult::LeftAsItStands && decision.rule == Overwrite::Ask);
        if (!ask || !turnedUp)
            break;
    }
    switch (outcome.result) {
    case CopyResult::ArchiveAtDestination:
        Skip(SkipReason::IsTheArchive, entry, landing, destination);
        return;
    case CopyResult::Changed:
    case CopyResult::LeftAsItStands:
        ++m_counts.existing;
        m_observer.Existed(destination);
        return;
    case CopyResult::Written:
        break;
    }
    // A file kept beside what stands there is not at the destination: a later
    // entry for it is asked about again, never taken for one of this unpack's.
    if (remember && !earlier && outcome.writtenTo == destination)
        m_written.Add(key, entry);
    ++m_counts.written;
    m_observer.Written(outcome.writtenTo);
}

void UnpackRun::Skip(SkipReason reason, const StoredEntry& entry, const Landing& landing,
                     const std::string& destination, const std::string& otherShown, std::int64_t size)
{
    ++m_counts.skipped;
    SkippedEntry skipped;
    skipped.reason = reason;
    skipped.entry = landing.shown;
    skipped.destination = destination;
    skipped.other = otherShown;
    skipped.number = entry.number;
    skipped.size = size;
    m_observer.Skipped(skipped);
}

} // namespace vantrel

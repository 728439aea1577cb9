// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack/UnpackRun.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <utility>

#include <sys/resource.h>

#include "unpack/Destination.h"

namespace vantrel {

namespace {

// An answer may be given without a question (Replace All); a name at which
// something else keeps turning up must not keep the unpack there for ever.
constexpr int kTurnedUpTries = 100;

// Enough files ahead that the threads never wait for the next, few enough
// that the unnamed files never hold much of a disk nor of the descriptors.
constexpr std::size_t kEntriesAhead = 64;
constexpr std::int32_t kLargestCopiedAhead = 1 << 20;

std::size_t EntriesAheadAllowed()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kEntriesAhead;
    return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur / 8), 1, kEntriesAhead);
}

} // namespace

UnpackRun::UnpackRun(LoadedArchive archive, std::string targetDir, const CodePage& codePage,
                     UnpackObserver& observer, Overwrite overwrite)
    : m_archive(HeldForOneCommand(std::move(archive))), m_targetDir(std::move(targetDir)), m_codePage(codePage),
      m_observer(observer), m_overwrite(overwrite), m_folder(m_targetDir), m_aheadWorkers(AheadWork::ThreadsHere()),
      m_aheadWanted(m_aheadWorkers > 0 ? EntriesAheadAllowed() : 1)
{
}

void UnpackRun::UnpackEntry(const StoredEntry& entry, const StoredRange& range)
{
    if (HasNext())
        throw std::logic_error("an entry unpacked past those given ahead");
    Ahead(entry, range);
    UnpackNext();
}

void UnpackRun::Ahead(const StoredEntry& entry, const StoredRange& range)
{
    Upcoming& upcoming = m_upcoming.emplace_back();
    upcoming.entry = entry;
    upcoming.range = range;
    // The entry's name is decoded here once; what it lands as goes everywhere.
    upcoming.landing = DestinationFor(m_targetDir, entry, m_codePage);
    upcoming.mayCopyAhead = m_aheadWorkers > 0 && upcoming.landing.Lands() && !entry.Name().empty() &&
                            range.size >= 0 && range.size <= kLargestCopiedAhead &&
                            upcoming.landing.destination->back() != '/';
    if (!upcoming.mayCopyAhead)
        return;
    ++m_aheadWaiting;
    CopyAhead(upcoming);
}

void UnpackRun::CopyAhead(Upcoming& upcoming)
{
    if (!upcoming.mayCopyAhead || upcoming.copy)
        return;
    // Its copy waits until the files before it have found out how files are
    // named here and opened the archive, and until its directory is held.
    const std::optional<NamingRoute> route = KnownNamingRoute();
    File* const archive = m_archive.held->Opened();
    if (!route || !archive)
        return;
    // Files that get a hidden name while they are written are seen: none is
    // written before its turn.
    if (*route == NamingRoute::HiddenName) {
        StopCopyingAhead();
        return;
    }
    std::shared_ptr<const OwnedFd> directory = m_folder.HeldDescriptor(upcoming.landing.Directory());
    if (!directory)
        return;
    if (!m_ahead) {
        m_ahead = std::make_unique<AheadWork>(m_aheadWorkers);
        if (m_ahead->Threads() == 0) {
            StopCopyingAhead();
            return;
        }
    }
    auto copied = std::make_shared<CopiedAhead>();
    copied->directory = std::move(directory);
    upcoming.copied = copied;
    // The hold keeps the archive open for the copy, whatever the run does meanwhile.
    upcoming.copy = m_ahead->Start([copied, hold = m_archive.held, archive, range = upcoming.range,
                                    shown = *upcoming.landing.destination] {
        if (std::optional<File> file = WriteUnnamedCopy(*archive, range, copied->directory->Get(), shown))
            copied->file.emplace(std::move(*file));
    });
    --m_aheadWaiting;
}

void UnpackRun::StopCopyingAhead()
{
    m_aheadWorkers = 0;
    m_aheadWanted = 1;
    for (Upcoming& waiting : m_upcoming)
        waiting.mayCopyAhead = false;
    m_aheadWaiting = 0;
}

void UnpackRun::CopyAheadWhatWaits()
{
    // A file that waits for its directory has to wait until one more is held.
    if (m_aheadWaiting == 0 || (m_ahead && m_folder.Walks() == m_walksSeen))
        return;
    m_walksSeen = m_folder.Walks();
    for (Upcoming& upcoming : m_upcoming)
        CopyAhead(upcoming);
}

std::optional<File> UnpackRun::TakeCopiedAhead(Upcoming& upcoming)
{
    if (!upcoming.copy)
        return std::nullopt;
    const std::shared_ptr<AheadWork::Piece> copy = std::move(upcoming.copy);
    const std::shared_ptr<CopiedAhead> copied = std::move(upcoming.copied);
    if (!m_ahead->Finish(*copy) || !copied->file)
        return std::nullopt;
    // Made in the directory the entry is written to now, or of no use: that
    // one may have been removed and walked to anew meanwhile.
    const std::shared_ptr<const OwnedFd> entered = m_folder.EnteredDescriptor();
    if (!entered || entered != copied->directory)
        return std::nullopt;
    std::optional<File> file;
    file.emplace(std::move(*copied->file));
    return file;
}

bool UnpackRun::DropCopiesAhead()
{
    bool dropped = false;
    for (Upcoming& upcoming : m_upcoming)
        if (upcoming.copy) {
            m_ahead->Finish(*upcoming.copy);
            upcoming.copy.reset();
            upcoming.copied.reset();
            upcoming.mayCopyAhead = false;
            dropped = true;
        }
    return dropped;
}

void UnpackRun::UnpackNext()
{
    if (!HasNext())
        throw std::logic_error("no entry given ahead to unpack");
    Upcoming upcoming = std::move(m_upcoming.front());
    m_upcoming.pop_front();
    if (upcoming.mayCopyAhead && !upcoming.copy)
        --m_aheadWaiting;
    Unpack(upcoming);
    CopyAheadWhatWaits();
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

void UnpackRun::Unpack(Upcoming& upcoming)
{
    const StoredEntry& entry = upcoming.entry;
    const StoredRange& range = upcoming.range;
    const Landing& landing = upcoming.landing;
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
    bool roomMade = false;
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
                                    decision.replacing ? &*decision.replacing : nullptr, TakeCopiedAhead(upcoming));
        } catch (const FileError& error) {
            // The files copied ahead take room that this one would have had
            // without them: they go, and it is tried once more.
            if (!roomMade && StopsTheUnpack(error) && error.SysErrno() != EROFS && DropCopiesAhead()) {
                roomMade = true;
                --tries;
                continue;
            }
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

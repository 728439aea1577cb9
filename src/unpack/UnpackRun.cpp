#include "unpack/UnpackRun.h"

#include <cerrno>
#include <utility>

#include "unpack/Destination.h"

namespace vantrel {

UnpackRun::UnpackRun(LoadedArchive archive, std::string targetDir, const CodePage& codePage,
                     UnpackObserver& observer, Overwrite overwrite)
    : m_archive(std::move(archive)), m_targetDir(std::move(targetDir)), m_codePage(codePage), m_observer(observer),
      m_overwrite(overwrite), m_folder(m_targetDir)
{
}

bool UnpackRun::StopsTheUnpack(const FileError& error)
{
    const int cause = error.SysErrno();
    return cause == ENOSPC || cause == EDQUOT || cause == EROFS;
}

std::optional<std::string> UnpackRun::DestinationOf(const StoredEntry& entry) const
{
    return DestinationFor(m_targetDir, entry.folderPath, entry.folderFrom, entry.Name(), m_codePage);
}

void UnpackRun::DestinationFailed(const FileError& error, const std::string& shownEntry)
{
    // Every error of the archive names it; any other is the destination's.
    if (error.Path() == m_archive.Shown() || StopsTheUnpack(error) || !m_observer.GoOnAfter(error, shownEntry))
        throw error;
    ++m_counts.failed;
}

bool UnpackRun::EnterFor(const StoredEntry& entry, const std::string& directory, const std::string& shownEntry)
{
    DestinationFolder::Entering entering;
    try {
        entering = m_folder.Enter(directory);
    } catch (const FileError& error) {
        DestinationFailed(error, shownEntry);
        return false;
    }
    switch (entering.result) {
    case DestinationFolder::Entered::Yes:
        return true;
    case DestinationFolder::Entered::ThroughLink:
        Skip(SkipReason::LinkOnTheWay, entry, entering.at);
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
    const std::optional<std::string> destination = DestinationOf(entry);
    if (!destination) {
        Skip(SkipReason::LeavesTarget, entry);
        return;
    }
    const std::string shownEntry = m_codePage.ToUtf8(entry.Stored());
    if (entry.Name().empty()) {
        if (range.size > 0) {
            Skip(SkipReason::NoFileName, entry, {}, nullptr, range.size);
            return;
        }
        // Its folder passed the check with the name, so it has a directory.
        const std::string directory =
            *DestinationDirFor(m_targetDir, entry.folderPath, entry.folderFrom, m_codePage);
        if (!EnterFor(entry, directory, shownEntry))
            return;
        ++m_counts.folders;
        m_observer.FolderMade(directory);
        return;
    }

    // Keeping both, a later file never goes where an earlier one went.
    const bool remember = m_overwrite != Overwrite::KeepBoth;
    const std::string key = remember ? WrittenFiles::SameFileKey(*destination) : std::string();
    const std::optional<StoredEntry> earlier =
        remember ? m_written.Find(key, [this](const StoredEntry& e) {
            return WrittenFiles::SameFileKey(DestinationOf(e).value_or(""));
        })
                 : std::nullopt;
    if (earlier && !earlier->SameStoredName(entry)) {
        Skip(SkipReason::SameDestination, entry, *destination, &*earlier);
        return;
    }
    // Directories are made only where a file needs them; a folder's files
    // follow one another, so its directory is made and opened once for them.
    // A name can hold a '/' of its own, so the directory is the destination's.
    const std::string directory = destination->substr(0, destination->rfind('/') + 1);
    if (directory.size() == destination->size()) {
        // A name that ends with a '/' of its own names a folder, where no file can be made.
        DestinationFailed(FileError(FileError::Cause::BadPath, "create", *destination, EISDIR), shownEntry);
        return;
    }
    if (!EnterFor(entry, directory, shownEntry))
        return;
    CopyOutcome outcome;
    for (bool again = true;;) {
        try {
            outcome = m_folder.Copy(m_archive, range, *destination, shownEntry, m_overwrite, &m_names);
            break;
        } catch (const FileError& error) {
            // Of the errors that name the destination, only its creation can
            // fail with "not found", before anything was written: the held
            // directory was removed. It is walked to again from the target.
            if (again && error.GetCause() == FileError::Cause::FileNotFound && error.Path() == *destination &&
                m_folder.Forget(directory)) {
                again = false;
                if (!EnterFor(entry, directory, shownEntry))
                    return;
                continue;
            }
            DestinationFailed(error, shownEntry);
            return;
        }
    }
    switch (outcome.result) {
    case CopyResult::ArchiveAtDestination:
        Skip(SkipReason::IsTheArchive, entry, *destination);
        return;
    case CopyResult::LeftAsItStands:
        ++m_counts.existing;
        m_observer.Existed(*destination);
        return;
    case CopyResult::Written:
        break;
    }
    if (remember && !earlier)
        m_written.Add(key, entry);
    ++m_counts.written;
    m_observer.Written(outcome.writtenTo);
}

void UnpackRun::Skip(SkipReason reason, const StoredEntry& entry, const std::string& destination,
                     const StoredEntry* other, std::int64_t size)
{
    ++m_counts.skipped;
    SkippedEntry skipped;
    skipped.reason = reason;
    skipped.entry = m_codePage.ToUtf8(entry.Stored());
    skipped.destination = destination;
    if (other)
        skipped.other = m_codePage.ToUtf8(other->Stored());
    skipped.number = entry.number;
    skipped.size = size;
    m_observer.Skipped(skipped);
}

} // namespace vantrel

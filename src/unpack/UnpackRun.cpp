#include "unpack/UnpackRun.h"

#include <utility>

#include "unpack/Destination.h"

namespace vantrel {

UnpackRun::UnpackRun(LoadedArchive archive, std::string targetDir, const CodePage& codePage,
                     UnpackObserver& observer, Overwrite overwrite)
    : m_archive(std::move(archive)), m_targetDir(std::move(targetDir)), m_codePage(codePage), m_observer(observer),
      m_overwrite(overwrite)
{
}

std::optional<std::string> UnpackRun::DestinationOf(const StoredEntry& entry) const
{
    return DestinationFor(m_targetDir, entry.folderPath, entry.folderFrom, entry.Name(), m_codePage);
}

void UnpackRun::UnpackEntry(const StoredEntry& entry, const StoredRange& range)
{
    const std::optional<std::string> destination = DestinationOf(entry);
    if (!destination) {
        Skip(SkipReason::LeavesTarget, entry);
        return;
    }
    // Its folder passed the check with the name, so it has a directory.
    const std::string directory = *DestinationDirFor(m_targetDir, entry.folderPath, entry.folderFrom, m_codePage);
    if (entry.Name().empty()) {
        m_folder.Enter(directory);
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
    m_folder.Enter(directory);
    const std::string shownEntry = m_codePage.ToUtf8(entry.Stored());
    CopyOutcome outcome;
    try {
        outcome = m_folder.Copy(m_archive, range, *destination, shownEntry, m_overwrite, &m_names);
    } catch (const FileError& error) {
        // Every error of the archive names it; any other is the destination's.
        if (error.Path() == m_archive.Shown() || !m_observer.GoOnAfter(error, shownEntry))
            throw;
        ++m_counts.failed;
        return;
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
                     const StoredEntry* other)
{
    ++m_counts.skipped;
    SkippedEntry skipped;
    skipped.reason = reason;
    skipped.entry = m_codePage.ToUtf8(entry.Stored());
    skipped.destination = destination;
    if (other)
        skipped.other = m_codePage.ToUtf8(other->Stored());
    m_observer.Skipped(skipped);
}

} // namespace vantrel

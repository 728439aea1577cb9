#include "unpack/UnpackRun.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "unpack/Destination.h"

namespace vantrel {

namespace {

/// The file a destination names, spelt one way: "out//d/./a" and "out/d/a" are
/// one file. A destination has no ".." piece, so nothing else can differ.
std::string SameFileKey(std::string_view path)
{
    std::string key;
    key.reserve(path.size());
    std::size_t start = 0;
    if (path.starts_with('/'))
        key.push_back('/');
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view piece = path.substr(start, end - start);
        if (!piece.empty() && piece != ".") {
            if (!key.empty() && key.back() != '/')
                key.push_back('/');
            key.append(piece);
        }
        start = end + 1;
    }
    return key;
}

} // namespace

UnpackRun::UnpackRun(LoadedArchive archive, std::string targetDir, const CodePage& codePage,
                     UnpackObserver& observer)
    : m_archive(std::move(archive)), m_targetDir(std::move(targetDir)), m_codePage(codePage), m_observer(observer)
{
}

void UnpackRun::UnpackEntry(std::string_view folderPath, std::size_t prefixLength, std::string_view name,
                            std::string_view storedName, const StoredRange& range)
{
    const std::optional<std::string> destination =
        DestinationFor(m_targetDir, folderPath, prefixLength, name, m_codePage);
    if (!destination) {
        Skip(SkipReason::LeavesTarget, storedName);
        return;
    }
    // Its folder passed the check with the name, so it has a directory.
    const std::string directory = *DestinationDirFor(m_targetDir, folderPath, prefixLength, m_codePage);
    if (name.empty()) {
        m_folder.Enter(directory);
        ++m_counts.folders;
        m_observer.FolderMade(directory);
        return;
    }

    std::string key = SameFileKey(*destination);
    const auto earlier = m_written.find(key);
    if (earlier != m_written.end() && earlier->second != storedName) {
        Skip(SkipReason::SameDestination, storedName, *destination, earlier->second);
        return;
    }
    // Directories are made only where a file needs them; a folder's files
    // follow one another, so its directory is made and opened once for them.
    m_folder.Enter(directory);
    if (m_folder.Copy(m_archive, range, *destination, m_codePage.ToUtf8(storedName)) ==
        CopyResult::ArchiveAtDestination) {
        Skip(SkipReason::IsTheArchive, storedName, *destination);
        return;
    }
    if (earlier == m_written.end())
        m_written.emplace(std::move(key), storedName);
    ++m_counts.written;
    m_observer.Written(*destination);
}

void UnpackRun::Skip(SkipReason reason, std::string_view storedName, const std::string& destination,
                     std::string_view other)
{
    ++m_counts.skipped;
    SkippedEntry skipped;
    skipped.reason = reason;
    skipped.entry = m_codePage.ToUtf8(storedName);
    skipped.destination = destination;
    if (!other.empty())
        skipped.other = m_codePage.ToUtf8(other);
    m_observer.Skipped(skipped);
}

} // namespace vantrel

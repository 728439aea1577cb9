#include "unpack/DestinationFolder.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/resource.h>

#include "base/Error.h"
#include "scratch/CreateFolderPath.h"
#include "unpack/StoredFileCopy.h"

namespace vantrel {

namespace {

/// Held directories must leave the archive, the new file and whatever else the
/// program has open room under the descriptor limit.
std::size_t HeldDirectoriesAllowed()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return DestinationFolder::kHeldDirectories;
    return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur / 4), 1,
                                   DestinationFolder::kHeldDirectories);
}

} // namespace

DestinationFolder::DestinationFolder() : m_capacity(HeldDirectoriesAllowed()) {}

void DestinationFolder::Enter(const std::string& dir)
{
    ++m_uses;
    if (m_fd >= 0 && dir == m_dir) {
        m_held.find(m_dir)->second.lastUse = m_uses;
        return;
    }
    m_dir = dir;
    if (const auto it = m_held.find(dir); it != m_held.end()) {
        it->second.lastUse = m_uses;
        m_fd = it->second.fd.Get();
        return;
    }
    CreateFolderPath(dir);
    OwnedFd fd(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    m_fd = fd.Get();
    if (!fd)
        return;
    if (m_held.size() >= m_capacity)
        CloseLeastRecent();
    m_held.emplace(dir, Held{std::move(fd), m_uses});
}

void DestinationFolder::CloseLeastRecent()
{
    const auto oldest = std::min_element(m_held.begin(), m_held.end(), [](const auto& a, const auto& b) {
        return a.second.lastUse < b.second.lastUse;
    });
    m_held.erase(oldest);
}

CopyOutcome DestinationFolder::Copy(const LoadedArchive& archive, const StoredRange& range,
                                    const std::string& destination, std::string_view entryName, Overwrite overwrite,
                                    DestinationNames* names)
{
    const auto byPath = [&] {
        return CopyStoredFileAt(archive, range, AT_FDCWD, destination, destination, entryName, CopyMethod::Kernel,
                                overwrite, names);
    };
    const bool inDir = m_fd >= 0 && destination.size() > m_dir.size() && destination.starts_with(m_dir) &&
                       destination.find('/', m_dir.size()) == std::string::npos;
    if (!inDir)
        return byPath();
    try {
        return CopyStoredFileAt(archive, range, m_fd, destination.substr(m_dir.size()), destination, entryName,
                                CopyMethod::Kernel, overwrite, names);
    } catch (const FileError& error) {
        // Of the errors that name the destination, only its creation can fail
        // with "not found", before anything was written: the held directory was
        // removed. Start over by the path.
        if (error.GetCause() != FileError::Cause::FileNotFound || error.Path() != destination)
            throw;
        m_held.erase(m_dir);
        m_fd = -1;
        CreateFolderPath(m_dir);
        return byPath();
    }
}

} // namespace vantrel

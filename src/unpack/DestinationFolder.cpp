#include "unpack/DestinationFolder.h"

#include <fcntl.h>

#include "base/Error.h"
#include "scratch/CreateFolderPath.h"
#include "unpack/StoredFileCopy.h"

namespace vantrel {

void DestinationFolder::Enter(const std::string& dir)
{
    if (m_fd && dir == m_dir)
        return;
    m_fd.Reset();
    m_dir = dir;
    CreateFolderPath(dir);
    m_fd = OwnedFd(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

CopyOutcome DestinationFolder::Copy(const LoadedArchive& archive, const StoredRange& range,
                                    const std::string& destination, std::string_view entryName, Overwrite overwrite)
{
    const auto byPath = [&] {
        return CopyStoredFileAt(archive, range, AT_FDCWD, destination, destination, entryName, CopyMethod::Kernel,
                                overwrite);
    };
    const bool inDir = m_fd && destination.size() > m_dir.size() && destination.starts_with(m_dir) &&
                       destination.find('/', m_dir.size()) == std::string::npos;
    if (!inDir)
        return byPath();
    try {
        return CopyStoredFileAt(archive, range, m_fd.Get(), destination.substr(m_dir.size()), destination,
                                entryName, CopyMethod::Kernel, overwrite);
    } catch (const FileError& error) {
        // Of the errors that name the destination, only its creation can fail
        // with "not found", before anything was written: the held directory was
        // removed. Start over by the path.
        if (error.GetCause() != FileError::Cause::FileNotFound || error.Path() != destination)
            throw;
        m_fd.Reset();
        CreateFolderPath(m_dir);
        return byPath();
    }
}

} // namespace vantrel

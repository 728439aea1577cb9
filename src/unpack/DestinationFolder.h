#pragma once

#include <string>
#include <string_view>

#include "base/OwnedFd.h"
#include "unpack/StoredFileCopy.h"

namespace vantrel {

/// The directory that unpacked files are being written into, held open.
///
/// Archivers store a folder's files together, so one folder's files come one
/// after the other: the directory is created once for them (CreateFolderPath,
/// as for each file) and each file is created relative to its descriptor,
/// instead of walking and looking up its whole path again for every file.
class DestinationFolder {
public:
    /// Makes `dir` (a path ending with '/') the current directory of the files
    /// that follow: unless it is the current one already, CreateFolderPath(dir)
    /// and open it. Results of creation are ignored, as CreateFolderPath's are.
    void Enter(const std::string& dir);

    /// Creates `destination` (which lies in the entered directory) and copies the
    /// stored file into it, as CopyStoredFileAt does. Should the directory have gone
    /// meanwhile, it is created again by its path, as if it had never been entered.
    CopyOutcome Copy(const LoadedArchive& archive, const StoredRange& range, const std::string& destination,
                     std::string_view entryName, Overwrite overwrite = Overwrite::Replace);

private:
    std::string m_dir;
    OwnedFd m_fd;
};

} // namespace vantrel

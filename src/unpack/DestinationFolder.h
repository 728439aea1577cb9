#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/OwnedFd.h"
#include "unpack/StoredFileCopy.h"

namespace vantrel {

/// The directories that unpacked files are being written into, held open.
///
/// A folder's files may come one after the other (archivers that walk a tree
/// store them so) or spread over the whole archive (packed from a list of
/// files). Either way each directory is created once (CreateFolderPath, as for
/// each file) and opened once while its files come, and each file is created
/// relative to its descriptor, instead of walking and looking up its whole path
/// again for every file. Up to kHeldDirectories stay open, and never more than
/// a quarter of the process's descriptors; beyond that the one used longest ago
/// is closed.
///
/// A directory that this unpack made and holds keeps receiving its files even
/// when something else is put at its name meanwhile: nothing is ever written
/// through what took its place. One that is removed is created again by its path.
class DestinationFolder {
public:
    static constexpr std::size_t kHeldDirectories = 128;

    DestinationFolder();

    /// Makes `dir` (a path ending with '/') the current directory of the files
    /// that follow: unless it is held already, CreateFolderPath(dir) and open it.
    /// Results of creation are ignored, as CreateFolderPath's are.
    void Enter(const std::string& dir);

    /// Creates `destination` (which lies in the entered directory) and copies the
    /// stored file into it, as CopyStoredFileAt does. Should the directory have gone
    /// meanwhile, it is created again by its path, as if it had never been entered.
    CopyOutcome Copy(const LoadedArchive& archive, const StoredRange& range, const std::string& destination,
                     std::string_view entryName, Overwrite overwrite = Overwrite::Replace,
                     DestinationNames* names = nullptr);

private:
    struct Held {
        OwnedFd fd;
        std::uint64_t lastUse = 0;
    };

    void CloseLeastRecent();

    std::size_t m_capacity;
    std::unordered_map<std::string, Held> m_held;
    std::string m_dir;         ///< the entered directory
    int m_fd = -1;             ///< its descriptor in m_held, or -1 when it could not be opened
    std::uint64_t m_uses = 0;
};

} // namespace vantrel

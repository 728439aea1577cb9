#include "unpack/StoredFileCopy.h"

#include <algorithm>
#include <memory>

#include <fcntl.h>

#include "base/Error.h"
#include "base/File.h"
#include "unpack/DestinationFile.h"
#include "unpack/KernelCopy.h"

namespace vantrel {

namespace {

// Large enough that copying runs at the disk's speed, small enough that a
// million small entries or one hostile size never cost more than this.
constexpr std::size_t kCopyBufferSize = std::size_t{1} << 20;

// Below this size a read and a write cost less than the kernel's copy, which
// sets up a pipe for every call; above it the copy saves passing the bytes
// through our memory.
constexpr std::size_t kKernelCopyFrom = std::size_t{64} << 10;

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

} // namespace

CopyResult CopyStoredFile(const LoadedArchive& archive, const StoredRange& range,
                          const std::string& destinationPath, std::string_view entryName)
{
    return CopyStoredFileAt(archive, range, AT_FDCWD, destinationPath, destinationPath, entryName);
}

CopyResult CopyStoredFileAt(const LoadedArchive& loaded, const StoredRange& range, int dirFd,
                            const std::string& name, const std::string& destinationPath, std::string_view entryName,
                            CopyMethod method)
{
    // The archive first: one that has gone or cannot be read leaves what stands
    // at the destination as it was.
    const std::string& archivePath = loaded.path;
    File archive = File::OpenForCopying(archivePath);
    // The positions hold for the file as it was loaded, and for no other.
    if (archive.IdentityAtOpen() != loaded.identity)
        throw FileError::ChangedSinceOpened(archivePath);
    std::optional<File> created = CreateDestinationFile(dirFd, name, destinationPath, loaded.identity);
    if (!created)
        return CopyResult::ArchiveAtDestination;
    File& destination = *created;

    // The offset wraps as a 32-bit signed sum would; a sum past 2^31 - 1 thus
    // lands before the start of the file, where no read can start.
    const auto offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(range.dataStart) +
                                                  static_cast<std::uint32_t>(range.position));
    if (offset < 0)
        throw FileError(FileError::Cause::BadSeek, "seek in", archivePath, 0);

    if (range.size < 0) {
        destination.Close();
        throw FormatError(archivePath, "the stored file " + Quoted(entryName) + " has a negative size (" +
                                           std::to_string(range.size) + ")");
    }

    // The archive is read at offsets and the destination written at its own
    // position, so the buffer goes on exactly where the kernel stopped, and
    // either way the destination receives exactly the bytes that were read, in order.
    const auto size = static_cast<std::size_t>(range.size);
    const auto start = static_cast<std::uint64_t>(offset);
    std::size_t copied = method == CopyMethod::Kernel && size >= kKernelCopyFrom
                             ? CopyInKernel(archive.Descriptor(), start, destination.Descriptor(), size)
                             : 0;
    if (copied < size) {
        // Not zero-filled: only bytes that were read are ever written.
        const std::size_t bufferSize = std::min(size - copied, kCopyBufferSize);
        const std::unique_ptr<char[]> buffer(new char[bufferSize]);
        while (copied < size) {
            const std::size_t want = std::min(size - copied, bufferSize);
            const std::size_t got = archive.ReadAt(buffer.get(), want, start + copied);
            destination.Write(buffer.get(), got);
            copied += got;
            if (got < want)
                break;
        }
    }
    destination.Close();
    if (copied < size)
        throw FormatError(archivePath, "the stored file " + Quoted(entryName) + " ends after " +
                                           std::to_string(copied) + " of its " + std::to_string(size) +
                                           " bytes");
    return CopyResult::Written;
}

} // namespace vantrel

#include "unpack/StoredFileCopy.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include "base/Error.h"
#include "base/File.h"
#include "unpack/DestinationFile.h"

namespace vantrel {

namespace {

// Large enough that copying runs at the disk's speed, small enough that a
// million small entries or one hostile size never cost more than this.
constexpr std::size_t kCopyBufferSize = std::size_t{1} << 20;

// One in-kernel copy call moves at most this much, so that a huge stated size
// is never handed to the kernel in one piece.
constexpr std::size_t kKernelCopyChunk = std::size_t{1} << 30;

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

/// Copies up to `size` bytes from the archive's offset to the destination's in
/// the kernel, without passing them through our memory. Returns the bytes
/// copied; it stops early at the archive's end and wherever the kernel cannot
/// or will not copy (another file system, a special file, a limit, an error),
/// and the caller goes on from there through a buffer, whose read and write
/// then report which side failed.
std::size_t CopyInKernel(File& archive, File& destination, std::size_t size)
{
    std::size_t copied = 0;
    while (copied < size) {
        const std::size_t want = std::min(size - copied, kKernelCopyChunk);
        const ssize_t got = ::copy_file_range(archive.Descriptor(), nullptr, destination.Descriptor(), nullptr,
                                              want, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        copied += static_cast<std::size_t>(got);
    }
    return copied;
}

} // namespace

CopyResult CopyStoredFile(const LoadedArchive& archive, const StoredRange& range,
                          const std::string& destinationPath, std::string_view entryName)
{
    return CopyStoredFileAt(archive, range, AT_FDCWD, destinationPath, destinationPath, entryName).result;
}

namespace {

/// The archive opened anew, checked to be the file that was loaded.
File OpenLoaded(const LoadedArchive& loaded)
{
    File archive = File::OpenForReading(loaded.path, loaded.Shown());
    // The positions hold for the file as it was loaded, and for no other.
    if (archive.Identity() != loaded.identity)
        throw FileError::ChangedSinceOpened(loaded.Shown());
    return archive;
}

/// Moves the archive to the range's first byte.
void SeekTo(File& archive, const StoredRange& range)
{
    // The offset wraps as a 32-bit signed sum would; a sum past 2^31 - 1 thus
    // lands before the start of the file and the seek refuses it.
    const auto offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(range.dataStart) +
                                                  static_cast<std::uint32_t>(range.position));
    archive.Seek(offset);
}

FormatError NegativeSize(const std::string& archivePath, std::string_view entryName, std::int32_t size)
{
    return FormatError(archivePath, "the stored file " + Quoted(entryName) + " has a negative size (" +
                                        std::to_string(size) + ")");
}

FormatError EndsEarly(const std::string& archivePath, std::string_view entryName, std::size_t copied,
                      std::size_t size)
{
    return FormatError(archivePath, "the stored file " + Quoted(entryName) + " ends after " +
                                        std::to_string(copied) + " of its " + std::to_string(size) + " bytes");
}

/// Copies up to `size` bytes from the archive's offset on to `out`; fewer only
/// where the archive ends. Returns the bytes copied.
std::size_t CopyBytes(File& archive, File& out, std::size_t size, CopyMethod method)
{
    // Both ways advance both files' offsets, so the buffer goes on exactly
    // where the kernel stopped, and either way the destination receives exactly
    // the bytes that were read, in order.
    std::size_t copied = method == CopyMethod::Kernel ? CopyInKernel(archive, out, size) : 0;
    if (copied < size) {
        // Not zero-filled: only bytes that were read are ever written.
        const std::size_t bufferSize = std::min(size - copied, kCopyBufferSize);
        const std::unique_ptr<char[]> buffer(new char[bufferSize]);
        while (copied < size) {
            const std::size_t want = std::min(size - copied, bufferSize);
            const std::size_t got = archive.Read(buffer.get(), want);
            out.Write(buffer.get(), got);
            copied += got;
            if (got < want)
                break;
        }
    }
    return copied;
}

} // namespace

CopyOutcome CopyStoredFileAt(const LoadedArchive& loaded, const StoredRange& range, int dirFd,
                             const std::string& name, const std::string& destinationPath, std::string_view entryName,
                             CopyMethod method, Overwrite overwrite)
{
    // The archive first: one that has gone or cannot be read leaves what stands
    // at the destination as it was.
    File archive = OpenLoaded(loaded);
    std::variant<File, LeftStanding> created =
        CreateDestinationFile(dirFd, name, destinationPath, loaded.identity, overwrite);
    if (const LeftStanding* left = std::get_if<LeftStanding>(&created))
        return {*left == LeftStanding::TheArchive ? CopyResult::ArchiveAtDestination : CopyResult::LeftAsItStands, {}};
    File& destination = std::get<File>(created);
    std::string writtenTo = destination.Path();

    SeekTo(archive, range);
    if (range.size < 0) {
        destination.Close();
        throw NegativeSize(loaded.Shown(), entryName, range.size);
    }
    const auto size = static_cast<std::size_t>(range.size);
    const std::size_t copied = CopyBytes(archive, destination, size, method);
    destination.Close();
    if (copied < size)
        throw EndsEarly(loaded.Shown(), entryName, copied, size);
    return {CopyResult::Written, std::move(writtenTo)};
}

void CopyStoredBytesTo(const LoadedArchive& loaded, const StoredRange& range, File& output,
                       std::string_view entryName)
{
    File archive = OpenLoaded(loaded);
    SeekTo(archive, range);
    if (range.size < 0)
        throw NegativeSize(loaded.Shown(), entryName, range.size);
    const auto size = static_cast<std::size_t>(range.size);
    const std::size_t copied = CopyBytes(archive, output, size, CopyMethod::Kernel);
    if (copied < size)
        throw EndsEarly(loaded.Shown(), entryName, copied, size);
}

} // namespace vantrel

#include "unpack/StoredFileCopy.h"

#include <algorithm>
#include <vector>

#include "base/Error.h"
#include "base/File.h"

namespace vantrel {

namespace {

// Large enough that copying runs at the disk's speed, small enough that a
// million small entries or one hostile size never cost more than this.
constexpr std::size_t kCopyBufferSize = std::size_t{1} << 20;

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

} // namespace

void CopyStoredFile(const std::string& archivePath, const StoredRange& range,
                    const std::string& destinationPath, std::string_view entryName)
{
    File destination = File::CreateForWriting(destinationPath);
    File archive = File::OpenForReading(archivePath);

    // The offset wraps as a 32-bit signed sum would; a sum past 2^31 - 1 thus
    // lands before the start of the file and the seek refuses it.
    const auto offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(range.dataStart) +
                                                  static_cast<std::uint32_t>(range.position));
    archive.Seek(offset);

    if (range.size < 0) {
        destination.Close();
        throw FormatError(archivePath, "the stored file " + Quoted(entryName) + " has a negative size (" +
                                           std::to_string(range.size) + ")");
    }

    const auto size = static_cast<std::size_t>(range.size);
    std::vector<char> buffer(std::min(size, kCopyBufferSize));
    std::size_t copied = 0;
    while (copied < size) {
        const std::size_t want = std::min(size - copied, buffer.size());
        const std::size_t got = archive.Read(buffer.data(), want);
        destination.Write(buffer.data(), got);
        copied += got;
        if (got < want)
            break;
    }
    destination.Close();
    if (copied < size)
        throw FormatError(archivePath, "the stored file " + Quoted(entryName) + " ends after " +
                                           std::to_string(copied) + " of its " + std::to_string(size) +
                                           " bytes");
}

} // namespace vantrel

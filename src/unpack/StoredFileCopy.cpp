// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack/StoredFileCopy.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include <fcntl.h>

#include "base/Error.h"
#include "base/File.h"
#include "unpack/CopyStop.h"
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
    return CopyStoredFileAt(archive, range, AT_FDCWD, destinationPath, destinationPath, entryName).result;
}

namespace {

/// The archive opened anew, checked to be the file that was loaded.
File OpenLoaded(const LoadedArchive& loaded)
{
    File archive = File::OpenForCopying(loaded.path, loaded.Shown());
    // The positions hold for the file as it was loaded, and for no other.
    if (archive.IdentityAtOpen() != loaded.identity)
        throw FileError::ChangedSinceOpened(loaded.Shown());
    return archive;
}

/// The descriptor a stored file is read from: the held one, or `opened`, the
/// archive opened for this file alone.
File& ArchiveFor(const LoadedArchive& loaded, std::optional<File>& opened)
{
    if (loaded.held)
        return loaded.held->ForNextFile(loaded);
    return opened.emplace(OpenLoaded(loaded));
}

/// Where the range's first byte lies in the archive.
std::uint64_t StartOf(const File& archive, const StoredRange& range)
{
    // The offset wraps as a 32-bit signed sum would; a sum past 2^31 - 1 thus
    // lands before the start of the file, where no read can start.
    const auto offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(range.dataStart) +
                                                  static_cast<std::uint32_t>(range.position));
    if (offset < 0)
        throw FileError(FileError::Cause::BadSeek, "seek in", archive.Path(), 0);
    return static_cast<std::uint64_t>(offset);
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

/// Copies up to `size` bytes from the archive's offset `start` on to `out`;
/// fewer only where the archive ends, or where RequestCopyStop asked it to
/// stop, which it looks at between chunks. Returns the bytes copied.
std::size_t CopyBytes(File& archive, std::uint64_t start, File& out, std::size_t size, CopyMethod method)
{
    // The archive is read at offsets and `out` written at its own position, so
    // the buffer goes on exactly where the kernel stopped, and either way `out`
    // receives exactly the bytes that were read, in order.
    std::size_t copied = method == CopyMethod::Kernel && size >= kKernelCopyFrom
                             ? CopyInKernel(archive.Descriptor(), start, out.Descriptor(), size)
                             : 0;
    if (copied < size) {
        // Not zero-filled: only bytes that were read are ever written.
        const std::size_t bufferSize = std::min(size - copied, kCopyBufferSize);
        const std::unique_ptr<char[]> buffer(new char[bufferSize]);
        while (copied < size && CopyStopSignal() == 0) {
            const std::size_t want = std::min(size - copied, bufferSize);
            const std::size_t got = archive.ReadAt(buffer.get(), want, start + copied);
            out.Write(buffer.get(), got);
            copied += got;
            if (got < want)
                break;
        }
    }
    return copied;
}

/// What a copy that ended before `size` bytes means: a stop that was asked
/// for, or the archive's end.
[[noreturn]] void Unfinished(const LoadedArchive& loaded, std::string_view entryName, const std::string& destination,
                             std::size_t copied, std::size_t size)
{
    if (const int signalNumber = CopyStopSignal())
        throw CopyStopped(destination, signalNumber);
    throw EndsEarly(loaded.Shown(), entryName, copied, size);
}

CopyResult ResultOf(LeftStanding left)
{
    switch (left) {
    case LeftStanding::TheArchive:
        return CopyResult::ArchiveAtDestination;
    case LeftStanding::Changed:
        return CopyResult::Changed;
    case LeftStanding::WhatStands:
        break;
    }
    return CopyResult::LeftAsItStands;
}

} // namespace

File& HeldArchive::ForNextFile(const LoadedArchive& loaded)
{
    if (!m_file) {
        m_file = &m_opened.emplace(OpenLoaded(loaded));
        return *m_file;
    }
    // The positions hold for the file as it was loaded: one rewritten in place
    // since (the same inode, another size or time) holds other bytes there.
    if (m_file->Identity() != loaded.identity)
        throw FileError::ChangedSinceOpened(loaded.Shown());
    return *m_file;
}

LoadedArchive HeldForOneCommand(LoadedArchive archive)
{
    if (!archive.held)
        archive.held = std::make_shared<HeldArchive>();
    return archive;
}

CopyOutcome CopyStoredFileAt(const LoadedArchive& loaded, const StoredRange& range, int dirFd,
                             const std::string& name, const std::string& destinationPath, std::string_view entryName,
                             CopyMethod method, Overwrite overwrite, DestinationNames* names,
                             const FileIdentity* replacing, std::optional<File> writtenAhead)
{
    // The archive first: one that has gone or cannot be read leaves what stands
    // at the destination as it was.
    std::optional<File> opened;
    File& archive = ArchiveFor(loaded, opened);
    const std::uint64_t start = StartOf(archive, range);
    if (range.size < 0)
        throw NegativeSize(loaded.Shown(), entryName, range.size);
    const auto size = static_cast<std::size_t>(range.size);
    // Only an unnamed file can wait for its name without being seen.
    if (writtenAhead && UsedNamingRoute() == NamingRoute::HiddenName)
        writtenAhead.reset();
    // A stop asked for since the file was written ahead stops it here, as it
    // would have stopped its copy.
    if (writtenAhead && size > 0 && CopyStopSignal() != 0)
        Unfinished(loaded, entryName, destinationPath, 0, size);
    const bool copiedAhead = writtenAhead.has_value();
    std::variant<PendingFile, LeftStanding> created = CreateDestinationFile(
        dirFd, name, destinationPath, loaded.identity, overwrite, names, replacing, std::move(writtenAhead));
    if (const LeftStanding* left = std::get_if<LeftStanding>(&created))
        return {ResultOf(*left), {}};
    // Every way out before Name() discards the file: nothing partial gets the
    // name, and what stands there keeps its bytes.
    PendingFile& destination = std::get<PendingFile>(created);
    if (!copiedAhead) {
        const std::size_t copied = CopyBytes(archive, start, destination.Out(), size, method);
        if (copied < size)
            Unfinished(loaded, entryName, destinationPath, copied, size);
    }
    std::variant<std::string, LeftStanding> named = destination.Name();
    if (const LeftStanding* left = std::get_if<LeftStanding>(&named))
        return {ResultOf(*left), {}};
    return {CopyResult::Written, std::move(std::get<std::string>(named))};
}

std::optional<File> WriteUnnamedCopy(File& archive, const StoredRange& range, int dirFd,
                                     const std::string& shownPath) noexcept
{
    try {
        if (range.size < 0)
            return std::nullopt;
        const std::uint64_t start = StartOf(archive, range);
        std::optional<File> out = File::CreateUnnamedAt(dirFd, ".", shownPath);
        if (!out)
            return std::nullopt;
        const auto size = static_cast<std::size_t>(range.size);
        if (CopyBytes(archive, start, *out, size, CopyMethod::Kernel) != size)
            return std::nullopt;
        return out;
    } catch (...) {
        return std::nullopt;
    }
}

void CheckStoredRange(const LoadedArchive& loaded, const StoredRange& range, std::string_view entryName)
{
    std::optional<File> opened;
    const File& archive = ArchiveFor(loaded, opened);
    StartOf(archive, range);
    if (range.size < 0)
        throw NegativeSize(loaded.Shown(), entryName, range.size);
}

void CopyStoredBytesTo(const LoadedArchive& loaded, const StoredRange& range, File& output,
                       std::string_view entryName)
{
    std::optional<File> opened;
    File& archive = ArchiveFor(loaded, opened);
    const std::uint64_t start = StartOf(archive, range);
    if (range.size < 0)
        throw NegativeSize(loaded.Shown(), entryName, range.size);
    const auto size = static_cast<std::size_t>(range.size);
    const std::size_t copied = CopyBytes(archive, start, output, size, CopyMethod::Kernel);
    if (copied < size)
        Unfinished(loaded, entryName, output.Path(), copied, size);
}

} // namespace vantrel

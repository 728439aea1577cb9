#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

/// What to copy: `nSize` bytes at m_nDataStart + nPosition of the archive.
struct StoredRange {
    std::int32_t dataStart = 0;
    std::int32_t position = 0;
    std::int32_t size = 0;
};

/// Writes one stored file out of the archive. First creates (or truncates) the
/// destination, then opens the archive anew, moves to dataStart + position (formed in
/// 32-bit wrapping arithmetic; a negative result fails as a file error naming the
/// archive, leaving the destination empty), and copies `size` bytes, in the kernel
/// where it can and else through a bounded buffer, so an untrusted size never
/// decides how much memory is taken.
/// A negative size, or an archive that ends before `size` bytes were read, keeps
/// exactly the bytes that were read in the destination and then throws a
/// FormatError naming the archive and `entryName` (the entry as messages show it).
/// Write errors, and a failing close of the destination, throw a FileError naming
/// the destination. Both files are closed on every path out.
void CopyStoredFile(const std::string& archivePath, const StoredRange& range,
                    const std::string& destinationPath, std::string_view entryName);

/// How the bytes travel: through the kernel where it can copy between the two
/// files, else (and for the rest, where it stops) through the bounded buffer;
/// or through the buffer alone. The result is the same either way.
enum class CopyMethod { Kernel, Buffer };

/// As CopyStoredFile, with the destination `name` relative to the directory
/// descriptor `dirFd` (AT_FDCWD: relative to the current directory), named
/// `destinationPath` in messages.
void CopyStoredFileAt(const std::string& archivePath, const StoredRange& range, int dirFd,
                      const std::string& name, const std::string& destinationPath, std::string_view entryName,
                      CopyMethod method = CopyMethod::Kernel);

} // namespace vantrel

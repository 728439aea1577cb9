// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/File.h"
#include "base/FileIdentity.h"
#include "unpack/DestinationFile.h"

namespace vantrel {

struct LoadedArchive;

/// The one descriptor that every stored file of a command is read from, so
/// that they all come from the file that was opened, whatever is put at its
/// path meanwhile. Before each file an fstat of it must still find the loaded
/// identity: a file rewritten in place (its size or modification time
/// changed) stops the command with FileError::ChangedSinceOpened.
class HeldArchive {
public:
    /// Opens the archive by its path for the first stored file, as an
    /// archive without a hold is opened for every file.
    HeldArchive() = default;
    /// Holds `open`, the descriptor the directory was read from, which must
    /// outlive the hold.
    explicit HeldArchive(File& open) : m_file(&open) {}

    /// The descriptor to read a stored file of `loaded` from, checked to be
    /// the loaded file; throws as CopyStoredFileAt says.
    File& ForNextFile(const LoadedArchive& loaded);

    /// The descriptor once a stored file has been read from it, else none:
    /// what files copied ahead are read from.
    File* Opened() const { return m_file; }

private:
    std::optional<File> m_opened;
    File* m_file = nullptr;
};

/// The archive that an unpack reads: its path, and the file it was when its
/// directory was read (Catalog::m_archiveIdentity), to which the positions belong.
struct LoadedArchive {
    std::string path;       ///< what is opened for a stored file when nothing is held
    FileIdentity identity;
    std::string shownPath = {}; ///< how messages name it; empty: `path` (standard input is opened by another name)
    /// Shared by the copies of this description that one command makes; none:
    /// the archive is opened anew for every stored file.
    std::shared_ptr<HeldArchive> held = {};

    const std::string& Shown() const { return shownPath.empty() ? path : shownPath; }
};

/// `archive` with a hold of its own when it has none (opened at its first
/// stored file): what one command's files are read through.
LoadedArchive HeldForOneCommand(LoadedArchive archive);

/// What to copy: `nSize` bytes at m_nDataStart + nPosition of the archive.
struct StoredRange {
    std::int32_t dataStart = 0;
    std::int32_t position = 0;
    std::int32_t size = 0;
};

/// What became of a stored file that was to be copied.
enum class CopyResult {
    Written,              ///< the destination holds it
    ArchiveAtDestination, ///< the archive itself stands at the destination: nothing was touched
    LeftAsItStands,       ///< Overwrite::Never or Ask: something stands at the destination, left as it is
    Changed,              ///< replacing one file: something else stands there now, left as it is
};

/// CopyResult, and where a Written file went: the destination as asked for, or
/// under Overwrite::KeepBoth maybe its NumberedName.
struct CopyOutcome {
    CopyResult result = CopyResult::Written;
    std::string writtenTo;
};

/// Writes one stored file out of the archive. First opens the archive anew (or
/// takes the held descriptor, LoadedArchive::held) and checks that it is still
/// the file that was loaded: otherwise throws the
/// FileError FileError::ChangedSinceOpened(archive path) and touches nothing. It
/// reads from dataStart + position (formed in 32-bit wrapping arithmetic; a
/// negative result fails as a file error naming the archive); then writes the
/// file where nothing sees it and gives it its name only once it is whole, in
/// place of what stands at the name (CreateDestinationFile: never through a
/// link, never the archive itself, never a directory). It copies `size` bytes:
/// a large file in the kernel where it can, a small one and the rest through a
/// bounded buffer, so an untrusted size never decides how much memory is taken.
/// Whatever ends the copy before the file is whole leaves nothing under any
/// name, and what stood at the name as it was: an archive that cannot be
/// opened; a negative size, or an archive that ends before `size` bytes were
/// read, which throw a FormatError naming the archive and `entryName` (the
/// entry as messages show it); write errors (a full disk) and a failing close,
/// which throw a FileError naming the destination; and a stop asked for by
/// RequestCopyStop, which throws CopyStopped naming the destination. Both files
/// are closed on every path out.
CopyResult CopyStoredFile(const LoadedArchive& archive, const StoredRange& range,
                          const std::string& destinationPath, std::string_view entryName);

/// How the bytes of a large file travel: through the kernel where it can copy
/// between the two files, else (and for the rest, where it stops) through the
/// bounded buffer; or through the buffer alone. The result is the same either way.
enum class CopyMethod { Kernel, Buffer };

/// As CopyStoredFile, with the destination `name` relative to the directory
/// descriptor `dirFd` (AT_FDCWD: relative to the current directory), named
/// `destinationPath` in messages, and what stands at the name dealt with as
/// `overwrite` says (CreateDestinationFile, which `names` and `replacing` are given to).
/// `writtenAhead`, when given, is an unnamed file of the directory of `name`
/// that already holds all of the range's bytes (WriteUnnamedCopy): it takes
/// the place of the new file and its copy, after the same checks.
CopyOutcome CopyStoredFileAt(const LoadedArchive& archive, const StoredRange& range, int dirFd,
                             const std::string& name, const std::string& destinationPath, std::string_view entryName,
                             CopyMethod method = CopyMethod::Kernel, Overwrite overwrite = Overwrite::Replace,
                             DestinationNames* names = nullptr, const FileIdentity* replacing = nullptr,
                             std::optional<File> writtenAhead = std::nullopt);

/// The bytes of `range` out of the open `archive`, in a new unnamed file
/// (O_TMPFILE) of the directory `dirFd`, named `shownPath` in messages; nothing
/// where the range is no whole file of the archive, where such a file cannot
/// be made or written, or where a stop was asked for (RequestCopyStop): the
/// file is then gone. Called on any thread; it tells no error, since whoever
/// would name the file copies it again in its turn and meets the error there.
std::optional<File> WriteUnnamedCopy(File& archive, const StoredRange& range, int dirFd,
                                     const std::string& shownPath) noexcept;

/// The checks CopyStoredFileAt makes of the archive before it creates anything:
/// the archive opened anew is the loaded one, the range starts inside it, its
/// size is not negative; each failure throws as there. An unpack that asks
/// before replacing makes them first, so that nobody is asked about a file
/// that could not be written anyway.
void CheckStoredRange(const LoadedArchive& archive, const StoredRange& range, std::string_view entryName);

/// The stored file's bytes appended to `output` (standard output for
/// unsnarv -p), through the same checks and the same bounded copy as
/// CopyStoredFile: the archive checked to be the loaded one, a negative size
/// or an archive that ends early a FormatError after exactly the bytes that
/// were read, write errors a FileError naming the output, a stop CopyStopped.
void CopyStoredBytesTo(const LoadedArchive& archive, const StoredRange& range, File& output,
                       std::string_view entryName);

} // namespace vantrel

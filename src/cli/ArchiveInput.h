// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/File.h"
#include "catalog/Catalog.h"
#include "unpack/StoredFileCopy.h"

namespace vantrel {

/// The archive named on the command line, open for reading: the one place
/// where that name becomes a file.
class ArchiveInput {
public:
    /// `name` as given. Any name but "-" must be a regular file
    /// (File::OpenForReading): a directory, FIFO, device or socket is refused
    /// before anything is read, so a pipe named as a path (/dev/stdin, a
    /// process substitution) is never read as an empty archive. "-" is standard
    /// input: read where it is when it is a regular file, otherwise its
    /// directory, and not a byte after it, is copied into a private temporary
    /// file in $TMPDIR (else /tmp), which has no name and is gone when the
    /// program ends. Reading a stream on into its stored files is left to
    /// ReadStoredFiles, so that a listing never reads them.
    static ArchiveInput Open(const std::string& name);

    File& GetFile() { return m_file; }
    /// How messages and listings name the archive: the name as given, or
    /// "standard input".
    const std::string& ShownName() const { return m_file.Path(); }

    /// After `catalog` was read from GetFile(): a stream is read on to the end
    /// of the furthest stored file the directory announces, or to its own end
    /// where it ends before, and not a byte further, so that data after an
    /// archive, however much, is never read. The catalog then belongs to the
    /// copy as it is now. A file is read where it is: nothing happens.
    void ReadStoredFiles(Catalog& catalog);

    /// True for a stream whose stored files have not been read yet: ReadStoredFiles
    /// would read on. A file read where it is has nothing to read.
    bool StoredFilesToRead() const { return m_spool && !m_storedFilesRead; }

    /// The same without a catalog: `furthestEnd` is where the directory's furthest
    /// stored file ends (StoredDataCheck::FurthestEnd of every entry, at the
    /// directory's data start and with no length to check against).
    void ReadStoredFiles(std::uint64_t furthestEnd);

    /// The length a listing checks the stored files against: the file's, or
    /// for a stream whose stored files were not read, none that any could
    /// pass, since where the stream ends is not known.
    std::uint64_t LengthToCheck() const;

    /// The archive as an unpack reads it, with the identity its directory was
    /// read from: every stored file from GetFile(), the descriptor the
    /// directory was read from, which must outlive what is returned.
    LoadedArchive Loaded(const FileIdentity& identity)
    {
        return {m_reopenPath, identity, ShownName(), std::make_shared<HeldArchive>(m_file)};
    }

private:
    ArchiveInput(File file, std::string reopenPath, std::optional<File> spool, std::uint64_t spooled)
        : m_file(std::move(file)), m_reopenPath(std::move(reopenPath)), m_spool(std::move(spool)),
          m_spooled(spooled)
    {
    }

    File m_file;
    std::string m_reopenPath;
    std::optional<File> m_spool; ///< standard input's copy, kept open as long as it is read
    std::uint64_t m_spooled = 0; ///< the bytes of standard input copied into it
    bool m_storedFilesRead = false;
};

} // namespace vantrel

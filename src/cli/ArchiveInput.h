#pragma once

#include <optional>
#include <string>

#include "base/File.h"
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
    /// input: read where it is when it is a regular file, otherwise copied
    /// whole into a private temporary file in $TMPDIR (else /tmp) first, which
    /// has no name and is gone when the program ends.
    static ArchiveInput Open(const std::string& name);

    File& GetFile() { return m_file; }
    /// How messages and listings name the archive: the name as given, or
    /// "standard input".
    const std::string& ShownName() const { return m_file.Path(); }
    /// The archive as an unpack opens it again for each stored file, with the
    /// identity its directory was read from.
    LoadedArchive Loaded(const FileIdentity& identity) const { return {m_reopenPath, identity, ShownName()}; }

private:
    ArchiveInput(File file, std::string reopenPath, std::optional<File> spool)
        : m_file(std::move(file)), m_reopenPath(std::move(reopenPath)), m_spool(std::move(spool))
    {
    }

    File m_file;
    std::string m_reopenPath;
    std::optional<File> m_spool; ///< standard input's copy, kept open as long as it is read
};

} // namespace vantrel

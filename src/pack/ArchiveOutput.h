// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/File.h"
#include "base/FileIdentity.h"
#include "unpack/DestinationFile.h"

namespace vantrel {

/// Where a pack writes its archive. A path: the archive is written where
/// nothing at the name sees it (without a name, or under a hidden one in the
/// same folder) and takes the name in one rename once it is whole, so that an
/// archive standing there is never half overwritten and a pack that fails or
/// is stopped leaves it as it was. Whatever stands at the name, a regular
/// file, a symbolic link (whose target is left alone), a FIFO or a device, is
/// replaced, never opened or written through; a directory there is refused.
/// The new archive keeps the permission bits of a regular file it replaces
/// (a private archive stays private); a new one gets 0666 less the umask.
/// "-": standard output, written as it comes (a pipe will do: the archive
/// writer never goes back).
class ArchiveOutput {
public:
    /// Looks at what stands at `path` (without following a link), before
    /// anything is walked. Throws a FileError for a directory there or a
    /// folder that cannot be looked at.
    explicit ArchiveOutput(std::string path);

    bool ToStandardOutput() const { return m_path == "-"; }
    const std::string& Path() const { return m_path; }

    /// The files that must not be packed into the archive: the regular file it
    /// will replace, and standard output's file.
    const std::vector<FileIdentity>& NotToPack() const { return m_notToPack; }

    /// The file to write the archive to, made at the first call.
    File& Out();

    /// Gives the whole archive its name (standard output: closes nothing).
    /// Until then, destroying this leaves nothing behind.
    void Complete();

private:
    std::string m_path;
    std::vector<FileIdentity> m_notToPack;
    std::optional<unsigned> m_replacedMode; ///< the permission bits of the regular file at the name
    std::optional<PendingFile> m_pending;
    std::optional<File> m_stdout;
};

} // namespace vantrel

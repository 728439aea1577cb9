#pragma once

#include <optional>
#include <string>

#include "base/File.h"
#include "base/FileIdentity.h"

namespace vantrel {

/// Creates the file that a stored file is unpacked into, as a new file at `name`
/// (relative to the directory descriptor `dirFd`, or AT_FDCWD), named `shownPath`
/// in messages.
///
/// What already stands at the name is replaced, never opened or followed, as
/// GNU tar and bsdtar do: a plain file, a symbolic link (dangling or not, to a
/// directory too), a hard link to a file elsewhere, a FIFO, a socket or a device
/// node is removed first, so nothing outside the name is written, created or
/// waited for through it, and the other names of a plain file keep their
/// contents. A directory at the name fails as a FileError ("Is a directory").
/// Returns nothing, and leaves the name alone, when what stands there is the
/// archive being read (`archive`'s device and inode).
std::optional<File> CreateDestinationFile(int dirFd, const std::string& name, const std::string& shownPath,
                                          const FileIdentity& archive);

} // namespace vantrel

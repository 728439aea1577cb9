#pragma once

#include <string>
#include <variant>

#include "base/File.h"
#include "base/FileIdentity.h"

namespace vantrel {

/// What an unpack does where something already stands at a file's name.
enum class Overwrite {
    Replace,  ///< remove it and write the file there (as the window always does)
    Never,    ///< leave it as it stands and write nothing
    KeepBoth, ///< leave it, and write the file beside it as "name (2).ext", "name (3).ext", ...
};

/// What CreateDestinationFile left at the name instead of making a file there.
enum class LeftStanding {
    TheArchive,  ///< the archive being read stands there
    WhatStands,  ///< Overwrite::Never: whatever stands there
};

/// `path` with " (n)" before the extension of its last piece ("d/a.txt", 2 gives
/// "d/a (2).txt"), or at its end when that piece has none ("a", ".profile").
std::string NumberedName(const std::string& path, int n);

/// Creates the file that a stored file is unpacked into, as a new file at `name`
/// (relative to the directory descriptor `dirFd`, or AT_FDCWD), named `shownPath`
/// in messages; the returned file's Path() is that name.
///
/// With Overwrite::Replace, what already stands at the name is replaced, never
/// opened or followed, as GNU tar and bsdtar do: a plain file, a symbolic link
/// (dangling or not, to a directory too), a hard link to a file elsewhere, a
/// FIFO, a socket or a device node is removed first, so nothing outside the
/// name is written, created or waited for through it, and the other names of a
/// plain file keep their contents. A directory at the name fails as a FileError
/// ("Is a directory"). The name is left alone when what stands there is the
/// archive being read (`archive`'s device and inode): LeftStanding::TheArchive.
/// With Overwrite::Never, anything at the name is left as it is:
/// LeftStanding::WhatStands. With Overwrite::KeepBoth the file is made at the
/// first of the name and its NumberedName from 2 on that nothing stands at,
/// again without opening or following anything there; Path() tells which.
std::variant<File, LeftStanding> CreateDestinationFile(int dirFd, const std::string& name,
                                                       const std::string& shownPath, const FileIdentity& archive,
                                                       Overwrite overwrite = Overwrite::Replace);

} // namespace vantrel

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "base/FileIdentity.h"

namespace vantrel {

/// What stands at a file's name when an unpack asks before replacing it, as
/// lstat saw it: never opened, never followed.
struct StandingFile {
    enum class Kind {
        File,      ///< a regular file
        Link,      ///< a symbolic link (its own size and date, not its target's)
        Directory, ///< a directory, which no file replaces
        Other,     ///< a FIFO, a socket, a device node
    };
    Kind kind = Kind::File;
    /// Device and inode, size and modification time: what is replaced after
    /// the answer must still be this, or it is asked about anew.
    FileIdentity identity;
};

/// The question an unpack asks before it replaces what stands at a file's name.
struct ReplaceQuestion {
    std::string entry;       ///< the stored name, as messages show it
    std::string destination; ///< the file's path, as messages show it
    StandingFile standing;
    std::int64_t storedSize = 0;
    /// The stored file's date: the archive's modification time, since the
    /// archive keeps no date for the files it holds.
    std::int64_t storedModifiedSeconds = 0;
};

/// What to do with the file a ReplaceQuestion names.
enum class ReplaceAnswer {
    Replace,  ///< write the stored file in its place (only while it is still the file asked about)
    Skip,     ///< leave it as it stands and write nothing
    KeepBoth, ///< leave it and write the stored file beside it, as "name (2).ext" (unsnarv -k's naming)
    Cancel,   ///< write nothing of this entry nor of any after it
};

/// What an unpack does after a file that could not be written for a reason of
/// its destination.
enum class AfterFailure {
    Fail, ///< end the unpack with the error
    GoOn, ///< go on with the next entry
    Stop, ///< end the unpack there without an error, as a cancel does
};

} // namespace vantrel

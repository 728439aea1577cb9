// SPDX-License-Identifier: GPL-3.0-or-later
#include "scratch/OpenDirectory.h"

#include <fcntl.h>

namespace vantrel {

// Opens a directory, handing openat's result straight to an owner.
OwnedFd OpenDirectoryAt(int dirFd, const char* name)
{
    // O_NOFOLLOW covers only the last piece of `name`; earlier links are followed.
    return OwnedFd(::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

} // namespace vantrel

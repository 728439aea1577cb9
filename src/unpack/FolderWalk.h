// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/OwnedFd.h"

namespace vantrel {

/// How a walk below the target resolves a folder that stands already: by the
/// kernel's openat2, which refuses any link on the way in one call, where it
/// has it; or piece by piece with openat, which a walk always falls back to
/// (an older kernel, or a seccomp filter that refuses openat2).
enum class WalkMethod { Openat2, Openat };

/// The method for the walks that follow, in the whole process; Openat2 still
/// falls back where the kernel refuses it. For the tests of both ways.
void SetWalkMethod(WalkMethod method);

/// The method the next walk uses: Openat once the kernel has refused openat2.
WalkMethod CurrentWalkMethod();

/// Opens the target directory by its path, creating what is missing of it
/// along that path. The target is the user's choice: a link there, or on the
/// way to it, is followed; unless `followLink` is false, when a link at the
/// target's own name is refused (a target that was none when the unpack began
/// and is opened again). `target` "" is the current directory. Throws a
/// FileError naming the target with the real cause ("Not a directory" for a
/// target below a file, the refused permission, ...).
OwnedFd OpenTarget(const std::string& target, bool followLink = true);

/// True when a symbolic link stands at `target`'s own name.
bool TargetIsLink(const std::string& target);

/// Where WalkBelow stopped at a link instead of entering a directory.
struct Walked {
    OwnedFd fd;                 ///< the directory; none when a link stood on the way
    std::string link;           ///< then the link's path, `shownPrefix` and the pieces up to it
};

/// Opens the directory `below` ('/'-separated pieces; empty and "." pieces
/// stay where they are, ".." is never given) relative to the directory `from`,
/// one piece at a time, making each that is missing, never by a path lookup
/// below `from`, never through a link, whoever put it there and whenever.
/// Messages name a piece by `shownPrefix` followed by the pieces up to it.
/// Throws a FileError naming the folder that cannot be made or entered, with
/// its cause ("Not a directory" where a file stands).
Walked WalkBelow(int from, std::string_view below, const std::string& shownPrefix);

} // namespace vantrel

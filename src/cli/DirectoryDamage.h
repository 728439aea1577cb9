// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace vantrel {

/// What ended a reading of an archive's directory early.
struct DirectoryDamage {
    std::string message;       ///< the error's message (its first line), which names the archive
    std::string detail;        ///< FormatError::Detail, a line of its own
    bool notAnArchive = false; ///< FormatError::IsNotAnArchive: show nothing of it as a directory
};

} // namespace vantrel

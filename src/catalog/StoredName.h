// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>

#include "encodings/CodePage.h"

namespace vantrel {

/// A stored name split into the file's own name and its folder path.
struct StoredNameParts {
    std::string_view name;                  ///< after the last backslash
    std::optional<std::string_view> folder; ///< up to and including it; empty when the
                                            ///< name's only backslash is its first byte
};

/// Splits a stored name at its last backslash (multibyte-aware):
///   readme.txt -> readme.txt in ""; docs\img\logo.png -> logo.png in docs\img\;
///   \readme.txt -> \readme.txt in no folder; \docs\a.txt -> a.txt in \docs\.
StoredNameParts SplitStoredName(std::string_view stored, const CodePage& codePage);

} // namespace vantrel

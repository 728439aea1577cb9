// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "encodings/CodePage.h"

namespace vantrel {

/// The kinds of file that the list tells apart by their extensions; the window
/// shows each with a picture of its own.
enum FileKind : int {
    kKindPlain = 0,
    kKindProgram = 1,
    kKindPicture = 2,
    kKindText = 3,
    kKindSound = 4,
};

/// How many kinds there are: 0 to kFileKindCount - 1.
inline constexpr int kFileKindCount = kKindSound + 1;

/// The kind of a file by the extension after its last dot, letter case ignored.
FileKind GetFileKind(std::string name, const CodePage& codePage);

} // namespace vantrel

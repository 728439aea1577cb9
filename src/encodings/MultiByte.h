// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "encodings/CodePage.h"

namespace vantrel {

// Searches over byte strings in a code page that step over a double-byte
// character as one unit, so that a trail byte with the value of '\' or '.' is
// never taken for a separator.

/// Index of the last character equal to `c` (an ASCII character), if any.
std::optional<std::size_t> FindLastChar(std::string_view s, char c,
                                        const CodePage& codePage);

/// True when the last character of `s` is `c`; false for an empty string.
bool EndsWithChar(std::string_view s, char c, const CodePage& codePage);

/// The pieces of `s` between the separators '\' and '/' (both, since the file
/// system takes both); empty pieces included.
std::vector<std::string_view> SplitPathPieces(std::string_view s,
                                              const CodePage& codePage);

/// True when a piece of `s`, cut at '\' and '/', is exactly "..".
bool HasParentPiece(std::string_view s, const CodePage& codePage);

/// `s` with every '\' character turned into '/'; trail bytes are left alone.
std::string BackslashesToSlashes(std::string_view s, const CodePage& codePage);

/// `s` with ASCII letters upper-cased; trail bytes are left alone.
std::string ToUpper(std::string_view s, const CodePage& codePage);

/// `s` with trailing blanks, tabs and line ends removed.
std::string_view TrimTrailingSpace(std::string_view s, const CodePage& codePage);

} // namespace vantrel

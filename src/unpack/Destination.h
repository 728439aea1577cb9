#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/CodePage.h"

namespace vantrel {

/// The one place that decides where a stored file goes below a chosen directory.
///
/// Returns nothing when the record's folder path or its name, cut at '\' and '/',
/// has a ".." piece: nothing is ever written outside `targetDir`. Otherwise the
/// destination is `targetDir`, a '/' unless it already ends with one, the part of
/// `folderPath` from `prefixLength` on with '\' turned into '/', then `name`; the
/// folder part and the name are converted from the code page to UTF-8.
/// The ".." check is made once more on the converted text, since a byte that does
/// not decode could have hidden a separator behind it from the first check.
/// `targetDir` is a file-system path (UTF-8); "" stands for the current directory.
/// The file command passes the folder path "" (all files land directly in the target).
std::optional<std::string> DestinationFor(std::string_view targetDir, std::string_view folderPath,
                                          std::size_t prefixLength, std::string_view name,
                                          const CodePage& codePage = CurrentCodePage());

/// As DestinationFor, but only the directory part (ending with '/'), for creating it.
/// It checks the folder path alone: create it only for a record whose DestinationFor
/// gave a destination, so that a skipped record leaves no directory behind.
std::optional<std::string> DestinationDirFor(std::string_view targetDir, std::string_view folderPath,
                                             std::size_t prefixLength,
                                             const CodePage& codePage = CurrentCodePage());

} // namespace vantrel

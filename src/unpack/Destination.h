#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "encodings/CodePage.h"

namespace vantrel {

/// The one place that decides where a stored file goes below a chosen directory.
///
/// Returns nothing when the record's folder path or its name fails the traversal
/// check: nothing is ever written outside `targetDir`. A piece (between '\' or
/// '/', as the check cuts them) fails when it is exactly "..", or when it decodes
/// to something the check on the stored bytes did not see (a '/' or '\' that
/// would make more pieces of it, a NUL that would end the path early, or "..").
/// Otherwise the destination is `targetDir`, a '/' unless it already ends with
/// one, then the part of `folderPath` from `prefixLength` on followed by `name`,
/// each piece written by CodePage::ToFileName (a "." folder stays the folder
/// itself), with '/' between them. `targetDir` is a file-system path (UTF-8);
/// "" stands for the current directory. The file command passes the folder
/// path "" (all files land directly in the target).
std::optional<std::string> DestinationFor(std::string_view targetDir, std::string_view folderPath,
                                          std::size_t prefixLength, std::string_view name,
                                          const CodePage& codePage);

/// As DestinationFor, but only the directory part (ending with '/'), for creating it.
/// It checks the folder path alone: create it only for a record whose DestinationFor
/// gave a destination, so that a skipped record leaves no directory behind.
std::optional<std::string> DestinationDirFor(std::string_view targetDir, std::string_view folderPath,
                                             std::size_t prefixLength,
                                             const CodePage& codePage);

} // namespace vantrel

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "encodings/CodePage.h"
#include "unpack/StoredEntry.h"

namespace vantrel {

/// Where one stored entry lands, decided once and passed on to everything that
/// writes it, reports it or compares it with another.
struct Landing {
    /// Where the file goes; nothing when the entry would leave the target.
    std::optional<std::string> destination;
    /// The whole stored name as messages show it (CodePage::ToUtf8).
    std::string shown;

    bool Lands() const { return destination.has_value(); }
    /// The destination up to its last '/' (the directory that holds the file;
    /// an entry with no name lands at its folder's directory itself). Only for
    /// an entry that lands.
    std::string Directory() const { return destination->substr(0, destination->rfind('/') + 1); }
};

/// The one place that decides where a stored file goes below a chosen directory.
///
/// Gives no destination when the entry's folder path or its name fails the
/// traversal check: nothing is ever written outside `targetDir`. A piece
/// (between '\' or '/', as the check cuts them) fails when it is exactly "..",
/// or when it decodes to something the check on the stored bytes did not see (a
/// '/' or '\' that would make more pieces of it, a NUL that would end the path
/// early, or ".."). Otherwise the destination is `targetDir`, a '/' unless it
/// already ends with one, then the part of the folder path from the entry's
/// folderFrom on followed by its Name(), each piece written by
/// CodePage::ToFileName (a "." folder stays the folder itself), with '/' between
/// them. An entry with an empty name lands at its folder's directory (ending
/// with '/'), which the check of the folder path alone decides. `targetDir` is a
/// file-system path (UTF-8); "" stands for the current directory. The file
/// command passes the folder path "" (all files land directly in the target).
Landing DestinationFor(std::string_view targetDir, const StoredEntry& entry, const CodePage& codePage);

} // namespace vantrel

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "encodings/CodePage.h"

namespace vantrel {

/// One entry of the archive that a pack is made like.
struct LikeEntry {
    std::string nameField;   ///< the whole name field, byte for byte (its NUL, and what follows it)
    std::int32_t size = 0;
    bool folderEntry = false; ///< its name ends with a backslash: it makes its folder, and holds no file
    /// Where an unpack into a folder puts it, below that folder ('/' between
    /// pieces, "." and empty pieces left out; a folder entry's ends with '/',
    /// "/" for the top); none for an entry an unpack leaves out (a ".." piece).
    std::optional<std::string> landing;
};

/// The directory of an existing archive, read for its order, its code page
/// and its name fields.
struct LikeArchive {
    std::string path;
    CodePage codePage = CodePage::Auto(); ///< the page its names are read in
    std::vector<LikeEntry> entries;
    /// The bytes after its last stored file, which a pack does not take over.
    std::uint64_t bytesAfterData = 0;
};

/// Reads the archive at `path`; its names in `codePage`, or when none is
/// given in the page that the unpack's Automatic chooses for them. Throws a
/// FileError or FormatError as the unpack's reading does.
LikeArchive ReadLikeArchive(const std::string& path, const std::optional<CodePage>& codePage);

/// A landing of DestinationFor below "" as LikeEntry::landing gives it: the
/// "./" and every "." or empty piece left out.
std::string LandingKey(const std::string& destination);

} // namespace vantrel

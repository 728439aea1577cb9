// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "catalog/Catalog.h"
#include "encodings/CodePage.h"
#include "unpack/RecordChoice.h"

namespace vantrel {

/// What `unsnarv -t` found in the stored files.
struct StoredFilesTest {
    std::size_t tested = 0;            ///< the records checked, up to the first damaged one
    std::optional<std::string> damage; ///< the first damaged record, as an error message naming the archive
};

/// `unsnarv -t` after the directory has been read whole: every record that
/// `choice` takes, in directory order, must lie wholly within the archive of
/// `fileLength` bytes (RangeDamage): a negative size, a range before the start
/// or past the end is damage, and the first such record is named
/// (`"x.snarv" is damaged: the stored file "d\b.txt" ends 7 bytes past the end
/// of the file.`).
StoredFilesTest TestStoredFiles(const std::string& shownName, const Catalog& catalog, RecordChoice& choice,
                                std::uint64_t fileLength, const CodePage& codePage);

} // namespace vantrel

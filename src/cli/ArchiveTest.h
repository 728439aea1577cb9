// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "cli/ArchiveInput.h"
#include "cli/DirectoryDamage.h"
#include "cli/Listing.h"
#include "unpack/MemberSelection.h"

namespace vantrel {

/// What `unsnarv -t` found in the stored files.
struct StoredFilesTest {
    std::size_t tested = 0;            ///< the records checked, up to the first damaged one
    std::optional<std::string> damage; ///< the first damaged record, as an error message naming the archive
    /// A directory that a later reading met damaged, though the outline's did not
    /// (the file was changed meanwhile): nothing is known about the stored files.
    std::optional<DirectoryDamage> directory;
};

/// `unsnarv -t` after `outline`, a whole reading of the directory without
/// damage: every entry that `selection` (reading names in the outline's page)
/// takes, in directory order, must lie wholly within the archive
/// (RangeDamage): a negative size, a range before the start or past the end is
/// damage, and the first such entry is named (`"x.snarv" is damaged: the stored
/// file "d\b.txt" ends 7 bytes past the end of the file.`).
///
/// The entries stream past as `unsnarv -l` reads them and are not kept: the
/// test wants nothing of the folders but what the selection asks of each stored
/// name, so no folder index is built, and ten million entries cost no more
/// memory than ten. Where `selection` wants the stored names, or `archive` is a
/// stream whose stored files are still to be read (ReadStoredFiles), one reading
/// more comes before, for them.
StoredFilesTest TestStoredFiles(ArchiveInput& archive, const DirectorySource& readDirectory,
                                const ListingOutline& outline, MemberSelection& selection);

} // namespace vantrel

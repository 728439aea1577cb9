// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "catalog/Catalog.h"
#include "encodings/CodePage.h"
#include "unpack/RecordChoice.h"
#include "unpack/StoredFileCopy.h"
#include "unpack/UnpackCounts.h"
#include "unpack/UnpackObserver.h"

namespace vantrel {

/// The one unpack of a catalog's records that both programs run: the records
/// `choice` takes, in the catalog's order, each through UnpackRun::UnpackEntry
/// with the archive checked against its identity (the catalog's
/// m_archiveIdentity). Each lands below `targetDir` under its folder path from
/// the choice's landing on; a record without a folder (\readme.txt) lands at
/// the top of the target without its leading backslash. `observer` hears Begin
/// with the number of records taken and TotalBytes with their bytes, then for
/// each Continue, what became of it and EntryDone, and at the end End with the
/// counts, which are returned; an answer that ends the run (UnpackRun::Ended)
/// leaves the later records untouched. What stands at a file's name is dealt
/// with as `overwrite` says.
UnpackCounts UnpackRecords(const LoadedArchive& archive, const Catalog& catalog, RecordChoice& choice,
                           const std::string& targetDir, const CodePage& codePage, UnpackObserver& observer,
                           Overwrite overwrite = Overwrite::Replace);

/// The one rule of which records a folder unpack writes and where each goes:
/// the viewer's "Unsnarv folder to..." unpacks through it.
///
/// With `folder`, a folder path ending with a backslash (art\maps\town\): every
/// record whose folder path begins with it, compared byte for byte, so the
/// folder with all its subfolders and no sibling that merely begins the same
/// way (townhall\); each lands below `targetDir` under the part of its folder
/// path from the folder's own name on (town\inn\x.txt -> targetDir/town/inn/x.txt).
/// Records without a folder are never taken.
/// Without `folder`: every record, under its whole folder path; one without a
/// folder (\readme.txt) lands at the top of the target without its leading
/// backslash. UnpackRecords with FolderRecords, of the archive at `archivePath`.
UnpackCounts UnpackFolder(const std::string& archivePath, const Catalog& catalog,
                          const std::optional<std::string>& folder, const std::string& targetDir,
                          const CodePage& codePage, UnpackObserver& observer, Overwrite overwrite = Overwrite::Replace);

} // namespace vantrel

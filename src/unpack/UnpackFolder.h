#pragma once

#include <optional>
#include <string>

#include "base/CodePage.h"
#include "catalog/Catalog.h"
#include "unpack/UnpackObserver.h"
#include "unpack/UnpackRun.h"

namespace vantrel {

/// The one rule of which records a folder unpack writes and where each goes:
/// the viewer's "Unsnarv folder to..." and unsnarv both unpack through it.
///
/// With `folder`, a folder path ending with a backslash (art\maps\town\): every
/// record whose folder path begins with it, compared byte for byte, so the
/// folder with all its subfolders and no sibling that merely begins the same
/// way (townhall\); each lands below `targetDir` under the part of its folder
/// path from the folder's own name on (town\inn\x.txt -> targetDir/town/inn/x.txt).
/// Records without a folder are never taken.
/// Without `folder`: every record, under its whole folder path; one without a
/// folder (\readme.txt) lands at the top of the target without its leading
/// backslash.
///
/// The records are visited in the catalog's order and each goes through
/// UnpackRun::UnpackEntry, with the archive at `archivePath` checked against the
/// catalog's m_archiveIdentity. `observer` hears Begin with the number of
/// records taken, then for each Continue, what became of it and EntryDone.
UnpackCounts UnpackFolder(const std::string& archivePath, const Catalog& catalog,
                          const std::optional<std::string>& folder, const std::string& targetDir,
                          const CodePage& codePage, UnpackObserver& observer);

/// The same of an archive opened by another name than it is shown by (standard
/// input's private copy); `archive`'s identity is the catalog's.
UnpackCounts UnpackFolder(const LoadedArchive& archive, const Catalog& catalog,
                          const std::optional<std::string>& folder, const std::string& targetDir,
                          const CodePage& codePage, UnpackObserver& observer);

} // namespace vantrel

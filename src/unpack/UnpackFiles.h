// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "encodings/CodePage.h"
#include "unpack/StoredFileCopy.h"
#include "unpack/UnpackCounts.h"
#include "unpack/UnpackObserver.h"

namespace vantrel {

/// A file that "Unsnarv files to..." writes: its name, which is also its name
/// on disk, directly in the target, and where its bytes are.
struct NamedFile {
    std::string name;
    StoredRange range;
};

/// The viewer's file unpack: each of `files` in turn through
/// UnpackRun::UnpackEntry, directly into `targetDir`, heard by `observer` as
/// UnpackRecords is (Begin with their number, TotalBytes, Continue, what became
/// of each, EntryDone, End), and ended as it is by an answer that ends the run.
/// What stands at a file's name is dealt with as `overwrite` says. `files`
/// must not change while it runs.
UnpackCounts UnpackFiles(const LoadedArchive& archive, const std::vector<NamedFile>& files,
                         const std::string& targetDir, const CodePage& codePage, UnpackObserver& observer,
                         Overwrite overwrite = Overwrite::Replace);

} // namespace vantrel

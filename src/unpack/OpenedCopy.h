#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "encodings/CodePage.h"
#include "unpack/SkippedEntry.h"
#include "unpack/StoredFileCopy.h"

namespace vantrel {

/// A stored file copied out of the archive for another program to open.
struct OpenedCopy {
    std::string path;                    ///< the copy; empty when the file was left out
    std::optional<SkippedEntry> skipped; ///< why it was left out
};

/// Writes the stored file `name` (bytes in `range` of `archive`) into `folder`, a
/// fresh folder of the window's own that holds nothing yet, through UnpackRun as
/// every unpack writes a file: the same name on disk, the same traversal check
/// (a name with a ".." piece is left out, and says so), the same check that the
/// archive is still the one that was loaded. The copy is then made read-only and
/// not executable (mode 0400): an edit is not lost silently in a copy that goes
/// when the window ends, and nothing runs it. Errors throw as in UnpackRun.
OpenedCopy CopyForOpening(const LoadedArchive& archive, const std::string& folder, std::string_view name,
                          const StoredRange& range, const CodePage& codePage);

} // namespace vantrel

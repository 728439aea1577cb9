// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/FileIdentity.h"
#include "encodings/CodePage.h"
#include "unpack/SkippedEntry.h"
#include "unpack/StoredFileCopy.h"

namespace vantrel {

/// A stored file copied out of the archive for another program to open.
struct OpenedCopy {
    std::string path;                    ///< the copy; empty when the file was left out
    std::optional<SkippedEntry> skipped; ///< why it was left out
    FileIdentity identity;               ///< of the copy as it was made, read-only
};

/// Writes the stored file `name` (bytes in `range` of `archive`) into `folder`, a
/// fresh folder of the window's own that holds nothing yet, through UnpackRun as
/// every unpack writes a file: the same name on disk, the same traversal check
/// (a name with a ".." piece is left out, and says so), the same check that the
/// archive is still the one that was loaded. The copy is then made read-only and
/// not executable (mode 0400), so that nothing runs it and an application that
/// edits it has to mean it. Errors throw as in UnpackRun.
OpenedCopy CopyForOpening(const LoadedArchive& archive, const std::string& folder, std::string_view name,
                          const StoredRange& range, const CodePage& codePage);

/// True when the copy at `copy.path` no longer holds the stored file's bytes: an
/// application changed it, in place or by putting another file at its name. The
/// copy unchanged since it was made (the same file, size and modification time)
/// is not read; otherwise its bytes are compared with the stored ones, so that a
/// file saved again as it was counts as unchanged. Where the stored bytes cannot
/// be read any more (the archive gone or changed), a copy that is not as it was
/// made counts as changed: an edit is never taken for no edit. Nothing at the
/// name, or something that is not a regular file, holds nothing to keep: false.
bool IsOpenedCopyChanged(const OpenedCopy& copy, const LoadedArchive& archive, const StoredRange& range);

/// Writes the bytes of the file at `source` to `destination`. They go to a new
/// hidden file beside the destination first, which takes the destination's name
/// only once it is complete: what stood at the name (a symbolic link included,
/// which is replaced, never followed) keeps its bytes until then, and an error
/// leaves no partial file behind. The new file has mode 0666 less the umask.
/// Throws a FileError naming the file that failed.
void SaveFileAs(const std::string& source, const std::string& destination);

} // namespace vantrel

#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "base/CodePage.h"
#include "catalog/Catalog.h"
#include "unpack/StoredFileCopy.h"
#include "unpack/UnpackCounts.h"

namespace vantrel {

class Console;

struct ExtractionRequest {
    std::string targetDir;             ///< file-system path of the directory to write below
    std::optional<std::string> folder; ///< a folder path (art\maps\town\); none for all
    bool quiet = false;                ///< no line per file written
    Overwrite overwrite = Overwrite::Replace; ///< what happens where something stands at a file's name
    std::size_t printFrom = 0;         ///< destinations are printed from this byte on
};

struct ExtractionCounts {
    UnpackCounts unpack;     ///< what the unpack did
    bool folderFound = true; ///< false when no folder path lies in the requested folder
};

/// Writes the archive's stored files below the target directory, as UnpackFolder
/// does: without a folder every record (a record without a folder at the top,
/// without its leading backslash); with one, exactly what the viewer's folder
/// command writes for it. Prints each file written and folder made unless quiet,
/// and a warning for each entry left out. A file that cannot be written (a name
/// the file system refuses, a directory in the way, a permission) gets its
/// message and the rest is written; a line at the end sums up what was not
/// written ("2 of 316 files could not be written"). An error of the archive (it
/// is gone, has changed or ends early) ends the run at once with its FileError
/// or FormatError; the files written before stay.
ExtractionCounts ExtractArchive(const LoadedArchive& archive, const Catalog& catalog,
                                const ExtractionRequest& request, const CodePage& codePage,
                                Console& console);

} // namespace vantrel

#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "base/CodePage.h"
#include "catalog/Catalog.h"
#include "unpack/StoredFileCopy.h"

namespace vantrel {

class Console;

struct ExtractionRequest {
    std::string targetDir;             ///< file-system path of the directory to write below
    std::optional<std::string> folder; ///< a folder path (art\maps\town\); none for all
    bool quiet = false;                ///< no line per file written
    std::size_t printFrom = 0;         ///< destinations are printed from this byte on
};

struct ExtractionCounts {
    std::size_t written = 0;
    std::size_t skipped = 0; ///< entries left out with a warning (UnpackRun says which)
    bool folderFound = true; ///< false when no folder path lies in the requested folder
};

/// Writes the archive's stored files below the target directory, as UnpackFolder
/// does: without a folder every record (a record without a folder at the top,
/// without its leading backslash); with one, exactly what the viewer's folder
/// command writes for it. Prints each file written and folder made unless quiet,
/// and a warning for each entry left out. The first file that cannot be written
/// ends the run with its FileError or FormatError; the files written before stay.
ExtractionCounts ExtractArchive(const LoadedArchive& archive, const Catalog& catalog,
                                const ExtractionRequest& request, const CodePage& codePage,
                                Console& console);

} // namespace vantrel

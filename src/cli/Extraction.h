// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "catalog/Catalog.h"
#include "encodings/CodePage.h"
#include "unpack/RecordChoice.h"
#include "unpack/StoredFileCopy.h"
#include "unpack/UnpackCounts.h"

namespace vantrel {

class Console;

struct ExtractionRequest {
    std::string targetDir;             ///< file-system path of the directory to write below
    RecordChoice* choice = nullptr;    ///< which records, and where they land; null: all, under their whole paths
    bool quiet = false;                ///< no line per file written
    bool progress = false;             ///< a status line of the files done, where standard error is a terminal
    Overwrite overwrite = Overwrite::Replace; ///< what happens where something stands at a file's name
    std::size_t printFrom = 0;         ///< destinations are printed from this byte on
};

/// Writes the chosen stored files below the target directory, through
/// UnpackRecords: a record without a folder lands at the top, without its
/// leading backslash; a chosen folder lands as the viewer's folder command
/// writes it (MemberSelection). With `progress`, a status line on a terminal
/// tells how many of the entries are done, redrawn by time, not per file.
/// Prints each file written and folder made unless quiet,
/// and a warning for each entry left out. A file that cannot be written (a name
/// the file system refuses, a directory in the way, a permission) gets its
/// message and the rest is written; a line at the end sums up what was not
/// written ("2 of 316 files could not be written"). An error of the archive (it
/// is gone, has changed or ends early) ends the run at once with its FileError
/// or FormatError; the files written before stay. A stop asked for by
/// RequestCopyStop (unsnarv's signals) ends it too: the file being written is
/// discarded and named ("interrupted: "docs/big.bin" was not finished"), and
/// CopyStopped is thrown; between two files it ends with "interrupted".
UnpackCounts ExtractArchive(const LoadedArchive& archive, const Catalog& catalog,
                                const ExtractionRequest& request, const CodePage& codePage,
                                Console& console);

} // namespace vantrel

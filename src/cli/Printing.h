// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

#include "base/File.h"
#include "catalog/Catalog.h"
#include "encodings/CodePage.h"
#include "unpack/RecordChoice.h"
#include "unpack/StoredFileCopy.h"

namespace vantrel {

/// `unsnarv -p`: the bytes of every record that `choice` takes, in directory
/// order, one after the other to `output` (standard output), each through
/// CopyStoredBytesTo. A record whose stored name ends with a backslash is a
/// folder and has none. Nothing else goes to `output`. An error of the archive
/// (it changed, a stored file ends early) or of the output ends it. Returns the
/// number of files printed.
std::size_t PrintMembers(const LoadedArchive& archive, const Catalog& catalog, RecordChoice& choice,
                         const CodePage& codePage, File& output);

} // namespace vantrel

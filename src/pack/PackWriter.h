// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

#include "archive/ByteStreams.h"
#include "pack/PackPlan.h"
#include "pack/PackTree.h"

namespace vantrel {

/// Writes the archive that `plan` describes to `sink` through the checked
/// ArchiveWriter: the directory, then each file's bytes read from disk in the
/// same order. Each file is opened again below its PATH's folder without
/// following a link on the way or at its name, must still be the file the
/// walk found (a regular file of the same device and inode) and must give
/// exactly the size found then: otherwise a FileError names it. `packed` hears
/// each stored file's path (as messages show it) once its bytes are written.
/// A RequestCopyStop ends it with CopyStopped between two chunks.
void WritePack(const PackTree& tree, const PackPlan& plan, ByteSink& sink,
               const std::function<void(const std::string&)>& packed = {});

} // namespace vantrel

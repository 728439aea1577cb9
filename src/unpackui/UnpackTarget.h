// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace vantrel {

/// Where the unpack commands' folder picker opens: the folder last unpacked
/// into, remembered across runs, while it is still a folder; otherwise the
/// home folder. Bytes, as the file system spells the path.
std::string StartingUnpackFolder();

/// Remembers `folder` (bytes) as the folder last unpacked into, for this run
/// and later ones. It is kept as bytes, so a path that is no UTF-8 survives.
void RememberUnpackFolder(const std::string& folder);

} // namespace vantrel

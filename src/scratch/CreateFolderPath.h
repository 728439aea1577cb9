// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace vantrel {

/// Creates every directory along `path` ('/'-separated) that does not exist
/// yet, outermost first. True only when this call created the directory named
/// by the whole path. Never recurses, so any depth is safe.
bool CreateFolderPath(const std::string& path);

} // namespace vantrel

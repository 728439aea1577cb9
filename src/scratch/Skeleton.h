// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <deque>
#include <string>

#include "encodings/CodePage.h"

namespace vantrel {

/// Creates the scratch directory of every folder path (of many, on several
/// threads: in no set order; the tree shows them in name order), the
/// top-level path "" standing for the root itself, which is made with mode 0700.
/// Folder paths with a ".." piece get no directory. Nothing is created unless
/// the root is a real directory owned by the user with no access for others.
void CreateSkeleton(const std::string& root, const std::deque<std::string>& folderList,
                    const CodePage& codePage);

} // namespace vantrel

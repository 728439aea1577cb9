// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vantrel {

/// Deletes every file and directory below `path`, at any depth, keeping `path`
/// itself. Does nothing unless `path` is a real directory (not a symbolic link)
/// owned by the user with no access for others; never follows a symbolic link
/// and never leaves `path`. Reports nothing.
void EmptyFolder(const std::string& path);

/// Walks the directories below `root`, depth first, each directory's subtree
/// before its next sibling, siblings in the order the file system lists them,
/// never following a symbolic link. Plain files and links met on the way are
/// deleted. For each directory `addItem(parent, name)` is called with the
/// handle that `addItem` returned for the parent directory (0 for the root's
/// children) and the directory's raw name; it returns the handle for that
/// directory. Does nothing when the root fails the ownership checks.
void WalkSkeleton(const std::string& root,
                  const std::function<std::size_t(std::size_t parent, std::string_view name)>& addItem);

} // namespace vantrel

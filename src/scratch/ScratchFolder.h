#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "base/CodePage.h"

namespace vantrel {

/// The scratch root: the user's temporary directory ($XDG_RUNTIME_DIR when it
/// is an absolute path, else $TMPDIR, else /tmp) followed by "Vantrel/".
/// Computed from the environment; nothing on disk is touched.
std::string DefaultScratchRoot();

/// Creates every directory along `path` ('/'-separated) that does not exist
/// yet, outermost first. True only when this call created the directory named
/// by the whole path. Never recurses, so any depth is safe.
bool CreateFolderPath(const std::string& path);

/// Deletes every file and directory below `path`, at any depth, keeping `path`
/// itself. Does nothing unless `path` is a real directory (not a symbolic link)
/// owned by the user with no access for others; never follows a symbolic link
/// and never leaves `path`. Reports nothing.
void EmptyFolder(const std::string& path);

/// The scratch path of a folder path: `root` followed by the folder path with
/// its '\' separators turned into '/'.
std::string ScratchPathOf(const std::string& root, std::string_view folderPath,
                          const CodePage& codePage = CurrentCodePage());

/// Creates the scratch directory of every folder path in list order, the
/// top-level path "" standing for the root itself, which is made with mode 0700.
/// Folder paths with a ".." piece get no directory. Nothing is created unless
/// the root is a real directory owned by the user with no access for others.
void CreateSkeleton(const std::string& root, const std::deque<std::string>& folderList,
                    const CodePage& codePage = CurrentCodePage());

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

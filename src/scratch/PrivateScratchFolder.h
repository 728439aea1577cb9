// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "base/OwnedFd.h"

namespace vantrel {

/// A running window's own folder below the scratch root, so that two windows
/// never empty each other's skeleton. It is made like mkdtemp makes a folder
/// (a fresh random name, mode 0700) and holds:
///
///     <scratch root>/window-XXXXXX/            Path(): the window's private folder
///     <scratch root>/window-XXXXXX/skeleton/   SkeletonRoot(): what the loader fills
///                                               and the tree walks
///
/// Files of the window's own belong beside skeleton/, never inside it, since the
/// skeleton holds directories only. The folder is locked (flock, on the folder's
/// own descriptor) for as long as the object lives: a folder below the scratch
/// root whose lock nobody holds is the leftover of a run that was killed, and
/// the next window to start removes it.
///
/// Where the scratch root cannot be used (another user owns it, it is a link, or
/// its access cannot be made private), the folder is made in $TMPDIR, else /tmp,
/// as Vantrel-window-XXXXXX, so that the tree still works.
///
/// Everything goes through descriptors and never follows a symbolic link.
class PrivateScratchFolder {
public:
    /// No folder: Path() and SkeletonRoot() are empty.
    PrivateScratchFolder() = default;

    /// Opens the scratch root (created with mode 0700 when missing, made 0700 when
    /// it is ours with access for others), removes the leftovers of killed runs
    /// below it, and makes a fresh locked folder there, or elsewhere as above.
    /// Holds no folder only when no place at all would take one.
    static PrivateScratchFolder Create(const std::string& scratchRoot);

    PrivateScratchFolder(PrivateScratchFolder&& other) noexcept;
    PrivateScratchFolder& operator=(PrivateScratchFolder&& other) noexcept;
    PrivateScratchFolder(const PrivateScratchFolder&) = delete;
    PrivateScratchFolder& operator=(const PrivateScratchFolder&) = delete;
    /// Removes the folder (Remove).
    ~PrivateScratchFolder();

    /// The private folder, ending with '/'; empty when there is none.
    const std::string& Path() const { return m_strPath; }
    /// The skeleton's root inside it, ending with '/'; empty when there is none.
    std::string SkeletonRoot() const;
    /// False when the folder had to be made outside the scratch root.
    bool IsBelowScratchRoot() const { return !m_strScratchRoot.empty(); }

    /// True when `path` (absolute, links resolved) lies in a window's private folder
    /// below `scratchRoot`, or in one made outside it ($TMPDIR or /tmp, as
    /// Vantrel-window-XXXXXX), any window's, running or gone: a file there is a
    /// copy out of an archive that goes with its window. Looks at nothing but the
    /// names, beyond resolving the scratch root's own links.
    static bool HoldsPath(const std::string& path, const std::string& scratchRoot);

    /// A fresh, empty folder `prefix`XXXXXX beside skeleton/ (mode 0700, a new
    /// random name, as mkdtemp makes one), for files of the window's own: they
    /// go with the window's folder. Returns its path, ending with '/'. Throws a
    /// FileError when there is no folder or it takes no other.
    std::string MakeFolder(const std::string& prefix) const;

    /// Deletes everything in the folder and the folder itself, releases the lock,
    /// and removes the scratch root too when this was the last folder in it.
    /// Whatever resists stays. Afterwards the object holds no folder.
    void Remove();

    /// As Remove, for a folder whose removal would keep the caller waiting (a
    /// skeleton of ten thousand directories takes seconds on a disk): the folder
    /// is moved out of the way at once, to a fresh name that says it is going
    /// (removing-XXXXXX, or Vantrel-removing-XXXXXX outside the scratch root), so
    /// that its path is free as soon as this returns, and a process of its own,
    /// which outlives the caller, removes it as Remove does. That process holds
    /// the folder's lock until the folder is gone, so no window takes it for a
    /// leftover meanwhile; should it be killed, the lock goes with it and the next
    /// window to start removes the folder as the leftover it then is. Where no
    /// such process can be started, it is Remove. Afterwards the object holds no folder.
    void RemoveInBackground();

private:
    PrivateScratchFolder(OwnedFd parentFd, OwnedFd folderFd, std::string name, std::string path,
                         std::string scratchRoot);

    OwnedFd m_parentFd;         ///< the directory that holds the folder
    OwnedFd m_folderFd;         ///< the folder itself; holds the lock
    std::string m_strName;      ///< the folder's name in its parent
    std::string m_strPath;      ///< its whole path, ending with '/'
    std::string m_strScratchRoot; ///< the scratch root that holds it; empty when elsewhere
};

} // namespace vantrel

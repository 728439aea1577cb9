// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

namespace vantrel {

/// What a TreeWalk does with the entries it meets. Every hook gets the
/// descriptor of the directory that holds the entry and the entry's raw name,
/// so that acting on it never goes through a path that could follow a link.
class TreeWalkHooks {
public:
    virtual ~TreeWalkHooks() = default;

    /// A directory, before its contents; returns the handle that its own
    /// entries will get as `parent`.
    virtual std::size_t EnterDirectory(std::size_t parent, const std::string& name) = 0;
    /// The same directory once everything below it has been walked.
    virtual void LeaveDirectory(int parentFd, const std::string& name) = 0;
    /// Anything that is not a directory: a file, a symbolic link, a device, ...
    virtual void OtherEntry(int parentFd, const std::string& name) = 0;
};

/// Walks everything below the open directory `rootFd`, depth first: each
/// directory's subtree before its next sibling, siblings in the order the file
/// system lists them. Never follows a symbolic link and never goes above
/// `rootFd`. Iterative and with a bounded number of open descriptors, so any
/// depth is safe. The root's own entries get the parent handle 0.
void WalkTree(int rootFd, TreeWalkHooks& hooks);

/// Deletes everything below the open directory `dirFd`, a directory once it is
/// empty, keeping `dirFd` itself. Links are removed as links. Whatever resists
/// stays, and so do the directories above it; nothing is reported.
void RemoveEverythingBelow(int dirFd);

} // namespace vantrel

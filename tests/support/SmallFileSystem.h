// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small file system of a test's own: a tmpfs of a few kilobytes (or one
// mounted read-only), mounted in a child process's own mount namespace, so
// that a full disk or a read-only file system can be met without touching
// the machine's. Root gets the namespace directly; any other user through a
// user namespace, where the machine allows them.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace vantrel::test {

struct SmallFileSystem {
    std::size_t bytes = 64 * 1024; ///< its size
    bool readOnly = false;         ///< mounted read-only (empty)
};

/// What RunOnSmallFileSystem gave.
struct SmallFileSystemRun {
    int status = -1;        ///< what `body` returned; -1 when it did not run or did not exit
    std::string skipReason; ///< why the machine gave no such file system; empty when it did
};

/// Forks a child that mounts `fs` at `mountPoint` (an existing, empty
/// directory) where only it and its own children see it, runs `body` there
/// and exits with its result (2 when it threw). The mount goes with the child:
/// `body` must leave what the test checks outside the mount point. A machine
/// that refuses the namespaces or the mount gives skipReason, for GTEST_SKIP.
SmallFileSystemRun RunOnSmallFileSystem(const std::filesystem::path& mountPoint, const SmallFileSystem& fs,
                                        const std::function<int()>& body);

} // namespace vantrel::test

// SPDX-License-Identifier: GPL-3.0-or-later
#include "scratch/ScratchFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include "scratch/ScratchRoot.h"
#include "scratch/TreeWalk.h"

namespace vantrel {

namespace {

// Hands every directory to the caller and deletes everything else: only
// directories belong in the skeleton.
class SkeletonReader : public TreeWalkHooks {
public:
    explicit SkeletonReader(
        const std::function<std::size_t(std::size_t parent, std::string_view name)>& addItem)
        : m_addItem(addItem)
    {
    }
    std::size_t EnterDirectory(std::size_t parent, const std::string& name) override
    {
        return m_addItem(parent, name);
    }
    // Nothing to undo here: WalkTree carries each handle in its own levels, so leaving a directory
    // needs no bookkeeping.
    void LeaveDirectory(int, const std::string&) override {}
    // Flag 0 makes unlinkat remove a link itself, not its target, and fail on a directory; a
    // failure is ignored and the walk goes on.
    void OtherEntry(int parentFd, const std::string& name) override { ::unlinkat(parentFd, name.c_str(), 0); }

private:
    // Held by reference, not copied, so the caller's function must outlive the reader;
    // WalkSkeleton uses the reader only within its own call.
    const std::function<std::size_t(std::size_t, std::string_view)>& m_addItem;
};

} // namespace

void EmptyFolder(const std::string& path)
{
    // The descriptor lives until the removal returns; a refused root gives an empty one, and
    // nothing is deleted.
    if (const OwnedFd root = OpenScratchRoot(path))
        RemoveEverythingBelow(root.Get());
}

void WalkSkeleton(const std::string& root,
                  const std::function<std::size_t(std::size_t parent, std::string_view name)>& addItem)
{
    const OwnedFd rootFd = OpenScratchRoot(root);
    if (!rootFd)
        return;
    SkeletonReader reader(addItem);
    WalkTree(rootFd.Get(), reader);
}

} // namespace vantrel

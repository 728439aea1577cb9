// SPDX-License-Identifier: GPL-3.0-or-later
#include "scratch/TreeWalk.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/OwnedFd.h"
#include "scratch/OpenDirectory.h"

namespace vantrel {

namespace {

// Directories deeper than this many levels above the current one give up their
// descriptors and get them back through ".." on the way up.
constexpr std::size_t kOpenLevels = 32;

struct Entry {
    std::string name;
    unsigned char type; // a DT_ value; DT_UNKNOWN when the file system does not tell
};

struct Level {
    OwnedFd fd; // empty while the level is far above the current one
    dev_t device = 0;
    ino_t inode = 0;
    std::string name; // in the level above; empty for the root
    std::size_t handle = 0;
    std::vector<Entry> entries;
    std::size_t next = 0;
};

// Every entry of the directory but "." and "..", in the order the file system
// lists them. Read through the level's own descriptor, which the *at calls share
// without minding its position; only the root, whose descriptor is a duplicate
// of the caller's and shares its position, is listed through one of its own.
std::vector<Entry> ReadEntries(int dirFd)
{
    std::vector<Entry> entries;
    alignas(dirent64) char buffer[32 * 1024];
    for (;;) {
        const ssize_t got = ::getdents64(dirFd, buffer, sizeof buffer);
        if (got <= 0)
            return entries;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            entries.push_back({entry->d_name, entry->d_type});
        }
    }
}

std::vector<Entry> ReadRootEntries(int rootFd)
{
    const OwnedFd listFd = OpenDirectoryAt(rootFd, ".");
    return listFd ? ReadEntries(listFd.Get()) : std::vector<Entry>{};
}

bool IsDirectory(int parentFd, const Entry& entry)
{
    if (entry.type != DT_UNKNOWN)
        return entry.type == DT_DIR;
    struct stat st {};
    return ::fstatat(parentFd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

bool Identify(int fd, Level& level)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    level.device = st.st_dev;
    level.inode = st.st_ino;
    return true;
}

// Deletes everything it meets; a directory once it is empty.
class Remover : public TreeWalkHooks {
public:
    std::size_t EnterDirectory(std::size_t, const std::string&) override { return 0; }
    void LeaveDirectory(int parentFd, const std::string& name) override
    {
        ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
    }
    void OtherEntry(int parentFd, const std::string& name) override { ::unlinkat(parentFd, name.c_str(), 0); }
};

// The descriptor of `parent` again, reached from its child through "..". Only
// the very directory that was left is accepted: if the child has been moved
// meanwhile, ".." leads elsewhere and the walk must stop.
OwnedFd Reopen(int childFd, const Level& parent)
{
    OwnedFd fd = OpenDirectoryAt(childFd, "..");
    struct stat st {};
    if (!fd || ::fstat(fd.Get(), &st) != 0 || st.st_dev != parent.device || st.st_ino != parent.inode)
        return {};
    return fd;
}

} // namespace

void WalkTree(int rootFd, TreeWalkHooks& hooks)
{
    std::vector<Level> levels(1);
    levels[0].fd = OwnedFd(::fcntl(rootFd, F_DUPFD_CLOEXEC, 0));
    if (!levels[0].fd)
        return;
    levels[0].entries = ReadRootEntries(levels[0].fd.Get());

    // Levels below the root whose descriptors are open: always the deepest ones.
    std::size_t openLevels = 0;

    while (true) {
        Level& current = levels.back();
        if (current.next == current.entries.size()) {
            if (levels.size() == 1)
                return;
            Level done = std::move(levels.back());
            levels.pop_back();
            Level& parent = levels.back();
            if (parent.fd) {
                --openLevels;
            } else {
                parent.fd = Reopen(done.fd.Get(), parent);
                if (!parent.fd)
                    return;
            }
            done.fd.Reset();
            hooks.LeaveDirectory(parent.fd.Get(), done.name);
            continue;
        }

        Entry& entry = current.entries[current.next++];
        const int parentFd = current.fd.Get();
        if (!IsDirectory(parentFd, entry)) {
            hooks.OtherEntry(parentFd, entry.name);
            continue;
        }
        OwnedFd fd = OpenDirectoryAt(parentFd, entry.name.c_str());
        Level child;
        if (!fd) {
            const int error = errno;
            if (error == ENOTDIR || error == ELOOP) {
                // Replaced by something else since it was listed.
                hooks.OtherEntry(parentFd, entry.name);
            } else if (error != ENOENT) {
                // A directory that cannot be opened has no entries to walk.
                hooks.EnterDirectory(current.handle, entry.name);
                hooks.LeaveDirectory(parentFd, entry.name);
            }
            continue;
        }
        child.handle = hooks.EnterDirectory(current.handle, entry.name);
        child.entries = ReadEntries(fd.Get());
        child.fd = std::move(fd);
        child.name = std::move(entry.name);
        levels.push_back(std::move(child)); // `current` and `entry` are gone from here on

        if (++openLevels > kOpenLevels) {
            // Known by its identity from here on, taken while its descriptor
            // still says which directory it is: only that one is accepted back.
            Level& far = levels[levels.size() - openLevels];
            if (!Identify(far.fd.Get(), far))
                return;
            far.fd.Reset();
            --openLevels;
        }
    }
}

void RemoveEverythingBelow(int dirFd)
{
    Remover remover;
    WalkTree(dirFd, remover);
}

} // namespace vantrel

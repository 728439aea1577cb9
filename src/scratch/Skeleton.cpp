// SPDX-License-Identifier: GPL-3.0-or-later
#include "scratch/Skeleton.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "base/AheadWork.h"
#include "base/OwnedFd.h"
#include "encodings/MultiByte.h"
#include "scratch/OpenDirectory.h"
#include "scratch/ScratchRoot.h"

namespace vantrel {

namespace {

// Descriptors of the last folder path's directories are kept this deep, so that
// the next folder path, which usually shares most of them, starts where they part.
constexpr std::size_t kKeptLevels = 32;

// The directory names of a scratch path relative to the root, cut at the byte
// '/' as the kernel cuts them; empty pieces (from leading or doubled
// separators) are dropped. None when the path must get no directory: a ".."
// piece would climb out of the root (the multibyte-aware check can miss one
// that the kernel still sees, right after a lone lead byte), and a NUL byte
// cannot be part of a name on disk.
std::optional<std::vector<std::string_view>> NamesToCreate(std::string_view relative)
{
    std::vector<std::string_view> names;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos)
            end = relative.size();
        const std::string_view name = relative.substr(start, end - start);
        if (name == ".." || name.find('\0') != std::string_view::npos)
            return std::nullopt;
        if (!name.empty())
            names.push_back(name);
        start = end + 1;
    }
    return names;
}

// The directories along the last folder path that was created.
class CreatedPath {
public:
    explicit CreatedPath(int rootFd) : m_rootFd(rootFd) {}

    void Create(const std::vector<std::string_view>& names)
    {
        std::size_t level = 0;
        while (level < names.size() && level < m_kept.size() && m_kept[level].first == names[level])
            ++level;
        m_kept.resize(level);

        int dirFd = level == 0 ? m_rootFd : m_kept.back().second.Get();
        OwnedFd deep; // the current directory once it lies below the kept levels
        for (; level < names.size(); ++level) {
            const std::string name(names[level]);
            // mkdirat refuses to follow a link planted in the name's place, and
            // openat with O_NOFOLLOW refuses to enter one.
            ::mkdirat(dirFd, name.c_str(), 0700);
            // The deepest directory is entered only by a later path that goes
            // further down, and then anew: most paths are siblings, and an open
            // per directory would cost nearly as much as the mkdir.
            if (level + 1 == names.size())
                return;
            OwnedFd fd = OpenDirectoryAt(dirFd, name.c_str());
            if (!fd)
                return;
            if (m_kept.size() < kKeptLevels) {
                m_kept.emplace_back(name, std::move(fd));
                dirFd = m_kept.back().second.Get();
            } else {
                deep = std::move(fd);
                dirFd = deep.Get();
            }
        }
    }

private:
    int m_rootFd;
    std::vector<std::pair<std::string, OwnedFd>> m_kept;
};

// Below this many folders the threads cost more than they save.
constexpr std::size_t kFoldersForThreads = 512;

/// Which share of the folders `folderPath` goes to: folders of one parent
/// spread over the shares, while the paths below one folder of the second
/// level keep to one, which keeps its directory open from path to path.
/// Every path makes the directories above it too, so a share never waits
/// for another's.
std::size_t ShareOf(const std::string& folderPath, std::size_t shares)
{
    const std::size_t first = folderPath.find('\\');
    const std::size_t second = first == std::string::npos ? first : folderPath.find('\\', first + 1);
    return std::hash<std::string_view>{}(std::string_view(folderPath).substr(0, second)) % shares;
}

/// The names of `folderPath`'s directories, or none when it gets none.
std::optional<std::vector<std::string_view>> NamesOf(const std::string& folderPath, std::string& relative,
                                                     const CodePage& codePage)
{
    if (HasParentPiece(folderPath, codePage))
        return std::nullopt;
    relative = BackslashesToSlashes(folderPath, codePage);
    return NamesToCreate(relative);
}

} // namespace

void CreateSkeleton(const std::string& root, const std::deque<std::string>& folderList,
                    const CodePage& codePage)
{
    // The root is made only when a folder path gets a directory.
    std::string relative;
    bool any = false;
    for (const std::string& folderPath : folderList)
        if (NamesOf(folderPath, relative, codePage)) {
            any = true;
            break;
        }
    if (!any)
        return;
    const OwnedFd rootFd = OpenOrCreateScratchRoot(root);
    if (!rootFd)
        return;
    const unsigned threads = folderList.size() < kFoldersForThreads ? 0 : AheadWork::ThreadsHere();
    const std::size_t shares = threads + 1;
    // Directories of different parents are made side by side: each takes
    // its parent's lock alone.
    const auto createShare = [&](std::size_t share) {
        CreatedPath created(rootFd.Get());
        std::string path;
        for (const std::string& folderPath : folderList) {
            if (shares > 1 && ShareOf(folderPath, shares) != share)
                continue;
            if (const std::optional<std::vector<std::string_view>> names = NamesOf(folderPath, path, codePage))
                created.Create(*names);
        }
    };
    if (shares == 1) {
        createShare(0);
        return;
    }
    AheadWork work(threads);
    std::vector<std::shared_ptr<AheadWork::Piece>> pieces;
    std::vector<char> done(shares, 0);
    for (std::size_t share = 1; share < shares; ++share)
        pieces.push_back(work.Start([&, share] {
            try {
                createShare(share);
                done[share] = 1;
            } catch (...) {
                // Made again on the caller's thread, which tells what failed.
            }
        }));
    createShare(0);
    for (std::size_t share = 1; share < shares; ++share)
        if (!work.Finish(*pieces[share - 1]) || !done[share])
            createShare(share);
}

} // namespace vantrel

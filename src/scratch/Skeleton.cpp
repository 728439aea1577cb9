// SPDX-License-Identifier: GPL-3.0-or-later
#include "scratch/Skeleton.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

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

} // namespace

void CreateSkeleton(const std::string& root, const std::deque<std::string>& folderList,
                    const CodePage& codePage)
{
    OwnedFd rootFd;
    std::optional<CreatedPath> created;
    for (const std::string& folderPath : folderList) {
        if (HasParentPiece(folderPath, codePage))
            continue;
        const std::string relative = BackslashesToSlashes(folderPath, codePage);
        const std::optional<std::vector<std::string_view>> names = NamesToCreate(relative);
        if (!names)
            continue;
        // The root is made only for the first folder path that gets a directory.
        if (!created) {
            rootFd = OpenOrCreateScratchRoot(root);
            if (!rootFd)
                return;
            created.emplace(rootFd.Get());
        }
        created->Create(*names);
    }
}

} // namespace vantrel

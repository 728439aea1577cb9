// SPDX-License-Identifier: GPL-3.0-or-later
#include "pack/PackTree.h"

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "base/Error.h"
#include "pack/PackOperand.h"

namespace vantrel {

namespace {

// Walks the operands into a flat list of files and empty folders to pack. WalkOperands fills a
// PackTree and runs one Walker over its operands in order; Operand resolves each PATH, Folder
// descends depth first, and List sorts a folder's entries into files, subfolders and skipped
// items. The walker's set of seen paths spans all operands, so a path reached twice is added once.
// Subfolders are opened relative to their parent's descriptor without following links, and
// OpenFolderBelow opens a nested folder by the same rule. System call failures that stop the walk
// are thrown as FileError.
[[noreturn]] void Fail(const std::string& operation, const std::string& shown, int sysErrno)
{
    throw FileError(FileError::CauseFromErrno(sysErrno), operation, shown, sysErrno);
}

// A regular file together with the stat that List took, from which Folder copies size and identity
// without a second look.
struct Listed {
    std::string name;
    struct stat st {};
};

class Walker {
public:
    Walker(PackTree& tree, const std::vector<FileIdentity>& notToPack) : m_tree(tree), m_notToPack(notToPack) {}

    // An empty path stands for the root folder itself and is given to the system calls as ".".
    void Operand(int rootFd, std::size_t index)
    {
        PackOperand& operand = m_tree.operands[index];
        const std::string path = JoinPieces(operand.pieces);
        const std::string shown = Shown(path.empty() ? "." : path);
        struct stat st {};
        // The PATH itself is the user's: a link there is followed.
        if (::fstatat(rootFd, path.empty() ? "." : path.c_str(), &st, 0) != 0)
            Fail("find", shown, errno);
        if (IsNotToPack(st))
            throw PackUsageError("\"" + shown + "\" is the archive being written; it is not packed into itself");
        if (S_ISDIR(st.st_mode)) {
            const int fd = ::openat(rootFd, path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0)
                Fail("open folder", shown, errno);
            // The tree takes the descriptor over, so it stays open after the walk has ended.
            operand.folder = OwnedFd(fd);
            // A folder with nothing stored below it gets an entry of its own. The root gets none,
            // since it has no name to store.
            const bool stored = Folder(operand.folder.Get(), index, "", path);
            if (!stored && !path.empty())
                Add({index, "", path, true, 0, 0, 0});
            return;
        }
        if (S_ISREG(st.st_mode)) {
            Add({index, "", path, false, static_cast<std::int64_t>(st.st_size), static_cast<std::uint64_t>(st.st_dev),
                 static_cast<std::uint64_t>(st.st_ino)});
            return;
        }
        m_tree.skipped.push_back({SkippedItem::Reason::Special, shown});
    }

private:
    std::string Shown(const std::string& path) const { return m_tree.shownPrefix + path; }

    bool IsNotToPack(const struct stat& st) const
    {
        // An inode number is unique only within its device, so both must match. Comparing
        // identities instead of paths also catches a hard link to the archive under another name.
        return std::any_of(m_notToPack.begin(), m_notToPack.end(), [&](const FileIdentity& identity) {
            return identity.device == static_cast<std::uint64_t>(st.st_dev) &&
                   identity.inode == static_cast<std::uint64_t>(st.st_ino);
        });
    }

    // The first operand to reach a path supplies its item: with operands "a" and "a/b", the file
    // a/b belongs to the first. Folder keys end in '/', which keeps them apart from file keys.
    void Add(DiskItem item)
    {
        if (m_seen.insert(item.path + (item.folder ? "/" : "")).second)
            m_tree.items.push_back(std::move(item));
    }

    static std::string Join(const std::string& a, const std::string& b) { return a.empty() ? b : a + "/" + b; }

    /// Walks one folder; true when anything below it is stored.
    bool Folder(int fd, std::size_t operand, const std::string& below, const std::string& path)
    {
        m_tree.folders.insert(path);
        std::vector<Listed> files;
        std::vector<std::string> folders;
        List(fd, path, files, folders);
        // Both lists are sorted by bytes, so the order does not depend on the file system. A
        // folder's own files come before its subfolders: with b and a/x on disk, b is packed
        // first.
        std::sort(files.begin(), files.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });
        std::sort(folders.begin(), folders.end());
        // Counted as found even where an earlier PATH has it already, so that
        // a folder reached again gets no folder entry of its own.
        bool found = !files.empty();
        for (const Listed& file : files)
            Add({operand, Join(below, file.name), Join(path, file.name), false,
                 static_cast<std::int64_t>(file.st.st_size), static_cast<std::uint64_t>(file.st.st_dev),
                 static_cast<std::uint64_t>(file.st.st_ino)});
        for (const std::string& name : folders) {
            const std::string subPath = Join(path, name);
            const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                // Swapped for a link since it was listed: still never followed.
                if (errno == ELOOP || errno == ENOTDIR) {
                    m_tree.skipped.push_back({SkippedItem::Reason::Link, Shown(subPath)});
                    continue;
                }
                Fail("open folder", Shown(subPath), errno);
            }
            // One descriptor stays open per level of depth and is released when the recursion
            // returns or throws.
            const OwnedFd held(sub);
            const std::string subBelow = Join(below, name);
            if (!Folder(held.Get(), operand, subBelow, subPath))
                Add({operand, subBelow, subPath, true, 0, 0, 0});
            // Set even when the subfolder was empty, because its own entry then implies this
            // folder. If a holds nothing but an empty b, only a/b/ gets an entry.
            found = true;
        }
        return found;
    }

    void List(int fd, const std::string& path, std::vector<Listed>& files, std::vector<std::string>& folders)
    {
        // fdopendir takes over its descriptor and closedir closes it, so the listing gets a
        // separate one; fd is still needed for fstatat here and for openat in Folder. Opening "."
        // also gives a fresh read position, which dup would share.
        const int listFd = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* listing = listFd < 0 ? nullptr : ::fdopendir(listFd);
        if (!listing) {
            // Saved first, since close may overwrite errno.
            const int cause = errno;
            if (listFd >= 0)
                ::close(listFd);
            Fail("read folder", Shown(path.empty() ? "." : path), cause);
        }
        // Told in byte order, as the files are packed, whatever order the folder lists them in.
        std::vector<SkippedItem> skipped;
        // readdir returns null both at the end and on failure, and only errno tells them apart. It
        // must therefore be 0 before each call, also on the paths that continue early.
        errno = 0;
        while (const dirent* entry = ::readdir(listing)) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") {
                errno = 0;
                continue;
            }
            Listed listed{std::string(name), {}};
            // d_type spares folders and links a stat. Some file systems report DT_UNKNOWN, which
            // the stat below settles; regular files need that stat anyway for size and identity.
            if (entry->d_type == DT_DIR) {
                folders.push_back(std::move(listed.name));
            } else if (entry->d_type == DT_LNK) {
                skipped.push_back({SkippedItem::Reason::Link, Shown(Join(path, listed.name))});
            } else if (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) {
                if (::fstatat(fd, listed.name.c_str(), &listed.st, AT_SYMLINK_NOFOLLOW) != 0) {
                    // Gone since it was listed: nothing to pack.
                    if (errno == ENOENT) {
                        errno = 0;
                        continue;
                    }
                    const int cause = errno;
                    ::closedir(listing);
                    Fail("look at", Shown(Join(path, listed.name)), cause);
                }
                // The stat decides here, not d_type, because the name may have come to stand for
                // something else since it was listed.
                if (S_ISREG(listed.st.st_mode)) {
                    if (IsNotToPack(listed.st))
                        skipped.push_back({SkippedItem::Reason::TheArchive, Shown(Join(path, listed.name))});
                    else
                        files.push_back(std::move(listed));
                } else if (S_ISDIR(listed.st.st_mode)) {
                    folders.push_back(std::move(listed.name));
                } else {
                    skipped.push_back({S_ISLNK(listed.st.st_mode) ? SkippedItem::Reason::Link
                                                                          : SkippedItem::Reason::Special,
                                              Shown(Join(path, listed.name))});
                }
            } else {
                skipped.push_back({SkippedItem::Reason::Special, Shown(Join(path, listed.name))});
            }
            errno = 0;
        }
        // Taken before closedir can change it; 0 means the listing reached its end.
        const int cause = errno;
        ::closedir(listing);
        if (cause != 0)
            Fail("read folder", Shown(path.empty() ? "." : path), cause);
        std::sort(skipped.begin(), skipped.end(),
                  [](const SkippedItem& a, const SkippedItem& b) { return a.shown < b.shown; });
        m_tree.skipped.insert(m_tree.skipped.end(), skipped.begin(), skipped.end());
    }

    PackTree& m_tree;
    const std::vector<FileIdentity>& m_notToPack;
    std::unordered_set<std::string> m_seen;
};

} // namespace

PackTree WalkOperands(int rootFd, const std::string& shownPrefix,
                      const std::vector<std::vector<std::string>>& operands,
                      const std::vector<FileIdentity>& notToPack)
{
    PackTree tree;
    tree.shownPrefix = shownPrefix;
    // The root counts as present even if no operand walks it, so PlanPack can keep an old folder
    // entry that lands at "/".
    tree.folders.insert("");
    // All operands are added before the walk begins, because Operand holds a reference into this
    // vector that growth would invalidate.
    for (const std::vector<std::string>& pieces : operands)
        tree.operands.push_back({pieces, OwnedFd()});
    Walker walker(tree, notToPack);
    for (std::size_t k = 0; k < tree.operands.size(); ++k)
        walker.Operand(rootFd, k);
    return tree;
}

OwnedFd OpenFolderBelow(int from, const std::string& below, const std::string& shown)
{
    const std::string path = below.empty() ? "." : below;
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    // RESOLVE_BENEATH refuses any step out of `from`, and RESOLVE_NO_SYMLINKS refuses a link at
    // any position, where O_NOFOLLOW would cover only the last piece.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    const long fd = ::syscall(SYS_openat2, from, path.c_str(), &how, sizeof how);
    if (fd >= 0)
        return OwnedFd(static_cast<int>(fd));
    // ENOSYS means a kernel without the call, EPERM can come from a sandbox's system call filter,
    // and E2BIG from a kernel that does not know this structure. Other errors concern the folder
    // itself and are final.
    if (errno != ENOSYS && errno != EPERM && errno != E2BIG)
        Fail("open folder", shown, errno);
    // No openat2 here: piece by piece, never through a link.
    OwnedFd current(::openat(from, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current)
        Fail("open folder", shown, errno);
    std::size_t start = 0;
    // Each piece is opened from the folder before it, so O_NOFOLLOW applies to every piece: "a/b"
    // opens a, then b from a's descriptor. With an empty `below` the loop does not run and the
    // reopened start folder is returned.
    while (start < below.size()) {
        const std::size_t slash = std::min(below.find('/', start), below.size());
        const std::string piece = below.substr(start, slash - start);
        OwnedFd next(::openat(current.Get(), piece.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next)
            Fail("open folder", shown, errno);
        current = std::move(next);
        start = slash + 1;
    }
    return current;
}

} // namespace vantrel

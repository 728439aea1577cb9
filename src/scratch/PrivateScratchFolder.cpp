// SPDX-License-Identifier: GPL-3.0-or-later
#include "scratch/PrivateScratchFolder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/Error.h"
#include "scratch/OpenDirectory.h"
#include "scratch/ScratchRoot.h"
#include "scratch/TreeWalk.h"

namespace vantrel {

namespace {

constexpr char kFolderPrefix[] = "window-";
constexpr char kFallbackPrefix[] = "Vantrel-window-";
// A folder that is being removed in the background (RemoveInBackground).
constexpr char kGoingPrefix[] = "removing-";
constexpr char kFallbackGoingPrefix[] = "Vantrel-removing-";
constexpr char kSkeletonName[] = "skeleton";

// A window that exits removes the scratch root once it is empty, and may do so
// between our opening it and making our folder in it; the root is then made anew.
constexpr int kRootAttempts = 8;
// Names are drawn from 62^6 possibilities; a clash only costs another draw.
constexpr int kNameAttempts = 100;

bool SameDirectory(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `name` in `parentFd` is still the directory open as `fd`: not
// removed, and not replaced by another, since `fd` was opened.
bool IsStillAt(int parentFd, const std::string& name, int fd)
{
    struct stat atName {};
    struct stat held {};
    return ::fstatat(parentFd, name.c_str(), &atName, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &held) == 0 &&
           SameDirectory(atName, held);
}

// Six characters of mkdtemp's alphabet after `prefix`.
std::string RandomName(const char* prefix)
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // Too early in the boot for the kernel's pool: any spread will do, since
        // a clash only costs another draw.
        auto seed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
        seed ^= static_cast<unsigned long long>(::getpid()) << 32;
        for (unsigned char& byte : bytes) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            byte = static_cast<unsigned char>(seed >> 56);
        }
    }
    std::string name = prefix;
    for (const unsigned char byte : bytes)
        name += kAlphabet[byte % (sizeof kAlphabet - 1)];
    return name;
}

// The scratch root, when it can be ours alone: created with mode 0700 when
// missing; a real directory of the effective user, not a link; access for group
// or others taken away on the checked descriptor. None otherwise.
OwnedFd OpenOwnScratchRoot(const std::string& root)
{
    const std::string path = WithoutTrailingSlashes(root);
    if (path.empty())
        return {};
    CreatePrivateDirectory(path);
    OwnedFd fd = OpenDirectoryAt(AT_FDCWD, path.c_str());
    struct stat st {};
    if (!fd || ::fstat(fd.Get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return {};
    if ((st.st_mode & 07777) != 0700) {
        if (::fchmod(fd.Get(), 0700) != 0 || ::fstat(fd.Get(), &st) != 0 || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
            return {};
    }
    return fd;
}

// The names in the open directory `dirFd`, "." and ".." left out.
std::vector<std::string> NamesIn(int dirFd)
{
    std::vector<std::string> names;
    OwnedFd listFd = OpenDirectoryAt(dirFd, ".");
    DIR* dir = listFd ? ::fdopendir(listFd.Get()) : nullptr;
    if (!dir)
        return names;
    listFd.Release(); // the stream closes it
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// Removes every directory of ours below the root whose lock nobody holds: what
// the runs that were killed left. A window that still runs holds its lock, and
// so does one that is making its folder right now (see MakeLockedFolder). Links
// and other entries are left alone; nothing inside a leftover is followed.
void RemoveLeftovers(int rootFd)
{
    for (const std::string& name : NamesIn(rootFd)) {
        const OwnedFd fd = OpenDirectoryAt(rootFd, name.c_str());
        struct stat st {};
        if (!fd || ::fstat(fd.Get(), &st) != 0 || st.st_uid != ::geteuid())
            continue;
        // Where locks do not work at all, nothing can tell a leftover from a
        // running window's folder: then it stays.
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Another window may have removed it between our open and our lock: what
        // stands at the name then is no longer what we hold.
        if (!IsStillAt(rootFd, name, fd.Get()))
            continue;
        RemoveEverythingBelow(fd.Get());
        ::unlinkat(rootFd, name.c_str(), AT_REMOVEDIR);
    }
}

struct MadeFolder {
    OwnedFd fd;
    std::string name;
};

// Makes a fresh folder `prefix`XXXXXX with mode 0700 in `parentFd`, as mkdtemp
// does but relative to the descriptor, then locks it and makes the skeleton's
// root in it. A window that starts meanwhile may find the new folder before it
// is locked and take it for a leftover: the lock is then theirs, or the folder
// is gone once we have it, and another name is drawn. On failure `error` holds
// the cause of the last attempt.
std::optional<MadeFolder> MakeLockedFolder(int parentFd, const char* prefix, int& error)
{
    error = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = RandomName(prefix);
        if (::mkdirat(parentFd, name.c_str(), 0700) != 0) {
            error = errno;
            if (error == EEXIST)
                continue;
            return std::nullopt;
        }
        OwnedFd fd = OpenDirectoryAt(parentFd, name.c_str());
        struct stat st {};
        if (!fd || ::fstat(fd.Get(), &st) != 0 || st.st_uid != ::geteuid()) {
            error = EEXIST;
            continue;
        }
        // mkdirat's mode passed through the umask; the folder is ours alone whatever it is.
        if ((st.st_mode & 07777) != 0700)
            ::fchmod(fd.Get(), 0700);
        // Where locks do not work at all the folder is still ours; it just cannot
        // be told from a leftover, so nobody removes it (RemoveLeftovers).
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            error = EEXIST; // a starting window is removing it as a leftover
            continue;
        }
        if (!IsStillAt(parentFd, name, fd.Get())) {
            error = EEXIST;
            continue;
        }
        ::mkdirat(fd.Get(), kSkeletonName, 0700);
        return MadeFolder{std::move(fd), std::move(name)};
    }
    return std::nullopt;
}

// Where a folder goes when the scratch root cannot take one.
std::vector<std::string> FallbackDirectories()
{
    std::vector<std::string> directories;
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir && tmpdir[0] == '/')
        directories.push_back(WithoutTrailingSlashes(tmpdir));
    if (directories.empty() || directories.front() != "/tmp")
        directories.emplace_back("/tmp");
    return directories;
}

// In a process that is about to remove a folder and end: nothing of the
// program's it came from stays open but the two descriptors it needs, so that
// no pipe, socket or terminal of the program's waits for it to end.
void KeepOnly(int a, int b)
{
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 0; fd < 3; ++fd)
        if (null >= 0 && fd != a && fd != b)
            ::dup3(null, fd, 0);
    const int low = std::min(a, b);
    const int high = std::max(a, b);
    ::close_range(3, static_cast<unsigned>(low) - 1, 0);
    ::close_range(static_cast<unsigned>(low) + 1, static_cast<unsigned>(high) - 1, 0);
    ::close_range(static_cast<unsigned>(high) + 1, ~0u, 0);
}

std::string JoinedPath(const std::string& directory, const std::string& name)
{
    std::string path = WithoutTrailingSlashes(directory);
    if (path.back() != '/')
        path += '/';
    return path + name + '/';
}

} // namespace

PrivateScratchFolder PrivateScratchFolder::Create(const std::string& scratchRoot)
{
    int error = 0;
    for (int attempt = 0; attempt < kRootAttempts; ++attempt) {
        OwnedFd rootFd = OpenOwnScratchRoot(scratchRoot);
        if (!rootFd)
            break;
        RemoveLeftovers(rootFd.Get());
        if (std::optional<MadeFolder> made = MakeLockedFolder(rootFd.Get(), kFolderPrefix, error)) {
            std::string path = JoinedPath(scratchRoot, made->name);
            return PrivateScratchFolder(std::move(rootFd), std::move(made->fd), std::move(made->name),
                                        std::move(path), WithoutTrailingSlashes(scratchRoot) + '/');
        }
        if (error != ENOENT)
            break; // the root is there but takes no folder
    }
    // The temporary directory itself may be a link (it is the system's choice);
    // the folder made in it is not, and nobody else may rename or remove it there.
    for (const std::string& directory : FallbackDirectories()) {
        OwnedFd dirFd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dirFd)
            continue;
        if (std::optional<MadeFolder> made = MakeLockedFolder(dirFd.Get(), kFallbackPrefix, error)) {
            std::string path = JoinedPath(directory, made->name);
            return PrivateScratchFolder(std::move(dirFd), std::move(made->fd), std::move(made->name),
                                        std::move(path), {});
        }
    }
    return {};
}

PrivateScratchFolder::PrivateScratchFolder(OwnedFd parentFd, OwnedFd folderFd, std::string name, std::string path,
                                           std::string scratchRoot)
    : m_parentFd(std::move(parentFd)), m_folderFd(std::move(folderFd)), m_strName(std::move(name)),
      m_strPath(std::move(path)), m_strScratchRoot(std::move(scratchRoot))
{
}

PrivateScratchFolder::PrivateScratchFolder(PrivateScratchFolder&& other) noexcept
    : m_parentFd(std::move(other.m_parentFd)), m_folderFd(std::move(other.m_folderFd)),
      m_strName(std::exchange(other.m_strName, {})), m_strPath(std::exchange(other.m_strPath, {})),
      m_strScratchRoot(std::exchange(other.m_strScratchRoot, {}))
{
}

PrivateScratchFolder& PrivateScratchFolder::operator=(PrivateScratchFolder&& other) noexcept
{
    if (this != &other) {
        Remove();
        m_parentFd = std::move(other.m_parentFd);
        m_folderFd = std::move(other.m_folderFd);
        m_strName = std::exchange(other.m_strName, {});
        m_strPath = std::exchange(other.m_strPath, {});
        m_strScratchRoot = std::exchange(other.m_strScratchRoot, {});
    }
    return *this;
}

PrivateScratchFolder::~PrivateScratchFolder()
{
    Remove();
}

std::string PrivateScratchFolder::SkeletonRoot() const
{
    return m_strPath.empty() ? std::string() : m_strPath + kSkeletonName + '/';
}

void PrivateScratchFolder::RemoveInBackground()
{
    if (!m_folderFd || !m_parentFd) {
        Remove();
        return;
    }
    // Out of the way first, under a name that no window makes for itself.
    const char* prefix = IsBelowScratchRoot() ? kGoingPrefix : kFallbackGoingPrefix;
    if (IsStillAt(m_parentFd.Get(), m_strName, m_folderFd.Get())) {
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            std::string aside = RandomName(prefix);
            if (::renameat2(m_parentFd.Get(), m_strName.c_str(), m_parentFd.Get(), aside.c_str(), RENAME_NOREPLACE) ==
                0) {
                m_strName = std::move(aside);
                break;
            }
            if (errno != EEXIST)
                break;
        }
    }
    // The remover is a grandchild: its parent ends at once, so nobody has to
    // wait for it, and it belongs to no terminal or session of ours.
    const pid_t child = ::fork();
    if (child < 0) {
        Remove();
        return;
    }
    if (child == 0) {
        if (::fork() == 0) {
            ::setsid();
            KeepOnly(m_parentFd.Get(), m_folderFd.Get());
            Remove();
            ::_exit(0);
        }
        ::_exit(0);
    }
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    // The lock belongs to the open folder, which the remover holds too: closing
    // ours leaves it locked until the remover is done.
    m_folderFd.Reset();
    m_parentFd.Reset();
    m_strName.clear();
    m_strPath.clear();
    m_strScratchRoot.clear();
}

bool PrivateScratchFolder::HoldsPath(const std::string& path, const std::string& scratchRoot)
{
    const auto below = [&path](const std::string& folder) {
        const std::string prefix = WithoutTrailingSlashes(folder) + '/';
        return prefix.size() > 1 && path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
    };
    std::vector<std::string> roots = {scratchRoot};
    if (char* resolved = ::realpath(WithoutTrailingSlashes(scratchRoot).c_str(), nullptr)) {
        roots.emplace_back(resolved);
        std::free(resolved);
    }
    for (const std::string& root : roots)
        if (!root.empty() && below(root))
            return true;
    for (std::string directory : FallbackDirectories()) {
        if (char* resolved = ::realpath(directory.c_str(), nullptr)) {
            directory = resolved;
            std::free(resolved);
        }
        const std::string parent = WithoutTrailingSlashes(directory) + '/';
        if (path.compare(0, parent.size(), parent) != 0)
            continue;
        const std::size_t slash = path.find('/', parent.size());
        if (slash == std::string::npos)
            continue;
        const std::string_view folder = std::string_view(path).substr(parent.size(), slash - parent.size());
        for (const std::string_view prefix : {kFallbackPrefix, kFallbackGoingPrefix})
            if (folder.size() > prefix.size() && folder.substr(0, prefix.size()) == prefix)
                return true;
    }
    return false;
}

std::string PrivateScratchFolder::MakeFolder(const std::string& prefix) const
{
    if (!m_folderFd)
        throw FileError(FileError::Cause::FileNotFound, "create a folder in", "the window's scratch folder", ENOENT);
    int error = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = RandomName(prefix.c_str());
        if (::mkdirat(m_folderFd.Get(), name.c_str(), 0700) != 0) {
            error = errno;
            if (error == EEXIST)
                continue;
            break;
        }
        // mkdirat's mode passed through the umask.
        if (const OwnedFd fd = OpenDirectoryAt(m_folderFd.Get(), name.c_str()); fd)
            ::fchmod(fd.Get(), 0700);
        return m_strPath + name + '/';
    }
    throw FileError(FileError::CauseFromErrno(error), "create a folder in", m_strPath, error);
}

void PrivateScratchFolder::Remove()
{
    if (m_folderFd) {
        RemoveEverythingBelow(m_folderFd.Get());
        if (IsStillAt(m_parentFd.Get(), m_strName, m_folderFd.Get()))
            ::unlinkat(m_parentFd.Get(), m_strName.c_str(), AT_REMOVEDIR);
        m_folderFd.Reset();
    }
    if (m_parentFd && IsBelowScratchRoot()) {
        // By path, since a directory has no descriptor to remove it through; only
        // the root that was checked at the start, and only when it is empty: a
        // window that runs on keeps its folder, and so the root, in place.
        const std::string root = WithoutTrailingSlashes(m_strScratchRoot);
        struct stat atPath {};
        struct stat held {};
        if (::lstat(root.c_str(), &atPath) == 0 && ::fstat(m_parentFd.Get(), &held) == 0 &&
            SameDirectory(atPath, held))
            ::rmdir(root.c_str());
    }
    m_parentFd.Reset();
    m_strName.clear();
    m_strPath.clear();
    m_strScratchRoot.clear();
}

} // namespace vantrel

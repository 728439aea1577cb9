// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack/DestinationFile.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Error.h"
#include "base/OwnedFd.h"

namespace vantrel {

namespace {

// "name (2).ext" up to this number; a folder that holds them all already
// makes the file fail as one whose name exists.
constexpr int kNumberedNames = 9999;

// Hidden, and long enough with its random part that no file of the user's is
// taken for one of ours by accident.
constexpr std::string_view kHiddenPrefix = ".vantrel-unfinished-";
// Where a replaced file lies for the moment between being exchanged with the
// new one and being removed: a name of another kind, so that no unpack ever
// clears it as unfinished, and a file of the user's never goes without a name.
constexpr std::string_view kReplacedPrefix = ".vantrel-replaced-";
constexpr std::string_view kHiddenAlphabet = "abcdefghijklmnopqrstuvwxyz234567";
constexpr std::size_t kHiddenRandom = 16;

// Random names that keep meeting taken ones mean something else is wrong.
constexpr int kHiddenAttempts = 100;

[[noreturn]] void Fail(const std::string& operation, const std::string& path, int sysErrno)
{
    throw FileError(FileError::CauseFromErrno(sysErrno), operation, path, sysErrno);
}

/// The folder part of a path, with its last '/'; "" for none.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string DirectoryOf(const std::string& path)
{
    std::string folder = FolderOf(path);
    return folder.empty() ? "." : folder;
}

bool IsTheArchive(const struct stat& st, const FileIdentity& archive)
{
    return static_cast<std::uint64_t>(st.st_dev) == archive.device &&
           static_cast<std::uint64_t>(st.st_ino) == archive.inode;
}

std::string HiddenName(std::string_view prefix = kHiddenPrefix)
{
    std::array<unsigned char, kHiddenRandom> random {};
    if (::getrandom(random.data(), random.size(), GRND_NONBLOCK) != static_cast<ssize_t>(random.size())) {
        // No entropy this early after boot: distinct enough, and a taken name is tried again.
        auto x = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 (static_cast<std::uint64_t>(::getpid()) << 32);
        for (unsigned char& c : random) {
            x = x * 6364136223846793005u + 1442695040888963407u;
            c = static_cast<unsigned char>(x >> 56);
        }
    }
    std::string name(prefix);
    for (const unsigned char c : random)
        name.push_back(kHiddenAlphabet[c % kHiddenAlphabet.size()]);
    return name;
}

// Unknown until the first unnamed file asks.
constexpr int kRouteUnknown = -1;
std::atomic<int> g_route{kRouteUnknown};
std::atomic<int> g_forcedRoute{kRouteUnknown};

/// Which route can name the unnamed file `fd`, asked without making a name:
/// each link is aimed below `fd` itself, which is no directory, so a route
/// that is allowed fails at the new name with ENOTDIR, one that is not at the
/// old with ENOENT.
NamingRoute ProbeRoute(int fd)
{
    if (::linkat(fd, "", fd, "probe", AT_EMPTY_PATH) != 0 && errno == ENOTDIR)
        return NamingRoute::ByDescriptor;
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, proc.c_str(), fd, "probe", AT_SYMLINK_FOLLOW) != 0 && errno == ENOTDIR)
        return NamingRoute::ThroughProc;
    return NamingRoute::HiddenName;
}

/// The route for unnamed files, asked of `fd` the first time.
NamingRoute RouteFor(int fd)
{
    if (const int forced = g_forcedRoute.load(); forced != kRouteUnknown)
        return static_cast<NamingRoute>(forced);
    int route = g_route.load();
    if (route == kRouteUnknown) {
        route = static_cast<int>(ProbeRoute(fd));
        g_route.store(route);
    }
    return static_cast<NamingRoute>(route);
}

/// Links the unnamed file `fd` at `name`; false where the name is taken.
bool LinkUnnamed(NamingRoute route, int fd, int dirFd, const std::string& name, const std::string& shownPath)
{
    int linked = -1;
    if (route == NamingRoute::ByDescriptor) {
        linked = ::linkat(fd, "", dirFd, name.c_str(), AT_EMPTY_PATH);
    } else {
        const std::string proc = "/proc/self/fd/" + std::to_string(fd);
        linked = ::linkat(AT_FDCWD, proc.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW);
    }
    if (linked == 0)
        return true;
    if (errno == EEXIST)
        return false;
    Fail("create", shownPath, errno);
}

/// Renames `from` to `to` unless something stands there; false if it does.
bool RenameWhereFree(int dirFd, const std::string& from, const std::string& to, const std::string& shownPath)
{
    if (::renameat2(dirFd, from.c_str(), dirFd, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL && errno != ENOSYS)
        Fail("create", shownPath, errno);
    // A file system that cannot rename only where the name is free can still
    // link only where it is free.
    if (::linkat(dirFd, from.c_str(), dirFd, to.c_str(), 0) != 0) {
        if (errno == EEXIST)
            return false;
        Fail("create", shownPath, errno);
    }
    ::unlinkat(dirFd, from.c_str(), 0);
    return true;
}

/// Holds `fd`'s lock while the file is being written, so that another unpack
/// that clears the folder leaves it (RemoveUnfinishedFiles). The lock goes
/// with the last descriptor, however the process ends.
void LockWhileWritten(int fd) { ::flock(fd, LOCK_EX | LOCK_NB); }

/// Removes `name` in `dirFd` if it is a regular file of ours that nobody holds.
void RemoveIfAbandoned(int dirFd, const char* name)
{
    struct stat st {};
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return;
    const OwnedFd fd(::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat held {};
    if (!fd || ::fstat(fd.Get(), &held) != 0 || held.st_dev != st.st_dev || held.st_ino != st.st_ino)
        return;
    // A running unpack holds the lock of the file it writes.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
        return;
    // The name may have been given to another file since it was looked at.
    struct stat now {};
    if (::fstatat(dirFd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == held.st_dev &&
        now.st_ino == held.st_ino)
        ::unlinkat(dirFd, name, 0);
}

} // namespace

std::string NumberedName(const std::string& path, int n)
{
    const std::size_t pieceStart = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
    const std::size_t dot = path.rfind('.');
    // A dot that begins the piece (".profile") starts no extension.
    const std::size_t at = dot != std::string::npos && dot > pieceStart ? dot : path.size();
    return path.substr(0, at) + " (" + std::to_string(n) + ")" + path.substr(at);
}

int DestinationNames::FirstTry(const std::string& shownPath) const
{
    const auto found = m_next.find(shownPath);
    return found == m_next.end() ? 1 : found->second;
}

void DestinationNames::Given(const std::string& shownPath, int n) { m_next[shownPath] = n + 1; }

bool DestinationNames::FirstVisit(std::string_view folder) { return m_visited.emplace(folder).second; }

NamingRoute UsedNamingRoute()
{
    if (const int forced = g_forcedRoute.load(); forced != kRouteUnknown)
        return static_cast<NamingRoute>(forced);
    if (const int route = g_route.load(); route != kRouteUnknown)
        return static_cast<NamingRoute>(route);
    // Asked of a file of its own where nothing has asked yet.
    if (std::optional<File> probe = File::CreateUnnamedAt(AT_FDCWD, ".", "."))
        return RouteFor(probe->Descriptor());
    return NamingRoute::HiddenName;
}

std::optional<NamingRoute> KnownNamingRoute()
{
    if (const int forced = g_forcedRoute.load(); forced != kRouteUnknown)
        return static_cast<NamingRoute>(forced);
    if (const int route = g_route.load(); route != kRouteUnknown)
        return static_cast<NamingRoute>(route);
    return std::nullopt;
}

void SetNamingRouteForTests(std::optional<NamingRoute> route)
{
    g_forcedRoute.store(route ? static_cast<int>(*route) : kRouteUnknown);
}

bool IsUnfinishedFileName(std::string_view name)
{
    if (name.size() != kHiddenPrefix.size() + kHiddenRandom || !name.starts_with(kHiddenPrefix))
        return false;
    return name.substr(kHiddenPrefix.size()).find_first_not_of(kHiddenAlphabet) == std::string_view::npos;
}

void RemoveUnfinishedFiles(int dirFd, const std::string& dir)
{
    const int fd = ::openat(dirFd, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return;
    }
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(listing)) {
        if ((entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) && IsUnfinishedFileName(entry->d_name))
            found.emplace_back(entry->d_name);
    }
    for (const std::string& name : found)
        RemoveIfAbandoned(::dirfd(listing), name.c_str());
    ::closedir(listing);
}

PendingFile::PendingFile(File file, int dirFd, std::string name, const FileIdentity& archive, Overwrite overwrite,
                         DestinationNames* names)
    : m_file(std::move(file)), m_dirFd(dirFd), m_name(std::move(name)), m_shown(m_file.Path()), m_archive(archive),
      m_overwrite(overwrite), m_names(names)
{
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : m_file(std::move(other.m_file)), m_dirFd(other.m_dirFd), m_name(std::move(other.m_name)),
      m_shown(std::move(other.m_shown)), m_archive(other.m_archive), m_overwrite(other.m_overwrite),
      m_names(other.m_names), m_replacing(other.m_replacing), m_unnamedRoute(other.m_unnamedRoute), m_hidden(std::move(other.m_hidden)),
      m_done(std::exchange(other.m_done, true))
{
}

PendingFile::~PendingFile() { Discard(); }

void PendingFile::Discard() noexcept
{
    if (m_done)
        return;
    m_done = true;
    // Removed while the lock is still held, so that no one else is at it.
    if (!m_hidden.empty())
        ::unlinkat(m_dirFd, m_hidden.c_str(), 0);
}

bool PendingFile::NameWhereFree(const std::string& name)
{
    const std::string shown = FolderOf(m_shown) + name.substr(FolderOf(name).size());
    if (m_unnamedRoute)
        return LinkUnnamed(*m_unnamedRoute, m_file.Descriptor(), m_dirFd, name, shown);
    if (!RenameWhereFree(m_dirFd, m_hidden, name, shown))
        return false;
    m_hidden.clear();
    return true;
}

void PendingFile::GiveHiddenName()
{
    const std::string folder = FolderOf(m_name);
    LockWhileWritten(m_file.Descriptor());
    for (int attempt = 0; attempt < kHiddenAttempts; ++attempt) {
        std::string hidden = folder + HiddenName();
        if (LinkUnnamed(*m_unnamedRoute, m_file.Descriptor(), m_dirFd, hidden, m_shown)) {
            m_hidden = std::move(hidden);
            m_unnamedRoute.reset();
            return;
        }
    }
    Fail("create", m_shown, EEXIST);
}

std::variant<std::string, LeftStanding> PendingFile::NameReplacing()
{
    // Looked at again: it may have changed while the file was written.
    struct stat st {};
    if (::fstatat(m_dirFd, m_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode))
            Fail("create", m_shown, EISDIR);
        if (IsTheArchive(st, m_archive)) {
            Discard();
            return LeftStanding::TheArchive;
        }
    }
    // linkat never replaces, rename does, in one step: a name for it first.
    if (m_unnamedRoute)
        GiveHiddenName();
    if (::renameat(m_dirFd, m_hidden.c_str(), m_dirFd, m_name.c_str()) != 0)
        Fail("replace", m_shown, errno);
    m_hidden.clear();
    return m_shown;
}

std::variant<std::string, LeftStanding> PendingFile::NameInPlaceOf(const FileIdentity& replacing)
{
    struct stat st {};
    if (::fstatat(m_dirFd, m_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            Fail("replace", m_shown, errno);
        // Gone since it was asked about: the name is free, and nothing is replaced.
        if (NameWhereFree(m_name))
            return m_shown;
        Discard();
        return LeftStanding::Changed;
    }
    if (IsTheArchive(st, m_archive)) {
        Discard();
        return LeftStanding::TheArchive;
    }
    if (IdentityOfStat(st) != replacing) {
        Discard();
        return LeftStanding::Changed;
    }
    // The whole file moves to a name that no unpack clears, and is exchanged
    // with what stands at the name in one step: only then is it seen which
    // file it took the place of, with no moment in which the name is free.
    const std::string folder = FolderOf(m_name);
    std::string slot;
    for (int attempt = 0; attempt < kHiddenAttempts && slot.empty(); ++attempt) {
        std::string name = folder + HiddenName(kReplacedPrefix);
        const bool moved = m_unnamedRoute ? LinkUnnamed(*m_unnamedRoute, m_file.Descriptor(), m_dirFd, name, m_shown)
                                          : RenameWhereFree(m_dirFd, m_hidden, name, m_shown);
        if (moved)
            slot = std::move(name);
    }
    if (slot.empty())
        Fail("replace", m_shown, EEXIST);
    m_unnamedRoute.reset();
    m_hidden = slot;
    if (::renameat2(m_dirFd, slot.c_str(), m_dirFd, m_name.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno == ENOENT) {
            if (NameWhereFree(m_name))
                return m_shown;
            Discard();
            return LeftStanding::Changed;
        }
        if (errno != EINVAL && errno != ENOSYS)
            Fail("replace", m_shown, errno);
        // A file system that cannot exchange: it was looked at just before,
        // and the rename replaces it in one step.
        if (::renameat(m_dirFd, slot.c_str(), m_dirFd, m_name.c_str()) != 0)
            Fail("replace", m_shown, errno);
        m_hidden.clear();
        return m_shown;
    }
    struct stat taken {};
    if (::fstatat(m_dirFd, slot.c_str(), &taken, AT_SYMLINK_NOFOLLOW) != 0 || IdentityOfStat(taken) != replacing) {
        // Something else came in the moment between: it goes back to its name.
        if (::renameat2(m_dirFd, slot.c_str(), m_dirFd, m_name.c_str(), RENAME_EXCHANGE) != 0)
            Fail("replace", m_shown, errno);
        Discard();
        return LeftStanding::Changed;
    }
    ::unlinkat(m_dirFd, slot.c_str(), 0);
    m_hidden.clear();
    return m_shown;
}

std::variant<std::string, LeftStanding> PendingFile::Name()
{
    std::variant<std::string, LeftStanding> named = LeftStanding::WhatStands;
    std::string given;
    switch (m_overwrite) {
    case Overwrite::Replace:
        if (NameWhereFree(m_name)) {
            given = m_name;
            named = m_shown;
        } else {
            named = m_replacing ? NameInPlaceOf(*m_replacing) : NameReplacing();
            if (std::holds_alternative<std::string>(named))
                given = m_name;
        }
        break;
    case Overwrite::Never:
    case Overwrite::Ask:
        if (NameWhereFree(m_name)) {
            given = m_name;
            named = m_shown;
        }
        break;
    case Overwrite::KeepBoth: {
        int n = m_names ? m_names->FirstTry(m_shown) : 1;
        for (; given.empty() && n <= kNumberedNames; ++n) {
            const std::string name = n == 1 ? m_name : NumberedName(m_name, n);
            if (NameWhereFree(name)) {
                given = name;
                named = n == 1 ? m_shown : NumberedName(m_shown, n);
                if (m_names)
                    m_names->Given(m_shown, n);
            }
        }
        if (given.empty())
            Fail("create", NumberedName(m_shown, kNumberedNames), EEXIST);
        break;
    }
    }
    if (given.empty()) {
        Discard();
        return named;
    }
    m_done = true;
    try {
        m_file.Close();
    } catch (const FileError&) {
        // A late write error: what has the name may not hold what was written.
        ::unlinkat(m_dirFd, given.c_str(), 0);
        throw;
    }
    return named;
}

std::variant<PendingFile, LeftStanding> CreateDestinationFile(int dirFd, const std::string& name,
                                                              const std::string& shownPath,
                                                              const FileIdentity& archive, Overwrite overwrite,
                                                              DestinationNames* names, const FileIdentity* replacing,
                                                              std::optional<File> unnamed)
{
    // Under -n a taken name costs no copy. Otherwise the name is looked at
    // only when it turns out to be taken as the file gets it (Name()), which
    // costs the common case, a free name, nothing: the archive or a directory
    // there are rare enough to be found after the copy. An unpack that asks
    // has just looked, before it asked.
    if (overwrite == Overwrite::Never) {
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return LeftStanding::WhatStands;
        if (errno != ENOENT)
            Fail("create", shownPath, errno);
    }
    if (names && names->FirstVisit(FolderOf(shownPath)))
        RemoveUnfinishedFiles(dirFd, DirectoryOf(name));

    if (!unnamed)
        if (std::optional<File> made = File::CreateUnnamedAt(dirFd, DirectoryOf(name), shownPath))
            unnamed.emplace(std::move(*made));
    if (unnamed) {
        const NamingRoute route = RouteFor(unnamed->Descriptor());
        if (route != NamingRoute::HiddenName) {
            PendingFile pending(std::move(*unnamed), dirFd, name, archive, overwrite, names);
            pending.m_unnamedRoute = route;
            if (replacing)
                pending.m_replacing = *replacing;
            return pending;
        }
    }
    const std::string folder = FolderOf(name);
    for (int attempt = 0; attempt < kHiddenAttempts; ++attempt) {
        std::string hidden = folder + HiddenName();
        if (std::optional<File> file = File::CreateNewAt(dirFd, hidden, shownPath)) {
            LockWhileWritten(file->Descriptor());
            PendingFile pending(std::move(*file), dirFd, name, archive, overwrite, names);
            pending.m_hidden = std::move(hidden);
            if (replacing)
                pending.m_replacing = *replacing;
            return pending;
        }
    }
    Fail("create", shownPath, EEXIST);
}

} // namespace vantrel

// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpack/FolderWalk.h"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "base/Error.h"

namespace vantrel {

namespace {

std::atomic<WalkMethod> g_method{WalkMethod::Openat2};

constexpr const char* kMakeFolder = "create folder";

[[noreturn]] void ThrowFolderError(const std::string& shown, int sysErrno)
{
    throw FileError(FileError::CauseFromErrno(sysErrno), kMakeFolder, shown, sysErrno);
}

/// A directory standing at `name` in `dir`, never a link there.
OwnedFd OpenPiece(int dir, const char* name)
{
    return OwnedFd(::openat(dir, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

/// The whole of `below` in one call, refusing every link on the way; none when
/// anything is missing or in the way, which the walk piece by piece then finds.
/// glibc 2.36 has no wrapper for the call.
OwnedFd OpenWhole(int from, const std::string& below)
{
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    const long fd = ::syscall(SYS_openat2, from, below.c_str(), &how, sizeof how);
    if (fd >= 0)
        return OwnedFd(static_cast<int>(fd));
    // No such call (an older kernel), or a seccomp filter that refuses it.
    if (errno == ENOSYS || errno == EPERM || errno == E2BIG)
        g_method = WalkMethod::Openat;
    return OwnedFd();
}

} // namespace

void SetWalkMethod(WalkMethod method) { g_method = method; }

WalkMethod CurrentWalkMethod() { return g_method; }

namespace {

/// `path` without the '/'s at its end, which would make the kernel follow a
/// link at its last name whatever O_NOFOLLOW says.
std::string WithoutTrailingSlashes(const std::string& path)
{
    std::string out = path.empty() ? std::string(".") : path;
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

OwnedFd OpenTargetOnce(const std::string& path, bool followLink)
{
    return OwnedFd(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW)));
}

} // namespace

bool TargetIsLink(const std::string& target)
{
    struct stat st {};
    return ::lstat(WithoutTrailingSlashes(target).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

OwnedFd OpenTarget(const std::string& target, bool followLink)
{
    const std::string path = WithoutTrailingSlashes(target);
    OwnedFd fd = OpenTargetOnce(path, followLink);
    if (fd)
        return fd;
    int cause = errno;
    if (cause == ENOENT) {
        // Every folder along the path, outermost first; the first that cannot
        // be made tells why the target cannot be (a file on the way gives
        // "Not a directory", a folder of someone else's "Permission denied").
        cause = 0;
        std::string prefix;
        for (std::size_t end = 1; end <= path.size() && cause == 0; ++end) {
            if (end < path.size() && (path[end] != '/' || path[end - 1] == '/'))
                continue;
            prefix.assign(path, 0, end);
            if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
                cause = errno;
        }
        if (cause == 0) {
            fd = OpenTargetOnce(path, followLink);
            if (fd)
                return fd;
            cause = errno;
        }
    }
    // O_NOFOLLOW|O_DIRECTORY answers a link with "Not a directory".
    if (!followLink && TargetIsLink(path))
        cause = ELOOP;
    ThrowFolderError(target.empty() ? path : target, cause);
}

Walked WalkBelow(int from, std::string_view below, const std::string& shownPrefix)
{
    if (g_method == WalkMethod::Openat2 && !below.empty()) {
        if (OwnedFd whole = OpenWhole(from, std::string(below)))
            return {std::move(whole), {}};
    }
    OwnedFd current(::fcntl(from, F_DUPFD_CLOEXEC, 0));
    if (!current)
        ThrowFolderError(shownPrefix, errno);
    std::string shown = shownPrefix;
    std::string piece;
    for (std::size_t start = 0; start <= below.size();) {
        std::size_t end = below.find('/', start);
        if (end == std::string_view::npos)
            end = below.size();
        piece.assign(below.substr(start, end - start));
        start = end + 1;
        if (piece.empty() || piece == ".")
            continue;
        if (!shown.empty() && shown.back() != '/')
            shown.push_back('/');
        shown += piece;

        OwnedFd next = OpenPiece(current.Get(), piece.c_str());
        if (!next && errno == ENOENT) {
            if (::mkdirat(current.Get(), piece.c_str(), 0777) != 0 && errno != EEXIST)
                ThrowFolderError(shown, errno);
            // Whatever stands there now, made by us or put there since, is
            // entered only if it is a directory.
            next = OpenPiece(current.Get(), piece.c_str());
        }
        if (!next) {
            const int cause = errno;
            struct stat st {};
            if (::fstatat(current.Get(), piece.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                return {OwnedFd(), shown};
            ThrowFolderError(shown, cause);
        }
        current = std::move(next);
    }
    return {std::move(current), {}};
}

} // namespace vantrel

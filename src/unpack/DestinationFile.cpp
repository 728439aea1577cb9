#include "unpack/DestinationFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Error.h"

namespace vantrel {

namespace {

// Another program that keeps putting something at the name could keep us
// removing it for ever; after this many rounds the name counts as taken.
constexpr int kReplaceAttempts = 3;

// "name (2).ext" up to this number; a folder that holds them all already
// makes the file fail as one whose name exists.
constexpr int kNumberedNames = 9999;

[[noreturn]] void Fail(const std::string& operation, const std::string& path, int sysErrno)
{
    throw FileError(FileError::CauseFromErrno(sysErrno), operation, path, sysErrno);
}

std::variant<File, LeftStanding> Replacing(int dirFd, const std::string& name, const std::string& shownPath,
                                           const FileIdentity& archive)
{
    // The common case, a name that is free, costs the one create. Only a name
    // that is taken is looked at, and only then compared with the archive.
    for (int attempt = 0; attempt < kReplaceAttempts; ++attempt) {
        if (std::optional<File> file = File::CreateNewAt(dirFd, name, shownPath))
            return std::move(*file);
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue; // gone meanwhile: create it again
            Fail("create", shownPath, errno);
        }
        if (S_ISDIR(st.st_mode))
            Fail("create", shownPath, EISDIR);
        if (static_cast<std::uint64_t>(st.st_dev) == archive.device &&
            static_cast<std::uint64_t>(st.st_ino) == archive.inode)
            return LeftStanding::TheArchive;
        if (::unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT)
            Fail("replace", shownPath, errno);
    }
    Fail("create", shownPath, EEXIST);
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

std::variant<File, LeftStanding> CreateDestinationFile(int dirFd, const std::string& name,
                                                       const std::string& shownPath, const FileIdentity& archive,
                                                       Overwrite overwrite)
{
    switch (overwrite) {
    case Overwrite::Replace:
        return Replacing(dirFd, name, shownPath, archive);
    case Overwrite::Never:
        // O_EXCL: whatever stands there, the archive or a directory included, is
        // neither opened nor followed nor touched.
        if (std::optional<File> file = File::CreateNewAt(dirFd, name, shownPath))
            return std::move(*file);
        return LeftStanding::WhatStands;
    case Overwrite::KeepBoth:
        if (std::optional<File> file = File::CreateNewAt(dirFd, name, shownPath))
            return std::move(*file);
        for (int n = 2; n <= kNumberedNames; ++n)
            if (std::optional<File> file = File::CreateNewAt(dirFd, NumberedName(name, n), NumberedName(shownPath, n)))
                return std::move(*file);
        Fail("create", NumberedName(shownPath, kNumberedNames), EEXIST);
    }
    Fail("create", shownPath, EINVAL);
}

} // namespace vantrel

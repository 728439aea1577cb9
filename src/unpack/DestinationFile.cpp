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

[[noreturn]] void Fail(const std::string& operation, const std::string& path, int sysErrno)
{
    throw FileError(FileError::CauseFromErrno(sysErrno), operation, path, sysErrno);
}

} // namespace

std::optional<File> CreateDestinationFile(int dirFd, const std::string& name, const std::string& shownPath,
                                          const FileIdentity& archive)
{
    // The common case, a name that is free, costs the one create. Only a name
    // that is taken is looked at, and only then compared with the archive.
    for (int attempt = 0; attempt < kReplaceAttempts; ++attempt) {
        if (std::optional<File> file = File::CreateNewAt(dirFd, name, shownPath))
            return file;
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
            return std::nullopt;
        if (::unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT)
            Fail("replace", shownPath, errno);
    }
    Fail("create", shownPath, EEXIST);
}

} // namespace vantrel

// SPDX-License-Identifier: GPL-3.0-or-later
#include "scratch/ScratchRoot.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "scratch/CreateFolderPath.h"
#include "scratch/OpenDirectory.h"

namespace vantrel {

// Works out where the scratch root lies, makes it, and opens it only if it is private to the user.
// Creation ignores whether it succeeded, because OpenScratchRoot judges whatever then stands at
// the path, and its empty descriptor is the one sign of failure. Both steps trim trailing slashes
// first, so they act on the same name.
std::string DefaultScratchRoot()
{
    std::string temp;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* tmpdir = std::getenv("TMPDIR");
    if (runtime && runtime[0] == '/')
        temp = runtime;
    else if (tmpdir && tmpdir[0] != '\0')
        temp = tmpdir;
    else
        temp = "/tmp";
    // back() needs a non-empty string, which each branch above guarantees.
    if (temp.back() != '/')
        temp += '/';
    return temp + "Vantrel/";
}

std::string WithoutTrailingSlashes(const std::string& path)
{
    std::string trimmed = path;
    // Stopping at one character keeps "/" from becoming empty, so "//" gives "/".
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    return trimmed;
}

OwnedFd OpenScratchRoot(const std::string& root)
{
    const std::string path = WithoutTrailingSlashes(root);
    if (path.empty())
        return {};
    OwnedFd fd = OpenDirectoryAt(AT_FDCWD, path.c_str());
    if (!fd)
        return {};
    struct stat st {};
    // Mode 0750 leaves 0050 under this mask and is refused; 0700 leaves 0 and passes.
    if (::fstat(fd.Get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
        || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return {};
    return fd;
}

void CreatePrivateDirectory(const std::string& directory)
{
    const std::string path = WithoutTrailingSlashes(directory);
    if (path.empty())
        return;
    if (::mkdir(path.c_str(), 0700) != 0 && errno == ENOENT) {
        // The temporary directory itself is missing: make the way to it, as
        // CreateFolderPath would for any other path.
        const std::string::size_type slash = path.rfind('/');
        // Without a slash, or with only the leading one as in "/a", there is no parent to make.
        if (slash != std::string::npos && slash > 0) {
            CreateFolderPath(path.substr(0, slash + 1));
            ::mkdir(path.c_str(), 0700);
        }
    }
}

OwnedFd OpenOrCreateScratchRoot(const std::string& root)
{
    CreatePrivateDirectory(root);
    return OpenScratchRoot(root);
}

} // namespace vantrel

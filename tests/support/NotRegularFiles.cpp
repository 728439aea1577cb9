// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotRegularFiles.h"

#include <cstring>
#include <stdexcept>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vantrel::test {

namespace fs = std::filesystem;

namespace {

// A socket's path must fit into sockaddr_un, which the test directories' paths
// may not: it is bound relative to its directory.
void MakeSocket(const fs::path& dir, const std::string& name)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("cannot make a socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
    const fs::path saved = fs::current_path();
    fs::current_path(dir);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    fs::current_path(saved);
    ::close(fd);
    if (bound != 0)
        throw std::runtime_error("cannot bind a socket in " + dir.string());
}

} // namespace

std::vector<NotRegularFile> MakeNotRegularFiles(const fs::path& dir)
{
    fs::create_directory(dir / "folder.snarv");
    if (::mkfifo((dir / "fifo.snarv").c_str(), 0600) != 0)
        throw std::runtime_error("cannot make a FIFO in " + dir.string());
    fs::create_symlink("fifo.snarv", dir / "link-to-fifo.snarv");
    MakeSocket(dir, "socket.snarv");
    return {
        {"a directory", (dir / "folder.snarv").string(), "Is a directory"},
        {"a FIFO without a writer", (dir / "fifo.snarv").string(), "it is not a regular file", true},
        {"a symbolic link to that FIFO", (dir / "link-to-fifo.snarv").string(), "it is not a regular file", true},
        // A socket cannot be opened at all; the open says so itself.
        {"a socket", (dir / "socket.snarv").string(), "No such device or address"},
        {"a character device", "/dev/null", "it is not a regular file"},
    };
}

} // namespace vantrel::test

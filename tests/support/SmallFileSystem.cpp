// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmallFileSystem.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantrel::test {

namespace {

// Runs a function in a forked child that sees a tmpfs of its own at a given directory, and brings
// back its exit status or the reason there was no such mount. The child enters a new mount
// namespace, makes its mounts private, mounts the tmpfs and only then calls the function. A pipe
// carries a refusal to the parent: text in it means the function did not run, end of file without
// text means that the exit status counts.
bool WriteFile(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // One write call, since the kernel takes an id map in a single write; a short count is a
    // failure.
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

/// In the child: the namespaces and the mount; an empty string when all went
/// well, else what the machine refused.
std::string MountIt(const std::filesystem::path& mountPoint, const SmallFileSystem& fs)
{
    // Read before unshare, because inside a new user namespace without a map these calls no longer
    // give the outside ids. For uid 1000 the map line is "0 1000 1": id 0 inside stands for 1000
    // outside, for one id.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0) {
        if (::unshare(CLONE_NEWNS) != 0)
            return std::string("a mount namespace is refused: ") + std::strerror(errno);
    } else {
        // Both namespaces in one call: the new user namespace owns the mount namespace, which is
        // what lets its root mount there. An unprivileged process must then deny setgroups before
        // it may write gid_map.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("user namespaces are not allowed here: ") + std::strerror(errno);
        // Ourselves as root of the namespace, so that the mount is allowed.
        if (!WriteFile("/proc/self/setgroups", "deny") ||
            !WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
            !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
            return std::string("the user namespace's ids cannot be mapped: ") + std::strerror(errno);
    }
    // Nothing of what follows may reach the machine's mounts.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("the mounts cannot be made private: ") + std::strerror(errno);
    // The default size gives "size=65536,mode=0755".
    const std::string options = "size=" + std::to_string(fs.bytes) + ",mode=0755";
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", fs.readOnly ? MS_RDONLY : 0, options.c_str()) != 0)
        return std::string("a tmpfs cannot be mounted: ") + std::strerror(errno);
    return {};
}

} // namespace

SmallFileSystemRun RunOnSmallFileSystem(const std::filesystem::path& mountPoint, const SmallFileSystem& fs,
                                        const std::function<int()>& body)
{
    SmallFileSystemRun run;
    int reasons[2];
    if (::pipe2(reasons, O_CLOEXEC) != 0) {
        run.skipReason = std::string("no pipe: ") + std::strerror(errno);
        return run;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(reasons[0]);
        ::close(reasons[1]);
        run.skipReason = std::string("no child: ") + std::strerror(errno);
        return run;
    }
    if (child == 0) {
        ::close(reasons[0]);
        const std::string refused = MountIt(mountPoint, fs);
        if (!refused.empty()) {
            // The exit status 0 after this is never reported: the text in the pipe keeps the
            // parent's status at -1.
            [[maybe_unused]] const ssize_t n = ::write(reasons[1], refused.data(), refused.size());
            ::_exit(0);
        }
        ::close(reasons[1]);
        // Stays 2 when the body throws; the catch keeps the exception from unwinding the child's
        // copy of the test's stack.
        int result = 2;
        try {
            result = body();
        } catch (...) {
        }
        ::_exit(result);
    }
    ::close(reasons[1]);
    char buffer[512];
    // Ends once no writing end is open, hence the parent's close above. The child closes its own
    // before the body runs, so a long body is waited for in waitpid, not here.
    for (ssize_t n; (n = ::read(reasons[0], buffer, sizeof buffer)) > 0;)
        run.skipReason.append(buffer, static_cast<std::size_t>(n));
    ::close(reasons[0]);
    int status = 0;
    // A child ended by a signal leaves the status at -1. An exit status keeps the low 8 bits, so a
    // body that returns 256 is seen as 0.
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status) && run.skipReason.empty())
        run.status = WEXITSTATUS(status);
    return run;
}

} // namespace vantrel::test

// SPDX-License-Identifier: GPL-3.0-or-later
#include "XvfbServer.h"

#include <optional>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SearchPath.h"

// Starts Xvfb as a child process, reads the display number it reports through a pipe, and ends it
// with the object. The constructor leaves its result in one of three strings: the display, the
// skip reason or the failure.
extern char** environ;

namespace vantrel::test {

XvfbServer::XvfbServer(const std::string& screen)
{
    const std::optional<std::string> xvfb = FindProgram("Xvfb");
    if (!xvfb) {
        m_skipReason = "Xvfb is not installed (on Debian: apt-get install xvfb x11-utils)";
        return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        m_failure = "no pipe for Xvfb's display number";
        return;
    }
    const std::string displayFd = std::to_string(fds[1]);
    // -displayfd: the server picks a free display and writes its number once it is ready.
    const char* args[] = {xvfb->c_str(), "-displayfd", displayFd.c_str(), "-screen", "0", screen.c_str(),
                          "-nolisten", "tcp", "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child keeps only the write end, inherited under the number passed in `displayFd`.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const int spawned = posix_spawn(&m_server, xvfb->c_str(), &actions, nullptr, const_cast<char**>(args), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, a server that dies early gives end of file at once instead of
    // a full wait.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        // After a failed spawn the pid is unspecified, and the destructor must not signal it.
        m_server = 0;
        m_failure = "Xvfb could not be started";
        return;
    }
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    // The 30 seconds apply to each byte; "99" and a newline give ":99".
    while (poll(&ready, 1, 30000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty())
        m_failure = "Xvfb did not start";
    else
        m_display = ":" + number;
}

XvfbServer::~XvfbServer()
{
    // A pid of 0 would make kill signal the test's own process group.
    if (m_server > 0) {
        kill(m_server, SIGTERM);
        // Reaps the child, so the server has ended when the destructor returns.
        waitpid(m_server, nullptr, 0);
    }
}

} // namespace vantrel::test

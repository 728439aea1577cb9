// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForkedChild.h"

#include <sys/wait.h>
#include <unistd.h>

namespace vantrel::test {

// Runs code in a fork and passes its result back as an exit status, which keeps only the low 8
// bits: 256 would come back as 0.
int ExitStatusOfChild(const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        int result = 2;
        try {
            result = body();
        } catch (...) {
        }
        // _exit skips the exit handlers and unflushed stdio output inherited from the parent.
        _exit(result);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace vantrel::test

/*
 * Runs the tool in a forked child whose output goes to two files in a temporary directory, then
 * hands the child's pid and both paths to WaitForTool for the result. The parent prepares paths
 * and arguments before the fork, so the child only makes system calls. The limit is set after the
 * fork and leaves the test process itself unrestricted.
 */
#include "ChildRun.h"

#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

#include "TestFiles.h"

namespace vantrel::test {

ToolResult RunUnsnarvWithFileSizeLimit(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                                       rlim_t fileSizeLimit)
{
    const TestDir capture;
    const std::string outPath = capture / "stdout";
    const std::string errPath = capture / "stderr";
    std::vector<std::string> copies(args);
    copies.insert(copies.begin(), UNSNARV_PATH);
    std::vector<char*> argv;
    // The pointers lead into the strings of `copies`, which must not change from here until exec.
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("cannot fork");
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(workDir.c_str()) != 0)
            _exit(126);
        // An ignored signal stays ignored across exec; the limit is inherited.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(126);
        ::execv(argv[0], argv.data());
        // Reached only when execv fails; 126 above means that the setup failed.
        _exit(127);
    }
    return WaitForTool(pid, outPath, errPath);
}

} // namespace vantrel::test

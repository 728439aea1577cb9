#include "ToolRun.h"

#include <csignal>
#include <spawn.h>
#include <stdexcept>
#include <thread>
#include <sys/wait.h>
#include <fcntl.h>

#include "TestFiles.h"

extern char** environ;

namespace vantrel::test {

const char* UnsnarvPath() { return UNSNARV_PATH; }

ToolResult RunUnsnarv(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                      std::optional<std::chrono::seconds> limit)
{
    return RunTool(UnsnarvPath(), args, workDir, limit);
}

ToolResult RunTool(const std::string& path, const std::vector<std::string>& args, const std::filesystem::path& workDir,
                   std::optional<std::chrono::seconds> limit)
{
    const TestDir capture;
    const std::string outPath = capture / "stdout";
    const std::string errPath = capture / "stderr";

    std::vector<char*> argv;
    std::string program = path;
    argv.push_back(program.data());
    std::vector<std::string> copies(args);
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + program);

    return WaitForTool(pid, outPath, errPath, limit);
}

ToolResult WaitForTool(pid_t pid, const std::string& outPath, const std::string& errPath,
                       std::optional<std::chrono::seconds> limit)
{
    ToolResult result;
    int wait = 0;
    if (limit) {
        const auto deadline = std::chrono::steady_clock::now() + *limit;
        pid_t got = 0;
        while ((got = waitpid(pid, &wait, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (got == 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            got = waitpid(pid, &wait, 0);
        }
        if (got != pid)
            throw std::runtime_error("lost the child " + std::to_string(pid));
    } else if (waitpid(pid, &wait, 0) != pid) {
        throw std::runtime_error("lost the child " + std::to_string(pid));
    }
    result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : 128 + WTERMSIG(wait);
    result.out = ReadBytes(outPath);
    result.err = ReadBytes(errPath);
    return result;
}

} // namespace vantrel::test

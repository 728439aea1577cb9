#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace vantrel::test {

/// What a run of the program left behind.
struct ToolResult {
    int status = -1; ///< exit status; 128 + signal number when a signal ended it
    std::string out;
    std::string err;
    bool timedOut = false; ///< it was still running at the time limit and was killed
};

/// The path of the built `unsnarv`, for a test that starts it in its own way
/// (on a terminal, with a pipe on its standard input).
const char* UnsnarvPath();

/// Runs the built `unsnarv` with `args` in the directory `workDir` and waits for
/// it; with a `limit`, at most that long, so that a hang fails instead of blocking.
ToolResult RunUnsnarv(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                      std::optional<std::chrono::seconds> limit = std::nullopt);

/// Runs `program` with `args` in the directory `workDir`, standard input empty,
/// and waits for it (at most `limit`, when given).
ToolResult RunTool(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& workDir,
                   std::optional<std::chrono::seconds> limit = std::nullopt);

/// Waits for the started child `pid` (at most `limit`, then kills it) and
/// collects what it wrote to the two files.
ToolResult WaitForTool(pid_t pid, const std::string& outPath, const std::string& errPath,
                       std::optional<std::chrono::seconds> limit = std::nullopt);

} // namespace vantrel::test

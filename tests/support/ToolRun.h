// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one way the tests start a program: what each of its streams is, its
// environment and its working directory, as a shell or a desktop would set
// them up, and what it left behind once it ended.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>

#include "TestFiles.h"

namespace vantrel::test {

/// What a run of the program left behind.
struct ToolResult {
    int status = -1; ///< exit status; 128 + signal number when a signal ended it
    int bySignal = 0; ///< the signal that ended it; 0 when it exited
    std::string out; ///< what it wrote to a captured standard output
    std::string err; ///< what it wrote to a captured standard error
    bool timedOut = false; ///< it was still running at the time limit and was killed
    std::string terminal;  ///< every byte a pseudo-terminal received, line ends as the terminal sends them
};

/// Standard input of a started program.
struct Input {
    enum class Kind {
        Nothing,    ///< /dev/null
        File,       ///< a file that holds `bytes`, as `< file` gives it
        Fed,        ///< a pipe that is fed `bytes` while the program runs, as a pipeline feeds it
        HeldPipe,   ///< a pipe whose writing end, and a reading end of its own, the test holds (Child)
        Terminal,   ///< the run's pseudo-terminal
    };
    Kind kind = Kind::Nothing;
    std::string bytes;
};

Input NoInput();
Input InputFile(std::string bytes);
Input FedPipe(std::string bytes);
Input HeldPipe();
Input TerminalInput();

/// Standard output or standard error of a started program.
struct Output {
    enum class Kind {
        Captured, ///< a private file, read into ToolResult::out or ::err at the end
        Terminal, ///< the run's pseudo-terminal, read into ToolResult::terminal
        File,     ///< the file at `path` (made or emptied), such as /dev/full
    };
    Kind kind = Kind::Captured;
    std::filesystem::path path;
};

Output Captured();
Output TerminalOutput();
Output ToFile(std::filesystem::path path);

/// Everything about how a program is started.
struct Launch {
    std::string program;
    std::vector<std::string> args;
    std::filesystem::path workDir; ///< empty: the test's own
    Input in;
    Output out;
    Output err;
    /// Changes to the test's environment: NAME and its value, or no value to
    /// remove NAME.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    /// RLIMIT_FSIZE, with SIGXFSZ ignored, so that a write past it fails with
    /// EFBIG as a full disk would, instead of killing the program.
    std::optional<rlim_t> fileSizeLimit;
};

/// A started program. Every signal has its default effect in it and none is
/// blocked, as a shell starts a command, whatever the test process set.
class Child {
public:
    /// Starts `launch`; throws std::runtime_error when it cannot.
    explicit Child(const Launch& launch);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return m_pid; }
    /// True until the program has ended (it is not reaped here: Wait still tells how).
    bool Running() const;

    /// A HeldPipe: writes all of `bytes` to the program's standard input;
    /// false when the pipe took no more (the program closed it or ended).
    bool WriteInput(const std::string& bytes);
    /// A HeldPipe: closes the test's writing end, so that the program reads the end.
    void CloseInput();
    /// A HeldPipe: reads up to `most` bytes that the program left in the pipe
    /// (once the writing end is closed, or the pipe holds that many), then
    /// closes the test's reading end, so that a writer still busy meets its end.
    std::string ReadLeftInput(std::size_t most);

    /// Waits for the program (at most `limit`, then kills it) and collects
    /// what it wrote.
    ToolResult Wait(std::optional<std::chrono::seconds> limit = std::nullopt);

private:
    pid_t m_pid = -1;
    bool m_waited = false;
    TestDir m_capture; // a private folder for the captured streams
    bool m_outCaptured = false;
    bool m_errCaptured = false;
    int m_inputWrite = -1; // the writing end of a pipe on standard input
    int m_inputRead = -1;  // the test's own reading end of a HeldPipe
    int m_terminal = -1;   // the master of the pseudo-terminal
    std::string m_terminalBytes;
    std::thread m_feeder;
    std::thread m_terminalReader;
};

/// Starts `launch` and waits for it (at most `limit`, when given).
ToolResult Run(const Launch& launch, std::optional<std::chrono::seconds> limit = std::nullopt);

/// The path of the built `unsnarv`.
const char* UnsnarvPath();

/// `unsnarv` with `args`, started as Launch sets it up by default.
Launch UnsnarvLaunch(std::vector<std::string> args, const std::filesystem::path& workDir);

/// Runs the built `unsnarv` with `args` in the directory `workDir` and waits for
/// it; with a `limit`, at most that long, so that a hang fails instead of blocking.
ToolResult RunUnsnarv(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                      std::optional<std::chrono::seconds> limit = std::nullopt);

/// Runs `program` with `args` in the directory `workDir`, standard input empty,
/// and waits for it (at most `limit`, when given).
ToolResult RunTool(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& workDir,
                   std::optional<std::chrono::seconds> limit = std::nullopt);

/// Runs the built `unsnarv` as RunUnsnarv does, under Launch::fileSizeLimit.
ToolResult RunUnsnarvWithFileSizeLimit(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                                       rlim_t fileSizeLimit);

} // namespace vantrel::test

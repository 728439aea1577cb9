// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolRun.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program with chosen streams, environment and working directory, and gathers its exit
// status and output. The Child constructor prepares everything the new process needs, forks, and
// then starts threads in the parent that feed an input pipe or drain the pseudo-terminal. Wait
// reaps the program, joins those threads and only then takes the terminal's bytes and the captured
// files; the destructor kills and reaps a program that was not waited for. The threads share
// members with the object without a lock, so a join has to come before their results are used.
extern char** environ;

namespace vantrel::test {

Input NoInput() { return {}; }
Input InputFile(std::string bytes) { return {Input::Kind::File, std::move(bytes)}; }
Input FedPipe(std::string bytes) { return {Input::Kind::Fed, std::move(bytes)}; }
Input HeldPipe() { return {Input::Kind::HeldPipe, {}}; }
Input TerminalInput() { return {Input::Kind::Terminal, {}}; }

Output Captured() { return {}; }
Output TerminalOutput() { return {Output::Kind::Terminal, {}}; }
Output ToFile(std::filesystem::path path) { return {Output::Kind::File, std::move(path)}; }

namespace {

// A pipe may take less than it is offered, so each call goes on behind what was taken: if 4 of 10
// bytes went, the next offers bytes 4 to 9. Gives false on an error such as EPIPE, and true
// without a write when there are no bytes.
bool WriteAll(int fd, const std::string& bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Resets the caller's variable to -1, so that a second call does nothing instead of closing a
// number that was given out again meanwhile.
void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The environment of the child: the test's, with `changes` made to it.
std::vector<std::string> ChildEnvironment(
    const std::vector<std::pair<std::string, std::optional<std::string>>>& changes)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The name ends at the first '=': "A=b=c" is named A.
        const std::string name = entry.substr(0, entry.find('='));
        bool changed = false;
        for (const auto& change : changes)
            changed = changed || change.first == name;
        if (!changed)
            env.push_back(entry);
    }
    // Every changed name was left out above, so a value here replaces the old one and a missing
    // value removes the name.
    for (const auto& [name, value] : changes)
        if (value)
            env.push_back(name + "=" + *value);
    return env;
}

// How one descriptor of the child is opened there, made before the fork so
// that the child only makes async-signal-safe calls.
struct Opening {
    // When this is set, fd is ignored.
    const char* path = nullptr; // opened in the child, or
    int fd = -1;                // dup2'd there
    int flags = 0;
};

} // namespace

Child::Child(const Launch& launch)
{
    // These strings must live until the fork: the openings hold bare pointers into them.
    const std::string outPath = m_capture / "stdout";
    const std::string errPath = m_capture / "stderr";
    const std::string inPath = m_capture / "stdin";
    const std::string outFile = launch.out.path.string();
    const std::string errFile = launch.err.path.string();

    std::string terminalPath;
    const bool needsTerminal = launch.in.kind == Input::Kind::Terminal ||
                               launch.out.kind == Output::Kind::Terminal ||
                               launch.err.kind == Output::Kind::Terminal;
    if (needsTerminal) {
        // O_NOCTTY keeps the terminal from becoming the test's controlling terminal; O_CLOEXEC
        // keeps the master out of the program.
        m_terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_terminal < 0 || ::grantpt(m_terminal) != 0 || ::unlockpt(m_terminal) != 0) {
            CloseFd(m_terminal);
            throw std::runtime_error("no pseudo-terminal");
        }
        // Copied at once, since ptsname returns a static buffer.
        terminalPath = ::ptsname(m_terminal);
    }

    Opening openings[3];
    int inputRead = -1; // the child's end of a pipe on standard input
    switch (launch.in.kind) {
    case Input::Kind::Nothing:
        openings[0] = {"/dev/null", -1, O_RDONLY};
        break;
    case Input::Kind::File:
        WriteBytes(inPath, launch.in.bytes);
        openings[0] = {inPath.c_str(), -1, O_RDONLY};
        break;
    case Input::Kind::Fed:
    case Input::Kind::HeldPipe: {
        // A feeder that meets the end of the pipe must see EPIPE, not die of it.
        std::signal(SIGPIPE, SIG_IGN);
        int fds[2] = {-1, -1};
        // With O_CLOEXEC the program keeps only its copy on descriptor 0. If it inherited the
        // writing end too, it would never read the end of its own input.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe");
        inputRead = fds[0];
        m_inputWrite = fds[1];
        openings[0] = {nullptr, inputRead, 0};
        break;
    }
    case Input::Kind::Terminal:
        openings[0] = {terminalPath.c_str(), -1, O_RDWR | O_NOCTTY};
        break;
    }
    const auto output = [&](const Output& o, const std::string& capture, const std::string& file) -> Opening {
        switch (o.kind) {
        case Output::Kind::Captured:
            return {capture.c_str(), -1, O_WRONLY | O_CREAT | O_TRUNC};
        case Output::Kind::Terminal:
            return {terminalPath.c_str(), -1, O_RDWR | O_NOCTTY};
        case Output::Kind::File:
            break;
        }
        return {file.c_str(), -1, O_WRONLY | O_CREAT | O_TRUNC};
    };
    openings[1] = output(launch.out, outPath, outFile);
    openings[2] = output(launch.err, errPath, errFile);
    m_outCaptured = launch.out.kind == Output::Kind::Captured;
    m_errCaptured = launch.err.kind == Output::Kind::Captured;

    // The program's path is also its argv[0]. execve does not search PATH, so a bare name is not
    // looked up there.
    std::vector<std::string> args{launch.program};
    args.insert(args.end(), launch.args.begin(), launch.args.end());
    // Pointers into args, which must not change from here on; the same goes for envp and env. All
    // of it is built before the fork because allocating memory is not async-signal-safe.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = ChildEnvironment(launch.environment);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string workDir = launch.workDir.string();
    const std::optional<rlim_t> fileSizeLimit = launch.fileSizeLimit;

    m_pid = ::fork();
    // A constructor that throws gets no destructor call, so the descriptors are closed by hand.
    if (m_pid < 0) {
        CloseFd(inputRead);
        CloseFd(m_inputWrite);
        CloseFd(m_terminal);
        throw std::runtime_error("cannot fork");
    }
    if (m_pid == 0) {
        // Only async-signal-safe calls from here to exec: 126 when the set-up
        // failed, 127 when the program could not be run.
        for (int target = 0; target < 3; ++target) {
            const Opening& o = openings[target];
            // The mode 0600 matters only where O_CREAT makes the file. dup2 does not pass on the
            // close-on-exec flag, so the copy on 0, 1 or 2 survives exec while the source closes.
            const int fd = o.path ? ::open(o.path, o.flags | O_CLOEXEC, 0600) : o.fd;
            if (fd < 0 || ::dup2(fd, target) < 0)
                _exit(126);
        }
        // After the openings, so a relative output path starts from the test's directory, while a
        // relative program path starts from workDir.
        if (!workDir.empty() && ::chdir(workDir.c_str()) != 0)
            _exit(126);
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        // Ignored signals stay ignored across exec, such as the SIGPIPE ignored above for a pipe
        // on standard input; handlers would be reset anyway.
        for (int s = 1; s < NSIG; ++s)
            ::sigaction(s, &byDefault, nullptr); // fails harmlessly for SIGKILL, SIGSTOP and unused numbers
        // The signal mask too is inherited across exec.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (fileSizeLimit) {
            // An ignored signal stays ignored across exec; the limit is inherited.
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            ::sigaction(SIGXFSZ, &ignore, nullptr);
            // Soft and hard limit alike, so that an ordinary program cannot raise it again.
            const rlimit limit{*fileSizeLimit, *fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(126);
        }
        ::execve(argv[0], argv.data(), envp.data());
        // Reached only when execve failed, as it does not return otherwise.
        _exit(127);
    }

    if (launch.in.kind == Input::Kind::HeldPipe)
        m_inputRead = inputRead; // the test's own reading end: what the program leaves unread stays there
    else
        CloseFd(inputRead);
    if (launch.in.kind == Input::Kind::Fed) {
        // A thread, since input larger than the pipe holds would block the constructor until the
        // program reads. It has its own copy of the bytes, as launch may be gone before it ends.
        m_feeder = std::thread([this, bytes = launch.in.bytes] {
            // The result is dropped: a program may stop reading early. Closing the pipe afterwards
            // is what shows the program the end of its input.
            WriteAll(m_inputWrite, bytes);
            CloseFd(m_inputWrite);
        });
    }
    if (m_terminal >= 0) {
        // Read while it runs, so that a full terminal never holds it up; the
        // master reads EIO once the last writer has gone.
        m_terminalReader = std::thread([this] {
            char buffer[4096];
            for (;;) {
                const ssize_t got = ::read(m_terminal, buffer, sizeof buffer);
                if (got > 0)
                    m_terminalBytes.append(buffer, static_cast<std::size_t>(got));
                else if (got < 0 && errno == EINTR)
                    continue;
                else
                    break;
            }
        });
    }
}

Child::~Child()
{
    // The kill comes before the joins: a feeder stuck on a full pipe gets free only when the
    // reading end is gone.
    if (!m_waited && m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    if (m_feeder.joinable())
        m_feeder.join();
    if (m_terminalReader.joinable())
        m_terminalReader.join();
    CloseFd(m_inputWrite);
    CloseFd(m_inputRead);
    // Closed after the join, as the reader thread uses this descriptor.
    CloseFd(m_terminal);
}

bool Child::Running() const
{
    if (m_waited)
        return false;
    // Zeroed, because si_pid stays 0 when WNOHANG finds the program still running. WNOWAIT leaves
    // the exit status for Wait to collect.
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

bool Child::WriteInput(const std::string& bytes) { return m_inputWrite >= 0 && WriteAll(m_inputWrite, bytes); }

void Child::CloseInput() { CloseFd(m_inputWrite); }

std::string Child::ReadLeftInput(std::size_t most)
{
    std::string left;
    char buffer[4096];
    while (m_inputRead >= 0 && left.size() < most) {
        // Never asks for more than is still wanted: with most at 5000, a full first read of 4096
        // is followed by one of at most 904.
        const ssize_t n = ::read(m_inputRead, buffer, std::min(sizeof buffer, most - left.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        left.append(buffer, static_cast<std::size_t>(n));
    }
    // A later call finds -1 and returns an empty string.
    CloseFd(m_inputRead);
    return left;
}

ToolResult Child::Wait(std::optional<std::chrono::seconds> limit)
{
    if (m_waited)
        throw std::logic_error("waited for twice");
    ToolResult result;
    int wait = 0;
    if (limit) {
        const auto deadline = std::chrono::steady_clock::now() + *limit;
        pid_t got = 0;
        // Polls every 5 ms, and at least once even with a limit of zero; the steady clock is not
        // moved by changes of the system time.
        while ((got = ::waitpid(m_pid, &wait, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (got == 0) {
            result.timedOut = true;
            ::kill(m_pid, SIGKILL);
            // Blocks only until the kill takes effect. A program that ended just before it still
            // gives its own status here, with timedOut set.
            got = ::waitpid(m_pid, &wait, 0);
        }
        if (got != m_pid)
            throw std::runtime_error("lost the child " + std::to_string(m_pid));
    } else if (::waitpid(m_pid, &wait, 0) != m_pid) {
        throw std::runtime_error("lost the child " + std::to_string(m_pid));
    }
    // Set once the child is reaped, so that the destructor does not signal a process id the system
    // may have given to another process.
    m_waited = true;
    // SIGKILL, number 9, gives 137; bySignal tells this from a program that exits with 137 itself.
    result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : 128 + WTERMSIG(wait);
    result.bySignal = WIFSIGNALED(wait) ? WTERMSIG(wait) : 0;
    if (m_feeder.joinable())
        m_feeder.join();
    if (m_terminalReader.joinable()) {
        // The reader appends until the terminal ends, so the bytes are complete only after the
        // join.
        m_terminalReader.join();
        result.terminal = m_terminalBytes;
    }
    // Only a captured stream has a file in the private folder; ReadBytes throws when there is
    // none.
    if (m_outCaptured)
        result.out = ReadBytes(m_capture / "stdout");
    if (m_errCaptured)
        result.err = ReadBytes(m_capture / "stderr");
    return result;
}

ToolResult Run(const Launch& launch, std::optional<std::chrono::seconds> limit)
{
    // If Wait throws, the destructor of this object still cleans up.
    Child child(launch);
    return child.Wait(limit);
}

const char* UnsnarvPath() { return UNSNARV_PATH; }

Launch UnsnarvLaunch(std::vector<std::string> args, const std::filesystem::path& workDir)
{
    Launch launch;
    launch.program = UnsnarvPath();
    launch.args = std::move(args);
    launch.workDir = workDir;
    return launch;
}

ToolResult RunUnsnarv(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                      std::optional<std::chrono::seconds> limit)
{
    return Run(UnsnarvLaunch(args, workDir), limit);
}

ToolResult RunTool(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& workDir, std::optional<std::chrono::seconds> limit)
{
    // Streams left at their defaults: input from /dev/null, both outputs captured.
    Launch launch;
    launch.program = program;
    launch.args = args;
    launch.workDir = workDir;
    return Run(launch, limit);
}

ToolResult RunUnsnarvWithFileSizeLimit(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                                       rlim_t fileSizeLimit)
{
    Launch launch = UnsnarvLaunch(args, workDir);
    launch.fileSizeLimit = fileSizeLimit;
    return Run(launch);
}

} // namespace vantrel::test

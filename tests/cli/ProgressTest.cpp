// SPDX-License-Identifier: GPL-3.0-or-later
// The progress of an extraction as a terminal receives it: unsnarv run with
// standard error (and standard output) on a pseudo-terminal, whose every byte
// is read here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ArchiveBuilder.h"
#include "SkipReasons.h"
#include "TestFiles.h"
#include "ToolRun.h"

namespace vantrel::test {
namespace {

/// What the terminal and the files received.
struct TerminalRun {
    ToolResult result;    ///< out: standard output's file, empty when it was the terminal too
    std::string terminal; ///< every byte the terminal received, line ends as the terminal sends them
};

/// Runs unsnarv with standard error on a new pseudo-terminal, and standard
/// output on it too when `outToo`.
TerminalRun RunOnTerminal(std::vector<std::string> args, const std::filesystem::path& cwd, bool outToo)
{
    Launch launch = UnsnarvLaunch(std::move(args), cwd);
    launch.err = TerminalOutput();
    if (outToo)
        launch.out = TerminalOutput();
    TerminalRun run;
    run.result = Run(launch, std::chrono::seconds(120));
    run.terminal = run.result.terminal;
    return run;
}

std::size_t Occurrences(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::size_t Number(std::string digits)
{
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    return std::stoul(digits);
}

std::vector<StoredFile> ManyFiles(int n)
{
    std::vector<StoredFile> files;
    for (int i = 0; i < n; ++i)
        files.push_back({"d\\f" + std::to_string(i), "x"});
    return files;
}

TEST(UnsnarvProgress, ATerminalSeesFilesDoneOfTotalAndAClearLineAtTheEnd)
{
    VANTREL_SKIP_WHEN(WhyNoPseudoTerminal());
    const int kFiles = 3000;
    const TestDir work;
    WriteBytes(work / "x.snarv", BuildArchive(ManyFiles(kFiles)));
    const TerminalRun run = RunOnTerminal({"-d", "out", "x.snarv"}, work.Path(), false);
    EXPECT_EQ(run.result.status, 0) << run.terminal;
    // The lines of the files written go to standard output, whole.
    EXPECT_EQ(Occurrences(run.result.out, "\n"), static_cast<std::size_t>(kFiles));
    // The first status line stands before anything is written; each one
    // replaces the one before it; the last is wiped out, leaving the cursor at
    // the start of an empty line.
    EXPECT_TRUE(run.terminal.starts_with("\runsnarv: 0 of 3,000 files")) << run.terminal.substr(0, 200);
    EXPECT_EQ(run.terminal.find('\n'), std::string::npos) << "only the status line was sent";
    std::vector<std::string> pieces; // between carriage returns
    for (std::size_t start = 1; start <= run.terminal.size();) {
        const std::size_t end = std::min(run.terminal.find('\r', start), run.terminal.size());
        pieces.push_back(run.terminal.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_GE(pieces.size(), 3u) << run.terminal;
    EXPECT_EQ(pieces.back(), "");
    const std::string wipe = pieces[pieces.size() - 2];
    EXPECT_EQ(wipe.find_first_not_of(' '), std::string::npos) << wipe;
    std::size_t previous = 0;
    for (std::size_t k = 0; k + 2 < pieces.size(); ++k) {
        const std::string text = pieces[k].substr(0, pieces[k].find_last_not_of(' ') + 1);
        SCOPED_TRACE(text);
        EXPECT_TRUE(text.starts_with("unsnarv: ") && text.ends_with(" of 3,000 files"));
        const std::size_t done = Number(text.substr(9, text.find(" of ") - 9));
        EXPECT_GE(done, previous);
        previous = done;
        // Each covers the one before it, and the wipe covers the last.
        EXPECT_GE(wipe.size(), text.size());
    }
    // Redrawn by time, not per file: far fewer times than files.
    EXPECT_LT(pieces.size(), static_cast<std::size_t>(kFiles) / 3);
}

TEST(UnsnarvProgress, QuietOrNotOnATerminalThereIsNone)
{
    const TestDir work;
    WriteBytes(work / "x.snarv", BuildArchive(ManyFiles(50)));
    // Standard error in a file: no status line among the messages there.
    const ToolResult file = RunUnsnarv({"-d", "out", "x.snarv"}, work.Path());
    EXPECT_EQ(file.status, 0);
    EXPECT_EQ(file.err, "");

    VANTREL_SKIP_WHEN(WhyNoPseudoTerminal());
    std::filesystem::remove_all(work.Path() / "out");
    const TerminalRun quiet = RunOnTerminal({"-q", "-d", "out", "x.snarv"}, work.Path(), false);
    EXPECT_EQ(quiet.result.status, 0);
    EXPECT_EQ(quiet.terminal, "");
    EXPECT_EQ(quiet.result.out, "");
}

// With both streams on one terminal, every file's line arrives whole at the
// start of a line, and a warning too, never inside the status line.
TEST(UnsnarvProgress, LinesAndWarningsOnTheSameTerminalAreNeverMixedWithTheStatus)
{
    VANTREL_SKIP_WHEN(WhyNoPseudoTerminal());
    std::vector<StoredFile> files = ManyFiles(400);
    files.insert(files.begin() + 200, {"..\\evil", "e"});
    const TestDir work;
    WriteBytes(work / "x.snarv", BuildArchive(files));
    const TerminalRun run = RunOnTerminal({"-d", "out", "x.snarv"}, work.Path(), true);
    EXPECT_EQ(run.result.status, 1);
    // The terminal sends each line end as CR LF.
    for (int i = 0; i < 400; ++i) {
        const std::string line = "out/d/f" + std::to_string(i) + "\r\n";
        const std::size_t at = run.terminal.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        EXPECT_TRUE(at == 0 || run.terminal[at - 1] == '\n' || run.terminal[at - 1] == '\r') << line;
    }
    const std::string warning = "unsnarv: skipped \"..\\evil\": its path leads outside the target directory\r\n";
    const std::size_t at = run.terminal.find(warning);
    ASSERT_NE(at, std::string::npos) << run.terminal.substr(0, 300);
    EXPECT_TRUE(at == 0 || run.terminal[at - 1] == '\n' || run.terminal[at - 1] == '\r');
    // Nothing of a status line stands at the end: the terminal ends with a line,
    // or with a status line and the blanks that wipe it out.
    const std::string tail = run.terminal.substr(run.terminal.rfind('\n') + 1);
    if (!tail.empty()) {
        ASSERT_TRUE(tail.ends_with("\r")) << tail;
        const std::size_t wipe = tail.rfind('\r', tail.size() - 2);
        ASSERT_NE(wipe, std::string::npos) << tail;
        EXPECT_EQ(tail.find_first_not_of(' ', wipe + 1), tail.size() - 1) << tail;
    }
}

} // namespace
} // namespace vantrel::test

// SPDX-License-Identifier: GPL-3.0-or-later
// unsnarv stopped by a signal in the middle of a large file: the file is not
// left half-written under its name, an old file there keeps its bytes, the
// message names the file, and the exit status tells the signal.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "ArchiveBuilder.h"
#include "ExpectedTree.h"
#include "TestFiles.h"
#include "ToolRun.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

// Large enough that its copy takes far longer than the test needs to see it begin.
constexpr std::int32_t kBigSize = std::int32_t{1} << 30;

/// "a.txt", then docs\big.bin of kBigSize zero bytes (a hole in the archive,
/// so that it costs no disk), then "z.txt".
void WriteArchiveWithABigFile(const fs::path& path)
{
    WriteBytes(path, BuildRawArchive(3, {RawEntryFor("a.txt", 1), RawEntryFor("docs\\big.bin", kBigSize),
                                         RawEntryFor("z.txt", 1)},
                                     "a"));
    fs::resize_file(path, fs::file_size(path) + static_cast<std::uintmax_t>(kBigSize));
    std::ofstream(path, std::ios::binary | std::ios::app) << "z";
}

/// True while `pid` holds a file open below `dir`: the unnamed file it writes there.
bool WritesBelow(pid_t pid, const std::string& dir)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const fs::path target = fs::read_symlink(entry.path(), error);
        if (!error && target.string().starts_with(dir))
            return true;
    }
    return false;
}

struct Interrupted {
    bool seenWriting = false;
    ToolResult result;
};

/// Starts unsnarv with `args` in `workDir`, waits until it writes below
/// `writing`, sends it `signalNumber` and waits for it.
Interrupted RunAndInterrupt(const std::vector<std::string>& args, const fs::path& workDir, const fs::path& writing,
                            int signalNumber)
{
    Child child(UnsnarvLaunch(args, workDir));
    const pid_t pid = child.Pid();
    Interrupted run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!run.seenWriting && std::chrono::steady_clock::now() < deadline) {
        run.seenWriting = WritesBelow(pid, writing.string());
        if (!run.seenWriting)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(pid, signalNumber);
    run.result = child.Wait(std::chrono::seconds(120));
    return run;
}

TEST(InterruptedExtraction, ASignalDuringALargeFileLeavesNothingOfItAndTheOldFileWhole)
{
    if (!fs::exists("/proc/self/fd"))
        GTEST_SKIP() << "no /proc (a build chroot): the test cannot see when unsnarv writes the large file";
    struct Case {
        const char* label;
        int signalNumber;
        const char* old; ///< what stands at out/docs/big.bin before; none: nothing
    };
    const Case cases[] = {
        {"Ctrl+C", SIGINT, nullptr},
        {"SIGTERM, over an old file", SIGTERM, "the old big.bin"},
        {"SIGHUP", SIGHUP, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TestDir dir;
        WriteArchiveWithABigFile(dir / "x.snarv");
        fs::create_directories(dir.Path() / "out/docs");
        if (c.old)
            WriteBytes(dir / "out/docs/big.bin", c.old);
        const Interrupted run = RunAndInterrupt({"-d", "out", "x.snarv"}, dir.Path(), dir.Path() / "out/docs",
                                                c.signalNumber);
        ASSERT_TRUE(run.seenWriting) << "unsnarv was never seen writing the large file";
        EXPECT_EQ(run.result.status, 128 + c.signalNumber);
        EXPECT_EQ(run.result.out, "out/a.txt\n");
        EXPECT_EQ(run.result.err, "unsnarv: interrupted: \"out/docs/big.bin\" was not finished\n");
        Tree expected{{"a.txt", "a"}, {"docs/", ""}};
        if (c.old)
            expected.emplace("docs/big.bin", c.old);
        EXPECT_EQ(ReadTree(dir.Path() / "out"), expected);
    }
}

TEST(InterruptedExtraction, KeepingWhatIsThereAfterAnInterruptedRunWritesTheFileWhole)
{
    if (!fs::exists("/proc/self/fd"))
        GTEST_SKIP() << "no /proc (a build chroot): the test cannot see when unsnarv writes the large file";
    const TestDir dir;
    WriteArchiveWithABigFile(dir / "x.snarv");
    fs::create_directories(dir.Path() / "out/docs");
    const Interrupted run = RunAndInterrupt({"-d", "out", "x.snarv"}, dir.Path(), dir.Path() / "out/docs", SIGINT);
    ASSERT_TRUE(run.seenWriting);
    ASSERT_EQ(run.result.status, 128 + SIGINT);

    // -n keeps what stands; the interrupted file stands nowhere, so it is written.
    const ToolResult again = RunUnsnarv({"-n", "-d", "out", "x.snarv"}, dir.Path(), std::chrono::seconds(120));
    EXPECT_EQ(again.out, "out/docs/big.bin\nout/z.txt\n");
    EXPECT_EQ(fs::file_size(dir.Path() / "out/docs/big.bin"), static_cast<std::uintmax_t>(kBigSize));
    EXPECT_EQ(ReadBytes(dir / "out/z.txt"), "z");
}

} // namespace
} // namespace vantrel::test

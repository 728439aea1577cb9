// SPDX-License-Identifier: GPL-3.0-or-later
// The real program, started as a separate process.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <algorithm>
#include <map>

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include "ArchiveBuilder.h"
#include "TestFiles.h"
#include "ToolRun.h"
#include "base/Version.h"
#include "scratch/ScratchRoot.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

/// The program, offscreen, with `arguments`.
test::Launch Program(const QStringList& arguments)
{
    test::Launch launch;
    launch.program = VANTREL_EXPLORER_PATH;
    for (const QString& argument : arguments)
        launch.args.push_back(argument.toLocal8Bit().toStdString());
    launch.environment = {{"QT_QPA_PLATFORM", "offscreen"}};
    return launch;
}

Result RunProgram(const QStringList& arguments)
{
    const test::ToolResult run = test::Run(Program(arguments), std::chrono::seconds(30));
    Result result;
    if (run.timedOut)
        return result;
    result.exitCode = run.bySignal == 0 ? run.status : -1;
    result.out = QString::fromLocal8Bit(run.out);
    result.err = QString::fromLocal8Bit(run.err);
    return result;
}

/// `folder` in the skeleton of some window below the scratch root, once one has it.
bool SomeSkeletonHolds(const std::string& folder)
{
    std::error_code failed;
    for (const auto& window : fs::directory_iterator(DefaultScratchRoot(), failed))
        if (fs::is_directory(window.path() / "skeleton" / folder))
            return true;
    return false;
}

TEST(ExecutableTest, HelpAndVersionAnswerWithoutAWindow)
{
    const Result help = RunProgram({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: vantrel-explorer"))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("--codepage")));
    const Result version = RunProgram({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // One version for both programs, the project's (CMake's PROJECT_VERSION).
    EXPECT_EQ(version.out, QStringLiteral("vantrel-explorer %1\n").arg(QLatin1String(kVersion)));
}

TEST(ExecutableTest, ABadCommandLineIsRefused)
{
    for (const QStringList& args : {QStringList{"-O", "NO-SUCH-PAGE"}, QStringList{"-O"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const Result bad = RunProgram(args);
        EXPECT_EQ(bad.exitCode, 2);
        EXPECT_TRUE(bad.err.startsWith(QStringLiteral("vantrel-explorer: "))) << bad.err.toStdString();
    }
}

TEST(ExecutableTest, APageThatIsNotOfferedIsNamedAtTheStartAndAutomaticIsUsed)
{
    test::TestDir dir;
    const std::string archive = dir / "print.snarv";
    test::WriteBytes(archive, test::BuildArchive({{"docs\\a.txt", "a"}}));
    for (const char* page : {"UTF-7", "GB18030", "ISO-2022-JP"}) {
        SCOPED_TRACE(page);
        // Printing opens the archive and ends: the start went on past the page.
        const Result run = RunProgram({"-O", page, "/p", QString::fromStdString(archive)});
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_EQ(run.err, QStringLiteral("vantrel-explorer: code page \"%1\" cannot be used for stored names: in it "
                                          "the bytes 0x01..0x7F do not all stand for themselves, so the '\\', '/' "
                                          "and '.' of a name could not be told (use auto, UTF-8, CP932, CP936, "
                                          "CP949, CP950 or a single-byte page such as CP1252 or ISO-8859-15); "
                                          "names are read as Automatic\n")
                               .arg(QLatin1String(page)));
    }
}

TEST(ExecutableTest, PrintingOpensTheArchiveEndsAsFailedAndRemovesTheScratchRoot)
{
    test::TestDir dir;
    const std::string archive = dir / "print.snarv";
    test::WriteBytes(archive, test::BuildArchive({{"docs\\a.txt", "a"}}));
    const Result print = RunProgram({"/p", QString::fromStdString(archive)});
    EXPECT_EQ(print.exitCode, 1) << print.err.toStdString();
    EXPECT_FALSE(fs::exists(DefaultScratchRoot()));
    // The start registered the program with the desktop.
    EXPECT_TRUE(fs::is_regular_file(std::string(qgetenv("XDG_DATA_HOME")) + "/applications/vantrel-explorer.desktop"));
    EXPECT_NE(test::ReadBytes(std::string(qgetenv("XDG_DATA_HOME")) + "/applications/vantrel-explorer.desktop")
                  .find("Exec=" VANTREL_EXPLORER_PATH " %f"),
              std::string::npos);
}

TEST(ExecutableTest, EndingOnASignalStillRemovesTheScratchRoot)
{
    // As at a logout: the session asks the program to end with SIGTERM.
    test::TestDir dir;
    const std::string archive = dir / "open.snarv";
    test::WriteBytes(archive, test::BuildArchive({{"docs\\a.txt", "a"}}));
    test::Child process(Program({QString::fromStdString(archive)}));
    for (int i = 0; i < 300 && !SomeSkeletonHolds("docs") && process.Running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(SomeSkeletonHolds("docs")) << "the archive was never loaded";
    ::kill(process.Pid(), SIGTERM);
    const test::ToolResult run = process.Wait(std::chrono::seconds(10));
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.bySignal, 0);
    EXPECT_EQ(run.status, 128 + 15);
    EXPECT_FALSE(fs::exists(DefaultScratchRoot()));
}

TEST(ExecutableTest, AnArchiveWhosePathIsNotUtf8OpensFromTheCommandLine)
{
    // Latin-1 bytes under a UTF-8 locale: as text, the name would become another.
    test::TestDir dir;
    const std::string archive = dir / "caf\xE9.snarv";
    test::WriteBytes(archive, test::BuildArchive({{"latin\\a.txt", "a"}}));
    // Its bytes as they are: the runner hands arguments over as bytes, where
    // QProcess would hand them over as text.
    test::Launch launch = Program({});
    launch.args = {archive};
    test::Child process(launch);
    for (int i = 0; i < 300 && !SomeSkeletonHolds("latin") && process.Running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(SomeSkeletonHolds("latin")) << "the archive was never loaded";
    ::kill(process.Pid(), SIGTERM);
    const test::ToolResult run = process.Wait(std::chrono::seconds(10));
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.bySignal, 0);
    EXPECT_EQ(run.status, 128 + 15);
}

TEST(ExecutableTest, AWindowWithABigSkeletonEndsAtOnceAndItsFolderGoesAfterIt)
{
    // A skeleton of a thousand folders: removing it would hold the end on a disk,
    // so it is moved aside at the end and removed by a process that outlives the window.
    test::TestDir dir;
    std::vector<test::StoredFile> files;
    for (int i = 0; i < 1000; ++i)
        files.push_back({"set" + std::to_string(i / 100) + "\\part" + std::to_string(i) + "\\f.txt", "x"});
    const std::string archive = dir / "big.snarv";
    test::WriteBytes(archive, test::BuildArchive(files));
    for (const bool bySignal : {true, false}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "/p: opened hidden, then the end");
        QStringList arguments{QString::fromStdString(archive)};
        if (!bySignal)
            arguments.prepend(QStringLiteral("/p"));
        test::Child process(Program(arguments));
        std::vector<fs::path> windows;
        if (bySignal) {
            for (int i = 0; i < 600 && !SomeSkeletonHolds("set9/part999") && process.Running(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ASSERT_TRUE(SomeSkeletonHolds("set9/part999")) << "the archive was never loaded";
            for (const auto& window : fs::directory_iterator(DefaultScratchRoot()))
                windows.push_back(window.path());
            ::kill(process.Pid(), SIGTERM);
        }
        const test::ToolResult run = process.Wait(std::chrono::seconds(30));
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.bySignal, 0);
        EXPECT_EQ(run.status, bySignal ? 128 + 15 : 1);
        // The window's own folder is gone with the window; what is left goes soon after.
        for (const fs::path& window : windows)
            EXPECT_FALSE(fs::exists(fs::symlink_status(window))) << window;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (fs::exists(DefaultScratchRoot()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(fs::exists(DefaultScratchRoot()));
    }
}

TEST(ExecutableTest, EndingOnASignalDuringAnUnpackFinishesTheFileStopsAndRemovesTheScratchRoot)
{
    // A person starts "Unsnarv folder to..." on a folder of twenty thousand
    // files and then logs out: the session sends SIGTERM while a large file is
    // being written. The program finishes that file, writes no more and ends
    // as when its window is closed.
    test::TestDir dir;
    std::vector<test::StoredFile> files;
    const auto content = [](int i) { return "content of f" + std::to_string(i); };
    for (int i = 0; i < 10; ++i)
        files.push_back({"top\\f" + std::to_string(i), content(i)});
    std::string big(std::size_t{16} << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 2654435761u) >> 13);
    files.push_back({"top\\big.bin", big});
    for (int i = 10; i < 20010; ++i)
        files.push_back({"top\\sub" + std::to_string(i % 20) + "\\f" + std::to_string(i), content(i)});
    const std::string archive = dir / "many.snarv";
    test::WriteBytes(archive, test::BuildArchive(files));
    const fs::path out = dir.Path() / "out";
    fs::create_directory(out);

    test::Launch launch = Program({QString::fromStdString(archive)});
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    launch.environment.insert(launch.environment.end(), {
        {"LD_PRELOAD", UNPACK_DRIVER_PATH},
        // Under AddressSanitizer the preloaded driver comes before its runtime,
        // which it refuses unless told that this order is meant.
        {"ASAN_OPTIONS", std::string(asanOptions ? asanOptions : "") + ":verify_asan_link_order=0"},
        {"VANTREL_DRIVE_FOLDER", "top"},
        {"VANTREL_DRIVE_TARGET", out.string()},
    });
    test::Child process(launch);
    const fs::path bigOut = out / "top" / "big.bin";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(bigOut) && process.Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!fs::exists(bigOut)) {
        ::kill(process.Pid(), SIGKILL);
        FAIL() << "the unpack never began: " << process.Wait().err;
    }
    ::kill(process.Pid(), SIGTERM);
    const test::ToolResult run = process.Wait(std::chrono::seconds(60));
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.bySignal, 0);
    EXPECT_EQ(run.status, 128 + 15);
    EXPECT_FALSE(fs::exists(DefaultScratchRoot()));

    // Every file there is whole, the large one included, and the rest was never begun.
    std::map<fs::path, std::string> expected;
    for (const test::StoredFile& file : files) {
        std::string path = file.storedName;
        std::replace(path.begin(), path.end(), '\\', '/');
        expected[out / path] = file.content;
    }
    std::size_t written = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        if (entry.is_directory())
            continue;
        ASSERT_EQ(expected.count(entry.path()), 1u) << entry.path();
        ASSERT_EQ(test::ReadBytes(entry.path()), expected[entry.path()]) << entry.path();
        ++written;
    }
    EXPECT_GE(written, 11u);
    EXPECT_LT(written, files.size());
}

} // namespace
} // namespace vantrel

// The real program, started as a separate process.
#include <filesystem>

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include "ArchiveBuilder.h"
#include "TestFiles.h"
#include "scratch/ScratchFolder.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

Result RunProgram(const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VANTREL_EXPLORER_PATH), arguments);
    Result result;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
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
    EXPECT_EQ(version.out, QStringLiteral("vantrel-explorer 1.0\n"));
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
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VANTREL_EXPLORER_PATH), {QString::fromStdString(archive)});
    ASSERT_TRUE(process.waitForStarted(10000));
    for (int i = 0; i < 300 && !SomeSkeletonHolds("docs"); ++i)
        process.waitForFinished(50);
    ASSERT_TRUE(SomeSkeletonHolds("docs")) << "the archive was never loaded";
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 128 + 15);
    EXPECT_FALSE(fs::exists(DefaultScratchRoot()));
}

} // namespace
} // namespace vantrel

// SPDX-License-Identifier: GPL-3.0-or-later
// The window under the same faults: the scratch root swapped between two
// loads, names the file system refuses, two real programs loading at once.
#include <filesystem>
#include <map>
#include <memory>

#include <csignal>

#include <unistd.h>

#include <QTest>
#include <gtest/gtest.h>

#include "ArchiveBuilder.h"
#include "ExpectedTree.h"
#include "ExplorerHarness.h"
#include "SkipReasons.h"
#include "TestFiles.h"
#include "ToolRun.h"
#include "WindowParts.h"
#include "app/VantrelExplorerApp.h"
#include "scratch/ScratchRoot.h"
#include "views/LeftView.h"
#include "views/MainFrame.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::BuildArchive;
using test::ReadTree;
using test::Tree;

/// The program started offscreen with `arguments`, in this test's environment.
test::Launch Program(std::vector<std::string> arguments)
{
    test::Launch launch;
    launch.program = VANTREL_EXPLORER_PATH;
    launch.args = std::move(arguments);
    launch.environment = {{"QT_QPA_PLATFORM", "offscreen"}};
    return launch;
}

/// Every item of the folder tree, depth first.
int CountTreeItems(const QAbstractItemModel* model, const QModelIndex& parent = {})
{
    int n = 0;
    for (int row = 0; row < model->rowCount(parent); ++row)
        n += 1 + CountTreeItems(model, model->index(row, 0, parent));
    return n;
}

class WindowFault : public ::testing::Test {
protected:
    /// Opens an archive of `files` in the running program; false when no document came of it.
    bool Open(const std::vector<test::StoredFile>& files)
    {
        const std::string path = m_dir / ("a" + std::to_string(++m_count) + ".snarv");
        test::WriteBytes(path, BuildArchive(files));
        const bool opened = theApp.OpenDocumentFile(QString::fromStdString(path)) != nullptr;
        test::ProcessEvents();
        return opened;
    }
    /// The folders the tree shows below the archive's own item.
    int TreeItems() const
    {
        const CLeftView* tree = test::FolderTree(m_run->Frame());
        EXPECT_TRUE(tree->ArchiveItem().isValid());
        return CountTreeItems(tree->model(), tree->ArchiveItem());
    }

    test::TestDir m_dir;
    std::unique_ptr<test::ExplorerRun> m_run = std::make_unique<test::ExplorerRun>();
    int m_count = 0;
};

TEST_F(WindowFault, ScratchRootSwappedBetweenTwoLoads)
{
    ASSERT_TRUE(m_run->Started());
    const fs::path root = fs::path(theApp.m_strScratchRoot).parent_path();
    const fs::path outside = m_dir.Path() / "outside";
    fs::create_directories(outside / "keep");
    test::WriteBytes(outside / "keep" / "file.txt", "mine");

    struct Case {
        const char* label;
        void (*plant)(const fs::path& root, const fs::path& outside);
        bool otherOwner = false; // needs the right to give a directory away
    };
    const Case cases[] = {
        {"a symbolic link", [](const fs::path& r, const fs::path& o) { fs::create_directory_symlink(o, r); }},
        {"a directory of another owner",
         [](const fs::path& r, const fs::path&) {
             fs::create_directory(r);
             fs::create_directory(r / "theirs");
             ASSERT_EQ(::chown(r.c_str(), test::kAnotherUser, test::kAnotherUser), 0);
         },
         true},
    };
    test::RowsLeftOut leftOut;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.otherOwner && !leftOut.Runs(c.label, test::WhyNoChownToAnotherUser()))
            continue;
        ASSERT_TRUE(Open({{"docs\\a.txt", "a"}, {"img\\b.png", "b"}}));
        EXPECT_EQ(TreeItems(), 2);

        fs::rename(root, m_dir.Path() / ("moved-" + std::to_string(m_count)));
        c.plant(root, outside);
        const Tree before = ReadTree(root.parent_path());
        const Tree outsideBefore = ReadTree(outside);
        EXPECT_TRUE(Open({{"other\\c.txt", "c"}}));
        EXPECT_EQ(TreeItems(), 0);
        EXPECT_EQ(theApp.m_catalog.m_fileList.size(), 1u);
        EXPECT_EQ(ReadTree(root.parent_path()), before);
        EXPECT_EQ(ReadTree(outside), outsideBefore);

        // The program goes on: with the root its own again, the next load shows its tree.
        ::chown(root.c_str(), 0, 0);
        fs::remove_all(root);
        ASSERT_TRUE(Open({{"x\\y\\z.txt", "z"}}));
        EXPECT_EQ(TreeItems(), 2);
    }
    EXPECT_EQ(m_run->Finish(), 0);
    EXPECT_EQ(test::ReadBytes(outside / "keep" / "file.txt"), "mine");
    VANTREL_SKIP_WHEN(leftOut.Why());
}

/// What stands at `path`: a link's target, a file's bytes, or a directory's tree.
Tree StateOf(const fs::path& path)
{
    const fs::file_status status = fs::symlink_status(path);
    if (fs::is_symlink(status))
        return {{"-> " + fs::read_symlink(path).string(), ""}};
    if (fs::is_regular_file(status))
        return {{"file", test::ReadBytes(path)}};
    return ReadTree(path);
}

TEST(WindowStart, AScratchRootThatCannotBeOursStillGivesATree)
{
    struct Case {
        const char* label;
        void (*plant)(const fs::path& root, const fs::path& outside);
        bool usable; // made private and used after all
        bool otherOwner = false; // needs the right to give a directory away
    };
    const Case cases[] = {
        {"a symbolic link to a directory of the user's",
         [](const fs::path& r, const fs::path& o) { fs::create_directory_symlink(o, r); }, false},
        {"a directory of another owner",
         [](const fs::path& r, const fs::path&) {
             fs::create_directory(r);
             fs::create_directory(r / "theirs");
             ASSERT_EQ(::chown(r.c_str(), test::kAnotherUser, test::kAnotherUser), 0);
         },
         false, true},
        {"a plain file", [](const fs::path& r, const fs::path&) { test::WriteBytes(r, "theirs"); }, false},
        {"our own directory open to everyone",
         [](const fs::path& r, const fs::path&) {
             fs::create_directory(r);
             fs::permissions(r, fs::perms::all);
         },
         true},
    };
    const test::TestDir dir;
    const std::string archive = dir / "a.snarv";
    test::WriteBytes(archive, BuildArchive({{"docs\\a.txt", "a"}, {"img\\b.png", "b"}}));
    const fs::path root = fs::path(DefaultScratchRoot()).parent_path();
    const fs::path outside = dir.Path() / "outside";
    fs::create_directories(outside / "keep");
    test::WriteBytes(outside / "keep" / "file.txt", "mine");
    test::RowsLeftOut leftOut;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.otherOwner && !leftOut.Runs(c.label, test::WhyNoChownToAnotherUser()))
            continue;
        c.plant(root, outside);
        const Tree rootBefore = StateOf(root);
        const Tree outsideBefore = ReadTree(outside);
        {
            test::ExplorerRun run({QString::fromStdString(archive)});
            ASSERT_TRUE(run.Started());
            EXPECT_EQ(CountTreeItems(test::FolderTree(run.Frame())->model(), test::FolderTree(run.Frame())->ArchiveItem()), 2);
            const std::string folder = theApp.m_privateFolder.Path();
            if (c.usable) {
                EXPECT_EQ(fs::path(folder).parent_path().parent_path(), root);
                EXPECT_EQ(fs::status(root).permissions(), fs::perms::owner_all);
            } else {
                EXPECT_EQ(fs::path(folder).parent_path().parent_path(), fs::path(std::string(qgetenv("TMPDIR"))));
                EXPECT_EQ(StateOf(root), rootBefore);
            }
            EXPECT_EQ(run.Finish(), 0);
            EXPECT_FALSE(fs::exists(folder));
        }
        EXPECT_EQ(ReadTree(outside), outsideBefore);
        if (!c.usable) {
            EXPECT_EQ(StateOf(root), rootBefore);
        }
        ::lchown(root.c_str(), 0, 0);
        fs::remove_all(root);
    }
    EXPECT_TRUE(test::ListTree(std::string(qgetenv("TMPDIR"))).empty());
    VANTREL_SKIP_WHEN(leftOut.Why());
}

TEST_F(WindowFault, NamesTheFileSystemRefusesLeaveTheirFoldersOut)
{
    ASSERT_TRUE(m_run->Started());
    std::string deep;
    while (deep.size() < 5000)
        deep += std::string(200, 'p') + "\\";
    ASSERT_TRUE(Open({{"ok\\a.txt", "a"}, {std::string(300, 'f') + "\\b.txt", "b"}, {deep + "c.txt", "c"},
                      {"ok\\" + std::string(256, 'g') + "\\d.txt", "d"}}));
    // The pieces over 255 bytes get no directory (ok\ stays); the skeleton goes
    // down by descriptors, so the 25 levels of the deep path are no obstacle.
    EXPECT_EQ(TreeItems(), 1 + 25);
    EXPECT_EQ(theApp.m_catalog.m_fileList.size(), 4u);
    EXPECT_EQ(m_run->Finish(), 0);
}

TEST(WindowLoad, TwoProgramsLoadingAtOnceShareTheScratchRoot)
{
    // Both load and exit (printing ends the run): each exit removes its own
    // folder, and the root when it is the last, while the other may be starting.
    const test::TestDir dir;
    std::vector<test::StoredFile> files;
    for (int i = 0; i < 500; ++i)
        files.push_back({"f" + std::to_string(i % 50) + "\\sub\\x" + std::to_string(i), ""});
    const std::string archive = dir / "a.snarv";
    test::WriteBytes(archive, BuildArchive(files));
    const fs::path runtime = std::string(qgetenv("XDG_RUNTIME_DIR"));
    fs::create_directories(runtime / "beside");
    test::WriteBytes(runtime / "beside" / "keep.txt", "mine");
    const Tree before = ReadTree(runtime / "beside");

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        test::Child a(Program({"/p", archive}));
        test::Child b(Program({"/p", archive}));
        for (test::Child* p : {&a, &b}) {
            const test::ToolResult run = p->Wait(std::chrono::seconds(60));
            ASSERT_FALSE(run.timedOut);
            EXPECT_EQ(run.bySignal, 0) << run.err;
            EXPECT_EQ(run.status, 1); // a print run ends as failed, as the framework's does
        }
    }
    EXPECT_EQ(ReadTree(runtime / "beside"), before);
}

/// Each window folder below `root` with the skeleton it holds.
std::map<std::string, Tree> SkeletonsBelow(const fs::path& root)
{
    std::map<std::string, Tree> skeletons;
    std::error_code failed;
    for (const auto& entry : fs::directory_iterator(root, failed))
        skeletons[entry.path().filename()] = ReadTree(entry.path() / "skeleton");
    return skeletons;
}

/// The name of the folder whose skeleton is `skeleton`, or empty.
std::string FolderHolding(const std::map<std::string, Tree>& skeletons, const Tree& skeleton)
{
    for (const auto& [name, tree] : skeletons)
        if (tree == skeleton)
            return name;
    return {};
}

TEST(WindowLoad, TwoRunningWindowsKeepTheirOwnSkeletonsAndAKilledOnesGoesAtTheNextStart)
{
    const test::TestDir dir;
    std::vector<test::StoredFile> first, second;
    Tree firstSkeleton, secondSkeleton;
    for (int i = 0; i < 500; ++i) {
        first.push_back({"f" + std::to_string(i % 50) + "\\sub\\x" + std::to_string(i), ""});
        firstSkeleton["f" + std::to_string(i % 50) + "/"] = "";
        firstSkeleton["f" + std::to_string(i % 50) + "/sub/"] = "";
        second.push_back({"g" + std::to_string(i % 20) + "\\y", ""});
        secondSkeleton["g" + std::to_string(i % 20) + "/"] = "";
    }
    const std::string firstArchive = dir / "first.snarv";
    const std::string secondArchive = dir / "second.snarv";
    test::WriteBytes(firstArchive, BuildArchive(first));
    test::WriteBytes(secondArchive, BuildArchive(second));
    const fs::path root = DefaultScratchRoot();
    const fs::path runtime = std::string(qgetenv("XDG_RUNTIME_DIR"));
    fs::create_directories(runtime / "beside");
    test::WriteBytes(runtime / "beside" / "keep.txt", "mine");
    const Tree before = ReadTree(runtime / "beside");

    test::Child killed(Program({firstArchive}));
    test::Child running(Program({secondArchive}));
    std::map<std::string, Tree> skeletons;
    for (int i = 0; i < 1200; ++i) {
        skeletons = SkeletonsBelow(root);
        if (!FolderHolding(skeletons, firstSkeleton).empty() && !FolderHolding(skeletons, secondSkeleton).empty())
            break;
        QTest::qWait(50);
    }
    // Both loaded at once, and neither emptied the other's skeleton.
    ASSERT_EQ(skeletons.size(), 2u);
    const std::string killedFolder = FolderHolding(skeletons, firstSkeleton);
    const std::string runningFolder = FolderHolding(skeletons, secondSkeleton);
    ASSERT_FALSE(killedFolder.empty());
    ASSERT_FALSE(runningFolder.empty());

    // Killed, the first leaves its folder behind ...
    ::kill(killed.Pid(), SIGKILL);
    ASSERT_FALSE(killed.Wait(std::chrono::seconds(60)).timedOut);
    EXPECT_EQ(SkeletonsBelow(root).count(killedFolder), 1u);

    // ... until the next program starts, which leaves the running one's alone.
    const test::ToolResult next = test::Run(Program({"/p", firstArchive}), std::chrono::seconds(60));
    ASSERT_FALSE(next.timedOut);
    EXPECT_EQ(next.status, 1); // a print run ends as failed
    skeletons = SkeletonsBelow(root);
    ASSERT_EQ(skeletons.size(), 1u);
    EXPECT_EQ(skeletons.begin()->first, runningFolder);
    EXPECT_EQ(skeletons.begin()->second, secondSkeleton);

    // The last one to end takes the root with its folder.
    ::kill(running.Pid(), SIGTERM);
    const test::ToolResult ended = running.Wait(std::chrono::seconds(60));
    ASSERT_FALSE(ended.timedOut);
    EXPECT_EQ(ended.bySignal, 0);
    EXPECT_EQ(ended.status, 128 + 15);
    EXPECT_FALSE(fs::exists(root));
    EXPECT_EQ(ReadTree(runtime / "beside"), before);
}

} // namespace
} // namespace vantrel

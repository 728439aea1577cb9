// SPDX-License-Identifier: GPL-3.0-or-later
// The scratch root under attack and under load, through the loader's steps
// (empty the root, read the directory, create the skeleton) and the tree's
// walk of the skeleton.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ArchiveBuilder.h"
#include "ExpectedTree.h"
#include "SkipReasons.h"
#include "TestFiles.h"
#include "base/File.h"
#include "base/LoadStream.h"
#include "catalog/DirectoryReader.h"
#include "scratch/PrivateScratchFolder.h"
#include "scratch/ScratchFolder.h"
#include "scratch/Skeleton.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

/// What the document's loader does with an archive, in its order.
void Load(const std::string& root, const std::string& archive, Catalog& catalog)
{
    EmptyFolder(root);
    File file = File::OpenForReading(archive);
    LoadStream in(file);
    ReadDirectory(in, catalog, CodePage::Auto());
    CreateSkeleton(root, catalog.m_folderList, catalog.m_codePage);
}

/// A directory beside the scratch root, with a file in it.
void MakeTreeBeside(const fs::path& dir)
{
    fs::create_directories(dir / "beside" / "keep");
    WriteBytes(dir / "beside" / "keep" / "file.txt", "mine");
}

std::vector<std::string> TreeItems(const std::string& root)
{
    std::vector<std::string> items;
    WalkSkeleton(root, [&](std::size_t, std::string_view name) {
        items.emplace_back(name);
        return items.size();
    });
    return items;
}

TEST(ScratchFault, RootReplacedBetweenTwoLoads)
{
    struct Case {
        const char* label;
        void (*replace)(const fs::path& root, const fs::path& outside);
        bool otherOwner = false; // needs the right to give a directory away
    };
    const Case cases[] = {
        {"by a symbolic link to a directory of the user's",
         [](const fs::path& root, const fs::path& outside) { fs::create_directory_symlink(outside, root); }},
        {"by a directory of another owner",
         [](const fs::path& root, const fs::path& outside) {
             fs::create_directory(root);
             WriteBytes(root / "theirs.txt", "theirs");
             fs::create_directory(root / "their-dir");
             ASSERT_EQ(::chown(root.c_str(), kAnotherUser, kAnotherUser), 0);
             (void)outside;
         },
         true},
        {"by a directory open to everyone",
         [](const fs::path& root, const fs::path&) {
             fs::create_directory(root);
             WriteBytes(root / "theirs.txt", "theirs");
             fs::permissions(root, fs::perms::all);
         }},
    };
    RowsLeftOut leftOut;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.otherOwner && !leftOut.Runs(c.label, WhyNoChownToAnotherUser()))
            continue;
        const TestDir dir;
        const fs::path root = dir.Path() / "Vantrel";
        const fs::path outside = dir.Path() / "outside";
        fs::create_directories(outside / "keep");
        WriteBytes(outside / "keep" / "file.txt", "mine");
        WriteBytes(dir / "a.snarv", BuildArchive({{"docs\\a.txt", "a"}, {"img\\b.png", "b"}}));
        WriteBytes(dir / "b.snarv", BuildArchive({{"other\\c.txt", "c"}}));

        Catalog catalog;
        Load(root.string() + "/", dir / "a.snarv", catalog);
        EXPECT_EQ(TreeItems(root.string() + "/").size(), 2u);

        fs::rename(root, dir.Path() / "moved-away");
        c.replace(root, outside);
        const Tree before = ReadTree(dir.Path());
        Load(root.string() + "/", dir / "b.snarv", catalog);
        EXPECT_EQ(catalog.m_folderList.size(), 1u); // the archive itself loaded
        EXPECT_TRUE(TreeItems(root.string() + "/").empty());
        EXPECT_EQ(ReadTree(dir.Path()), before);
        ::chown(root.c_str(), 0, 0); // lets the test directory go
    }
    VANTREL_SKIP_WHEN(leftOut.Why());
}

/// The names of the tree items a lone window shows for `archive`, sorted.
std::vector<std::string> SortedItemsOf(const std::string& archive)
{
    const TestDir alone;
    fs::permissions(alone.Path(), fs::perms::owner_all, fs::perm_options::replace);
    Catalog catalog;
    Load(alone / "root/", archive, catalog);
    std::vector<std::string> items = TreeItems(alone / "root/");
    std::sort(items.begin(), items.end());
    return items;
}

/// Runs `body` in `count` forked children at once; each child's result is its
/// exit status (0 for success). Expects every child to end normally with 0.
void RunChildren(std::size_t count, const std::function<int(std::size_t child)>& body)
{
    std::vector<pid_t> children;
    for (std::size_t child = 0; child < count; ++child) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int status = 3;
            try {
                status = body(child);
            } catch (...) {
            }
            _exit(status);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: its skeleton was changed by another, 2: its folder went missing";
    }
}

TEST(ScratchFault, TwoInstancesLoadingAtOnce)
{
    // Two programs share one scratch root, each with its folder of its own in
    // it; each keeps loading its own archive and walking its tree, and starts
    // anew now and then. Each must see exactly its own archive's tree every
    // time, and nothing beside the root may change.
    const TestDir dir;
    fs::permissions(dir.Path(), fs::perms::owner_all, fs::perm_options::replace);
    const std::string root = dir / "Vantrel/";
    MakeTreeBeside(dir.Path());
    std::vector<StoredFile> first, second;
    for (int i = 0; i < 300; ++i) {
        first.push_back({"a" + std::to_string(i % 30) + "\\deep\\er\\f" + std::to_string(i), ""});
        second.push_back({"b" + std::to_string(i % 20) + "\\x" + std::to_string(i % 7) + "\\g", ""});
    }
    const std::vector<std::string> archives = {dir / "1.snarv", dir / "2.snarv"};
    WriteBytes(archives[0], BuildArchive(first));
    WriteBytes(archives[1], BuildArchive(second));
    const std::vector<std::vector<std::string>> expected = {SortedItemsOf(archives[0]), SortedItemsOf(archives[1])};
    ASSERT_EQ(expected[0].size(), 90u);
    const Tree before = ReadTree(dir.Path() / "beside");

    RunChildren(2, [&](std::size_t child) {
        PrivateScratchFolder folder;
        for (int round = 0; round < 30; ++round) {
            if (round % 10 == 0)
                folder = PrivateScratchFolder::Create(root);
            Catalog catalog;
            Load(folder.SkeletonRoot(), archives[child], catalog);
            std::vector<std::string> items = TreeItems(folder.SkeletonRoot());
            std::sort(items.begin(), items.end());
            if (items != expected[child])
                return 1;
        }
        return 0;
    });
    EXPECT_EQ(ReadTree(dir.Path() / "beside"), before);
    // Each exit removed its folder, and the last one the root.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"1.snarv", "2.snarv", "beside"}));
}

TEST(ScratchFault, WindowsStartingEndingAndKilledAtOnce)
{
    // Four programs start, check their folder, fill and walk the skeleton and
    // end, over and over, in one root; every third run is killed instead of
    // ending, so that the others' starts keep finding leftovers to remove while
    // folders are being made. No start may take a live folder for a leftover.
    const TestDir dir;
    fs::permissions(dir.Path(), fs::perms::owner_all, fs::perm_options::replace);
    const std::string root = dir / "Vantrel/";
    MakeTreeBeside(dir.Path());
    const Tree before = ReadTree(dir.Path() / "beside");

    RunChildren(8, [&](std::size_t child) {
        for (int run = 0; run < 150; ++run) {
            const bool killed = run % 3 == 2;
            const pid_t pid = fork();
            if (pid < 0)
                return 3;
            if (pid == 0) {
                PrivateScratchFolder folder = PrivateScratchFolder::Create(root);
                const std::string name = "c" + std::to_string(child) + "r" + std::to_string(run);
                for (int load = 0; load < 3; ++load) {
                    EmptyFolder(folder.SkeletonRoot());
                    CreateSkeleton(folder.SkeletonRoot(), {"", name + "\\sub\\"}, CodePage::Auto());
                    if (!fs::is_directory(folder.SkeletonRoot() + name + "/sub"))
                        _exit(2);
                    const std::vector<std::string> items = TreeItems(folder.SkeletonRoot());
                    if (items != std::vector<std::string>{name, "sub"})
                        _exit(1);
                }
                if (!killed)
                    folder.Remove();
                _exit(0); // a killed run ends without its clean-up
            }
            int status = 0;
            if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
        }
        return 0;
    });
    EXPECT_EQ(ReadTree(dir.Path() / "beside"), before);
    if (fs::exists(dir.Path() / "Vantrel")) {
        for (const std::string& entry : ListTree(dir.Path() / "Vantrel"))
            EXPECT_TRUE(entry.ends_with('/')) << "only directories belong below the root: " << entry;
    }

    // The next start removes whatever the killed runs left; its end, the root.
    PrivateScratchFolder last = PrivateScratchFolder::Create(root);
    EXPECT_EQ(ListTree(dir.Path() / "Vantrel").size(), 2u);
    last.Remove();
    EXPECT_FALSE(fs::exists(dir.Path() / "Vantrel"));
}

} // namespace
} // namespace vantrel::test

// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Sanitizers.h"
#include "ScratchTestSupport.h"
#include "scratch/PrivateScratchFolder.h"
#include "scratch/ScratchFolder.h"
#include "scratch/Skeleton.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

struct Item {
    std::size_t parent;
    std::string name;
};

// Walks the skeleton; item k (handle k + 1) is the k-th directory met.
std::vector<Item> Walk(const std::string& root)
{
    std::vector<Item> items;
    WalkSkeleton(root, [&](std::size_t parent, std::string_view name) {
        items.push_back({parent, std::string(name)});
        return items.size();
    });
    return items;
}

// The relative path of every item ("a/b/"), in walk order.
std::vector<std::string> PathsOf(const std::vector<Item>& items)
{
    std::vector<std::string> paths;
    for (const Item& item : items) {
        EXPECT_LE(item.parent, paths.size()) << item.name << " came before its parent";
        paths.push_back((item.parent ? paths[item.parent - 1] : "") + item.name + "/");
    }
    return paths;
}

class TreeWalkTest : public ScratchTest {};

TEST_F(TreeWalkTest, EmptyFolderEmptiesTheRootAndKeepsIt)
{
    MakeRoot({"a/b/c/", "a/b/file", "a/d/", "e/", "f"});
    EmptyFolder(Root());
    EXPECT_TRUE(fs::is_directory(RootPath()));
    EXPECT_TRUE(ListTree(RootPath()).empty());
}

TEST_F(TreeWalkTest, EmptyFolderOnAMissingPathDoesNothing)
{
    EmptyFolder(Root());
    EXPECT_TRUE(ListTree(Dir()).empty());
}

TEST_F(TreeWalkTest, LinksBelowTheRootAreRemovedAsLinks)
{
    MakeTree(Dir(), {"outside/keep", "outside/sub/keep"});
    MakeRoot({"a/"});
    fs::create_directory_symlink(Dir() / "outside", RootPath() / "dirlink");
    fs::create_symlink(Dir() / "outside/keep", RootPath() / "a/filelink");
    fs::create_symlink(Dir() / "nowhere", RootPath() / "a/dangling");
    const auto outside = ListTree(Dir() / "outside");

    struct Run {
        const char* what;
        void (*run)(const std::string& root);
        std::vector<std::string> left;
    };
    for (const Run& run : {
             Run{"WalkSkeleton", [](const std::string& root) { EXPECT_EQ(PathsOf(Walk(root)), std::vector<std::string>{"a/"}); },
                 {"a/"}},
             Run{"EmptyFolder", [](const std::string& root) { EmptyFolder(root); }, {}},
         }) {
        SCOPED_TRACE(run.what);
        run.run(Root());
        EXPECT_EQ(ListTree(RootPath()), run.left);
        EXPECT_EQ(ListTree(Dir() / "outside"), outside);
        EXPECT_EQ(ReadBytes(Dir() / "outside/keep"), "x");
    }
}

TEST_F(TreeWalkTest, WalkSkeletonGoesDepthFirstInListingOrder)
{
    MakeRoot({"a/x/deep/", "a/y/", "a/z/", "b/", "c/q/", "d/", "a/stray", "stray"});
    const std::vector<Item> items = Walk(Root());
    const std::vector<std::string> paths = PathsOf(items);

    std::vector<std::string> sorted = paths;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"a/", "a/x/", "a/x/deep/", "a/y/", "a/z/", "b/", "c/", "c/q/", "d/"}));

    // Each directory's subtree follows it at once, complete, before its next sibling.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::size_t end = i + 1;
        while (end < paths.size() && paths[end].starts_with(paths[i]))
            ++end;
        for (std::size_t j = end; j < paths.size(); ++j)
            EXPECT_FALSE(paths[j].starts_with(paths[i])) << paths[j] << " is apart from " << paths[i];
    }

    // Siblings come in the order the file system lists them.
    std::map<std::size_t, std::vector<std::string>> children;
    for (const Item& item : items)
        children[item.parent].push_back(item.name);
    for (const auto& [parent, names] : children) {
        const fs::path dir = parent ? RootPath() / paths[parent - 1] : RootPath();
        std::vector<std::string> listed;
        for (const auto& entry : fs::directory_iterator(dir))
            listed.push_back(entry.path().filename().string());
        EXPECT_EQ(names, listed) << dir;
    }
    // The stray files are gone (so the listing above held only directories).
    EXPECT_FALSE(fs::exists(RootPath() / "stray"));
    EXPECT_FALSE(fs::exists(RootPath() / "a/stray"));
}

TEST_F(TreeWalkTest, ADirectoryReplacedAfterTheListingIsTakenForWhatItHasBecome)
{
    // Between the listing of the root and the walk's arrival, one directory
    // becomes a link to a directory outside, one a file, one is gone: the link
    // and the file are removed as what they are, nothing behind the link is
    // entered or touched, and the missing one is passed over.
    MakeTree(Dir(), {"outside/keep", "outside/sub/"});
    MakeRoot({"a/", "b/", "c/", "d/"});
    const auto outside = Snapshot(Dir() / "outside");
    std::vector<std::string> met;
    WalkSkeleton(Root(), [&](std::size_t, std::string_view name) {
        met.emplace_back(name);
        if (met.size() == 1) {
            std::vector<std::string> others;
            for (const char* other : {"a", "b", "c", "d"})
                if (other != name)
                    others.emplace_back(other);
            fs::remove(RootPath() / others[0]);
            fs::create_directory_symlink(Dir() / "outside", RootPath() / others[0]);
            fs::remove(RootPath() / others[1]);
            WriteBytes(RootPath() / others[1], "now a file");
            fs::remove(RootPath() / others[2]);
        }
        return met.size();
    });
    ASSERT_EQ(met.size(), 1u);
    EXPECT_EQ(ListTree(RootPath()), std::vector<std::string>{met[0] + "/"});
    EXPECT_EQ(Snapshot(Dir() / "outside"), outside);
}

TEST_F(TreeWalkTest, ADeepDirectoryMovedOutDuringTheWalkEndsItWithoutTouchingItsNewPlace)
{
    // Forty levels: the walk keeps the descriptors of the deepest 32 and comes
    // back to the levels above through "..", accepting only the very directory
    // it left. Level 9 is moved out while the walk is at the bottom, so its ".."
    // leads into the other folder, which holds files of the same names as level
    // 8's: those the walk has not reached yet it would delete there.
    std::string level8;
    for (int level = 0; level < 8; ++level)
        level8 += "d/";
    std::string bottom = level8;
    for (int level = 8; level < 40; ++level)
        bottom += "d/";
    MakeRoot({bottom});
    // Files beside level 9 until a few are listed after it (the file system
    // chooses the order), each with a namesake in the other folder.
    const auto listedAfterLevel9 = [&] {
        std::size_t after = 0;
        bool seen = false;
        for (const fs::directory_entry& entry : fs::directory_iterator(RootPath() / level8)) {
            seen = seen || entry.path().filename() == "d";
            after += seen && entry.path().filename() != "d";
        }
        return after;
    };
    std::vector<std::string> victims;
    for (int k = 0; k < 2000 && listedAfterLevel9() < 5; ++k) {
        WriteBytes(RootPath() / level8 / ("v" + std::to_string(k)), "x");
        victims.push_back("other/v" + std::to_string(k));
    }
    ASSERT_GE(listedAfterLevel9(), 5u);
    MakeTree(Dir(), victims);
    const auto other = Snapshot(Dir() / "other");

    std::size_t depth = 0;
    std::vector<std::size_t> depthOf{0};
    bool moved = false;
    WalkSkeleton(Root(), [&](std::size_t parent, std::string_view) {
        depthOf.push_back(depthOf[parent] + 1);
        depth = std::max(depth, depthOf.back());
        if (depthOf.back() == 40) {
            fs::rename(RootPath() / (level8 + "d"), Dir() / "other/d");
            moved = true;
        }
        return depthOf.size() - 1;
    });
    ASSERT_TRUE(moved);
    EXPECT_EQ(depth, 40u);
    fs::remove_all(Dir() / "other/d");
    EXPECT_EQ(Snapshot(Dir() / "other"), other);
}

TEST_F(TreeWalkTest, WalkSkeletonOfAMissingRootFindsNothing)
{
    EXPECT_TRUE(Walk(Root()).empty());
}

TEST_F(TreeWalkTest, ManyDirectoriesWithFewDescriptors)
{
    std::vector<std::string> tree;
    for (int i = 0; i < 2000; ++i)
        tree.push_back("d" + std::to_string(i) + "/sub/file");
    MakeRoot(tree);

    DescriptorLimit limit(64);
    EXPECT_EQ(Walk(Root()).size(), 4000u);
    EmptyFolder(Root());
    EXPECT_TRUE(ListTree(RootPath()).empty());
}

TEST_F(TreeWalkTest, WithNoDescriptorToSpareTheWalkStopsShortAndRemovesNothingItCannotSee)
{
    // A process that has used up its descriptors (n more may be opened): the
    // root's own descriptor, its duplicate, the root's listing and one per
    // level below. A directory that cannot be opened is met without entries;
    // whatever lies below it is neither reported nor removed.
#ifdef VANTREL_UNDER_ASAN
    GTEST_SKIP() << "the sanitizers' own checks of a virtual call need descriptors of their own";
#endif
    const std::vector<std::string> tree = {"a/b/c/d/", "a/file", "a/b/file", "a/b/c/file"};
    struct Row {
        std::size_t spare;
        std::vector<std::string> walked;
        std::vector<std::string> leftByEmptying;
    };
    const std::vector<Row> rows = {
        {1, {}, {"a/", "a/b/", "a/b/c/", "a/b/c/d/", "a/b/c/file", "a/b/file", "a/file"}},
        {2, {}, {"a/", "a/b/", "a/b/c/", "a/b/c/d/", "a/b/c/file", "a/b/file", "a/file"}},
        {3, {"a/", "a/b/"}, {"a/", "a/b/", "a/b/c/", "a/b/c/d/", "a/b/c/file", "a/b/file"}},
        {4, {"a/", "a/b/", "a/b/c/"}, {"a/", "a/b/", "a/b/c/", "a/b/c/d/", "a/b/c/file"}},
        {6, {"a/", "a/b/", "a/b/c/", "a/b/c/d/"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.spare) + " spare");
        MakeRoot(tree);
        std::vector<std::string> walked;
        {
            DescriptorLimit limit(LowestFreeDescriptor() + row.spare);
            walked = PathsOf(Walk(Root()));
        }
        EXPECT_EQ(walked, row.walked);
        fs::remove_all(RootPath()); // the walk removed the files it met
        MakeRoot(tree);
        {
            DescriptorLimit limit(LowestFreeDescriptor() + row.spare);
            EmptyFolder(Root());
        }
        EXPECT_EQ(ListTree(RootPath()), row.leftByEmptying);
        fs::remove_all(RootPath());
    }
}

// Far deeper than a path may be long (PATH_MAX allows about 2,000 levels of
// "d/"): the skeleton is made, walked and removed through descriptors, with a
// fixed handful of them open at any time. (Deeper costs only time: removing a
// directory takes the file system a fixed while.)
TEST_F(TreeWalkTest, TwentyFiveThousandLevels)
{
    constexpr std::size_t kDepth = 25000;
    std::string folder;
    for (std::size_t i = 0; i < kDepth; ++i)
        folder += "d\\";

    DescriptorLimit limit(64);
    PrivateScratchFolder window = PrivateScratchFolder::Create(Root());
    const std::string skeleton = window.SkeletonRoot();
    CreateSkeleton(skeleton, {"", folder, folder + "leaf\\", "top\\"}, CodePage::Auto());

    const std::vector<Item> items = Walk(skeleton);
    ASSERT_EQ(items.size(), kDepth + 2);
    // One chain d/d/.../d/leaf/, each level the child of the one before, and top/.
    std::size_t chainEnd = 0; // handle of the deepest level so far
    std::size_t depth = 0;
    for (std::size_t k = 0; k < items.size(); ++k) {
        const Item& item = items[k];
        if (item.name == "top") {
            EXPECT_EQ(item.parent, 0u);
            continue;
        }
        ASSERT_EQ(item.parent, chainEnd) << k;
        ASSERT_EQ(item.name, depth == kDepth ? "leaf" : "d") << k;
        chainEnd = k + 1;
        ++depth;
    }
    EXPECT_EQ(depth, kDepth + 1);

    // The exit removes it all, and the root with it.
    window.Remove();
    EXPECT_FALSE(fs::exists(fs::symlink_status(RootPath())));
}

} // namespace
} // namespace vantrel::test

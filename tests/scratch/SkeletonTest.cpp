// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AheadThreads.h"
#include "ScratchTestSupport.h"
#include "encodings/CodePage.h"
#include "scratch/Skeleton.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

// Checks which directories CreateSkeleton makes from folder paths written with backslashes. The
// tests prepare a root or leave it missing, pass in a list of paths and compare the resulting tree
// with the expected one. They cover paths that climb, bytes that separate in one code page and not
// in another, links and files in the way, work spread over threads, and long chains with shared
// beginnings. Where a path could lead out of the root, the surroundings are listed as well.
class SkeletonTest : public ScratchTest {};

TEST_F(SkeletonTest, CreatesOneDirectoryPerFolderPathAndNothingElse)
{
    struct Row {
        const char* what;
        const char* codePage;
        std::deque<std::string> folders;
        std::vector<std::string> tree; // below the directory that holds the root
    };
    // A path with a ".." piece is dropped whole, even if it would end inside the root: "x\..\y\"
    // makes neither x nor y, and the x in that row's tree comes from the separate "x\". If no path
    // is left, the root is not made either. Empty pieces count for nothing, so "a\\b\" equals
    // "a\b\".
    const std::vector<Row> rows = {
        {"top level and a nested folder", "CP1252", {"", "a\\b\\"}, {"Vantrel/", "Vantrel/a/", "Vantrel/a/b/"}},
        {"the root is made on the way", "CP1252", {"a\\b\\"}, {"Vantrel/", "Vantrel/a/", "Vantrel/a/b/"}},
        {"top level only", "CP1252", {""}, {"Vantrel/"}},
        {"no folders", "CP1252", {}, {}},
        {"..\\", "CP1252", {"..\\"}, {}},
        {"a\\..\\..\\", "CP1252", {"a\\..\\..\\"}, {}},
        {"../..\\", "CP1252", {"../..\\"}, {}},
        {"a folder that climbs among others", "CP1252", {"", "..\\", "x\\..\\y\\", "x\\"},
         {"Vantrel/", "Vantrel/x/"}},
        {"leading and doubled backslashes", "CP1252", {"\\docs\\", "a\\\\b\\"},
         {"Vantrel/", "Vantrel/a/", "Vantrel/a/b/", "Vantrel/docs/"}},
        {"separators only", "CP1252", {"\\\\"}, {"Vantrel/"}},
        {"a million backslashes", "CP1252", {std::string(1000000, '\\')}, {"Vantrel/"}},
        {"a forward slash separates too", "CP1252", {"a/b\\"}, {"Vantrel/", "Vantrel/a/", "Vantrel/a/b/"}},
        {"folders sharing and leaving each other's paths", "CP1252",
         {"a\\b\\c\\", "a\\b\\d\\", "a\\e\\", "f\\", "a\\b\\c\\g\\", "ab\\", "a\\"},
         {"Vantrel/", "Vantrel/a/", "Vantrel/a/b/", "Vantrel/a/b/c/", "Vantrel/a/b/c/g/", "Vantrel/a/b/d/",
          "Vantrel/a/e/", "Vantrel/ab/", "Vantrel/f/"}},
        {"raw bytes stay raw", "CP1252", {"\xff\xfe\\"}, {"Vantrel/", "Vantrel/\xff\xfe/"}},
        {"a trail byte equal to '\\' is no separator", "CP932", {"\x83\x5C\\"},
         {"Vantrel/", "Vantrel/\x83\x5C/"}},
        {"the same bytes in a single-byte page", "CP1252", {"\x83\x5C\\"}, {"Vantrel/", "Vantrel/\x83/"}},
        // As far as the code page goes the lead byte swallows the '/', but the
        // kernel still cuts there: the ".." behind it counts as a ".." piece.
        {"a lead byte before '/' hides no ..", "CP932", {"\x83/..\\x\\"}, {}},
        {"a NUL byte cannot stand in a name", "CP1252", {std::string("a\0b\\", 4)}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TestDir dir;
        fs::permissions(dir.Path(), fs::perms::owner_all, fs::perm_options::replace);
        // The extra level catches climbers: a directory made beside the root shows in the listing
        // of box, and one made beside box shows in the outer listing, which may hold one entry
        // more than the row's tree, namely box itself.
        const fs::path box = dir.Path() / "box";
        fs::create_directory(box);
        // The code page decides whether a 0x5C byte separates. In CP932 the bytes 83 5C form one
        // character and stay together in the name; in CP1252 the 5C ends a folder named by the
        // single byte 83.
        CreateSkeleton(box.string() + "/Vantrel/", row.folders, CodePage::FromName(row.codePage));
        EXPECT_EQ(ListTree(box), row.tree);
        // Nothing beside the box either: no folder path leaves the root.
        EXPECT_EQ(ListTree(dir.Path()).size(), row.tree.size() + 1);
    }
}

// Thousands of folders are made on several threads: the same directories,
// and nothing through a link or above the root, as on one.
TEST_F(SkeletonTest, ManyFoldersOnSeveralThreadsMakeTheSameTreeAsOnOne)
{
    // None of these six adds a directory: the first is the root, which exists already, two climb,
    // two run into the link or the file, and the last holds a NUL. Its length is given because a
    // string built from the bare literal would end at that NUL.
    std::deque<std::string> folders = {"", "..\\", "a\\..\\..\\", "link\\below\\", "file\\below\\",
                                       std::string("nul\0\\", 5)};
    // Multiples of 5 give a bare top, the other 2,400 numbers a folder below one. For i = 101 that
    // is "t27\s101\". Multiples of 100 are also multiples of 5, so their "s" folder comes only
    // from the second push: i = 100 adds s100, deep and er below t26, three new levels.
    for (int i = 0; i < 3000; ++i) {
        const std::string top = "t" + std::to_string(i % 37) + "\\";
        folders.push_back(i % 5 == 0 ? top : top + "s" + std::to_string(i) + "\\");
        if (i % 100 == 0)
            folders.push_back(top + "s" + std::to_string(i) + "\\deep\\er\\");
    }
    std::vector<std::vector<std::string>> trees;
    // The run with 0 gives the reference tree in trees[0]; each run starts from a fresh directory,
    // so nothing carries over.
    for (const unsigned threads : {0u, 3u}) {
        SCOPED_TRACE(threads);
        const AheadThreads ahead(threads);
        TestDir dir;
        fs::permissions(dir.Path(), fs::perms::owner_all, fs::perm_options::replace);
        const fs::path root = dir.Path() / "Vantrel";
        fs::create_directory(root);
        // A root made under a usual umask would have mode 0755, and CreateSkeleton leaves a root
        // that others may read untouched.
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::replace);
        fs::create_directory(dir.Path() / "outside");
        fs::create_directory_symlink(dir.Path() / "outside", root / "link");
        WriteBytes(root / "file", "x");
        CreateSkeleton(root.string() + "/", folders, CodePage::Auto());
        EXPECT_TRUE(ListTree(dir.Path() / "outside").empty());
        EXPECT_EQ(ListTree(dir.Path()).size(), ListTree(root).size() + 2); // the root and "outside"
        trees.push_back(ListTree(root));
    }
    EXPECT_EQ(trees[1], trees[0]);
    // 2,400 second-level folders, 37 tops, 30 paths of three levels below a top, the link and the file.
    EXPECT_EQ(trees[0].size(), 2400u + 37u + 30u * 3u + 2u);
}

TEST_F(SkeletonTest, KeepsWhatTheRootHolds)
{
    MakeRoot({"old/", "old/file"});
    // "old" exists already, which must not stop the new folder from being made inside it.
    CreateSkeleton(Root(), {"", "old\\new\\", "x\\"}, CodePage::Auto());
    EXPECT_EQ(ListTree(RootPath()), (std::vector<std::string>{"old/", "old/file", "old/new/", "x/"}));
}

TEST_F(SkeletonTest, CreatesNothingThroughALinkInsideTheRoot)
{
    MakeTree(Dir(), {"outside/"});
    MakeRoot();
    fs::create_directory_symlink(Dir() / "outside", RootPath() / "a");
    WriteBytes(RootPath() / "f", "x");
    // The path that can be made comes last, which shows that the two blocked ones before it do not
    // end the work.
    CreateSkeleton(Root(), {"a\\b\\", "f\\g\\", "c\\"}, CodePage::Auto());
    EXPECT_TRUE(ListTree(Dir() / "outside").empty());
    EXPECT_TRUE(fs::is_symlink(RootPath() / "a"));
    EXPECT_TRUE(fs::is_regular_file(RootPath() / "f"));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(RootPath() / "c")));
}

// Paths deeper than the directories kept from one folder path to the next.
TEST_F(SkeletonTest, DeepFolderPathsThatShareTheirStart)
{
    // Builds a chain of numbered levels, then a second one below it: path("n", 2, "y", 1) gives
    // "n0\n1\y0\".
    auto path = [](const std::string& first, int firstLevels, const std::string& then, int thenLevels) {
        std::string folder;
        for (int i = 0; i < firstLevels; ++i)
            folder += first + std::to_string(i) + "\\";
        for (int i = 0; i < thenLevels; ++i)
            folder += then + std::to_string(i) + "\\";
        return folder;
    };
    // Each path leaves the one before it at another depth: they share 40, 40, 45 and 2 levels in
    // turn. The fourth also returns to n45 to n49, which the two before it had left. Together they
    // name 63 different directories.
    const std::deque<std::string> folders = {path("n", 50, "", 0), path("n", 40, "m", 10), path("n", 45, "k", 1),
                                             path("n", 50, "z", 1), path("n", 2, "y", 1)};
    CreateSkeleton(Root(), folders, CodePage::Auto());

    std::vector<std::string> expected;
    for (const std::string& folder : folders) {
        // Each prefix that ends in a backslash is a directory to expect: "n0\n1\y0\" yields n0/,
        // n0/n1/ and n0/n1/y0/.
        for (std::size_t end = folder.find('\\'); end != std::string::npos; end = folder.find('\\', end + 1)) {
            std::string relative = folder.substr(0, end + 1);
            std::replace(relative.begin(), relative.end(), '\\', '/');
            expected.push_back(relative);
        }
    }
    // Shared levels were added once per path. std::unique drops only neighbouring duplicates, so
    // the sort has to come first; it also gives the order ListTree is compared in.
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(ListTree(RootPath()), expected);
}

} // namespace
} // namespace vantrel::test

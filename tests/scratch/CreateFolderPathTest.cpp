// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScratchTestSupport.h"
#include "scratch/CreateFolderPath.h"

namespace vantrel::test {
namespace {

class CreateFolderPathTest : public ScratchTest {};

TEST_F(CreateFolderPathTest, CreatesWhatIsMissingAndTellsWhetherItMadeTheWholePath)
{
    struct Row {
        const char* what;
        std::vector<std::string> existing; // below the test directory
        std::string path;                  // appended to the test directory and '/'
        bool result;
        std::vector<std::string> after;
    };
    const std::vector<Row> rows = {
        {"every level missing", {}, "a/b/c", true, {"a/", "a/b/", "a/b/c/"}},
        // The directory itself comes from the step for the path without the
        // trailing '/'; the whole path then already is a directory.
        {"trailing separator", {}, "a/b/", false, {"a/", "a/b/"}},
        {"only the last level missing", {"a/"}, "a/b", true, {"a/", "a/b/"}},
        {"everything exists", {"a/b/"}, "a/b", false, {"a/", "a/b/"}},
        {"everything exists, trailing separator", {"a/b/"}, "a/b/", false, {"a/", "a/b/"}},
        {"doubled separator", {}, "a//b", true, {"a/", "a/b/"}},
        {"a file where a directory is needed", {"a"}, "a/b/c", false, {"a"}},
        {"a file at the whole path", {"a/f"}, "a/f", false, {"a/", "a/f"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TestDir dir;
        MakeTree(dir.Path(), row.existing);
        EXPECT_EQ(CreateFolderPath(dir.Path().string() + "/" + row.path), row.result);
        EXPECT_EQ(ListTree(dir.Path()), row.after);
    }
}

TEST_F(CreateFolderPathTest, PathsWithoutADirectoryToMakeCreateNothing)
{
    // A relative path is taken from the current directory: make it ours.
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(Dir());
    for (const std::string path : {"", "folder-without-separator", "/", "//"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(CreateFolderPath(path));
    }
    std::filesystem::current_path(saved);
    EXPECT_TRUE(ListTree(Dir()).empty());
}

TEST_F(CreateFolderPathTest, AnyDepthIsSafe)
{
    // Far longer than a path may be: the levels that fit are made, the rest
    // fail like any refused creation.
    std::string path = Dir().string();
    for (int i = 0; i < 100000; ++i)
        path += "/a";
    EXPECT_FALSE(CreateFolderPath(path));
    EXPECT_TRUE(std::filesystem::is_directory(Dir() / "a" / "a" / "a"));
}

} // namespace
} // namespace vantrel::test

// SPDX-License-Identifier: GPL-3.0-or-later
// Big archives: 100,000 folders, and 1,000,000 entries, open (the skeleton is
// created and walked as the tree walks it), list and unpack without error.
#include <gtest/gtest.h>

#include <algorithm>

#include "BigArchives.h"
#include "TestFiles.h"
#include "ToolRun.h"
#include "base/File.h"
#include "base/LoadStream.h"
#include "catalog/DirectoryReader.h"
#include "scratch/PrivateScratchFolder.h"
#include "scratch/ScratchFolder.h"
#include "scratch/Skeleton.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

std::size_t CountSkeleton(const std::string& root)
{
    std::size_t items = 0;
    WalkSkeleton(root, [&](std::size_t, std::string_view) { return ++items; });
    return items;
}

// On a journalling disk, creating and removing 100,000 directories is what
// costs the time here (rm -rf of the same tree takes as long), not the code.
class Load : public testing::TestWithParam<BigArchive> {};

TEST_P(Load, OpensListsAndUnpacks)
{
    const BigArchive& c = GetParam();
    {
        const TestDir dir;
        const fs::path archive = dir.Path() / "big.snarv";
        WriteBigArchive(archive, c);

        // Open: the directory and the skeleton in a window's own folder, as the
        // viewer builds its tree from it.
        PrivateScratchFolder window = PrivateScratchFolder::Create(dir / "scratch/");
        const std::string root = window.SkeletonRoot();
        Catalog catalog;
        {
            File file = File::OpenForReading(archive);
            LoadStream in(file);
            ReadDirectory(in, catalog, CodePage::Auto());
        }
        EXPECT_EQ(catalog.m_fileList.size(), static_cast<std::size_t>(c.count));
        EXPECT_EQ(catalog.m_folderList.size(), c.folders);
        CreateSkeleton(root, catalog.m_folderList, catalog.m_codePage);
        EXPECT_EQ(CountSkeleton(root), c.skeletonDirs);
        window.Remove();
        EXPECT_FALSE(fs::exists(dir / "scratch"));

        // List: one row per entry.
        const ToolResult listing = RunUnsnarv({"-l", "big.snarv"}, dir.Path());
        EXPECT_EQ(listing.status, 0) << listing.err;
        EXPECT_EQ(static_cast<std::size_t>(std::count(listing.out.begin(), listing.out.end(), '\n')),
                  static_cast<std::size_t>(c.count) + 8);

        // Unpack one folder, found among all the records.
        const ToolResult unpack = RunUnsnarv({"-q", "-d", "out", "big.snarv", c.folderToUnpack}, dir.Path());
        EXPECT_EQ(unpack.status, 0) << unpack.err;
        EXPECT_EQ(ReadTree(dir.Path() / "out"), c.expected());
    }
}

INSTANTIATE_TEST_SUITE_P(Archives, Load, testing::ValuesIn(kBigArchives),
                         [](const testing::TestParamInfo<BigArchive>& param) {
                             return std::string(param.param.testName);
                         });

} // namespace
} // namespace vantrel::test

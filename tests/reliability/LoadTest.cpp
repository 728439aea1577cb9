// Big archives: 100,000 folders, and 1,000,000 entries, open (the skeleton is
// created and walked as the tree walks it), list and unpack without error.
// Written straight to disk, entry by entry, since a table of a million
// StoredFiles would cost more than the archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "ArchiveBuilder.h"
#include "ExpectedTree.h"
#include "TestFiles.h"
#include "ToolRun.h"
#include "base/File.h"
#include "base/LoadStream.h"
#include "catalog/DirectoryReader.h"
#include "scratch/ScratchFolder.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

/// Writes an archive of `count` entries, entry k named name(k) and holding
/// content(k), without keeping them in memory.
template <typename Name, typename Content>
void WriteArchive(const fs::path& path, std::int32_t count, Name name, Content content)
{
    std::ofstream out(path, std::ios::binary);
    out << Le32(count);
    for (std::int32_t k = 0; k < count; ++k) {
        const std::string stored = name(k);
        out << Le32(static_cast<std::int32_t>(content(k).size())) << Le32(static_cast<std::int32_t>(stored.size()))
            << stored << '\0';
    }
    for (std::int32_t k = 0; k < count; ++k)
        out << content(k);
    ASSERT_TRUE(out.good());
}

std::size_t CountSkeleton(const std::string& root)
{
    std::size_t items = 0;
    WalkSkeleton(root, [&](std::size_t, std::string_view) { return ++items; });
    return items;
}

struct Big {
    const char* label;
    std::int32_t count;
    std::string (*name)(std::int32_t);
    std::string (*content)(std::int32_t);
    std::size_t folders;       // distinct folder paths, the top level included
    std::size_t skeletonDirs;  // directories below the scratch root
    const char* folderToUnpack;
    Tree (*expected)(); // what unpacking that folder writes
};

std::string Digits(std::int32_t k) { return std::to_string(k); }

const Big kBig[] = {
        {"100,000 folders, one file each", 100000,
         [](std::int32_t k) { return "g" + Digits(k / 1000) + "\\f" + Digits(k) + "\\x.txt"; },
         [](std::int32_t k) { return Digits(k); }, 100000, 100100, "g7",
         [] {
             Tree tree;
             for (std::int32_t k = 7000; k < 8000; ++k)
                 AddFile(tree, "g7/f" + Digits(k) + "/x.txt", Digits(k));
             return tree;
         }},
        {"1,000,000 entries in 1,000 folders", 1000000,
         [](std::int32_t k) { return "d" + Digits(k % 1000) + "\\e" + Digits(k); },
         [](std::int32_t k) { return std::string(k % 3 == 0 ? "" : "b"); }, 1000, 1000, "d42",
         [] {
             Tree tree;
             for (std::int32_t k = 42; k < 1000000; k += 1000)
                 AddFile(tree, "d42/e" + Digits(k), k % 3 == 0 ? "" : "b");
             return tree;
         }},
};

// On a journalling disk, creating and removing 100,000 directories is what
// costs the time here (rm -rf of the same tree takes as long), not the code.
class Load : public testing::TestWithParam<Big> {};

TEST_P(Load, OpensListsAndUnpacks)
{
    const Big& c = GetParam();
    {
        const TestDir dir;
        const fs::path archive = dir.Path() / "big.snarv";
        WriteArchive(archive, c.count, c.name, c.content);

        // Open: the directory and the skeleton, as the viewer builds its tree from it.
        const std::string root = dir / "scratch/";
        Catalog catalog;
        {
            File file = File::OpenForReading(archive);
            LoadStream in(file);
            ReadDirectory(in, catalog);
        }
        EXPECT_EQ(catalog.m_fileList.size(), static_cast<std::size_t>(c.count));
        EXPECT_EQ(catalog.m_folderList.size(), c.folders);
        CreateSkeleton(root, catalog.m_folderList);
        EXPECT_EQ(CountSkeleton(root), c.skeletonDirs);
        RemoveScratchRoot(root);
        EXPECT_FALSE(fs::exists(root));

        // List: one row per entry.
        const ToolResult listing = RunUnsnarv({"-l", "big.snarv"}, dir.Path());
        EXPECT_EQ(listing.status, 0) << listing.err;
        EXPECT_EQ(static_cast<std::size_t>(std::count(listing.out.begin(), listing.out.end(), '\n')),
                  static_cast<std::size_t>(c.count) + 7);

        // Unpack one folder, found among all the records.
        const ToolResult unpack = RunUnsnarv({"-q", "-d", "out", "big.snarv", c.folderToUnpack}, dir.Path());
        EXPECT_EQ(unpack.status, 0) << unpack.err;
        EXPECT_EQ(ReadTree(dir.Path() / "out"), c.expected());
    }
}

INSTANTIATE_TEST_SUITE_P(Archives, Load, testing::ValuesIn(kBig),
                         [](const testing::TestParamInfo<Big>& info) {
                             return info.index == 0 ? std::string("HundredThousandFolders")
                                                    : std::string("MillionEntries");
                         });

} // namespace
} // namespace vantrel::test

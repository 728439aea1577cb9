// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "base/Error.h"
#include "pack/PackOperand.h"
#include "pack/PackTree.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Builds small trees on disk, walks them with WalkOperands and compares the result as plain
// strings. Walk cuts the paths into pieces, hands them over with an open descriptor of the root,
// and flattens the tree into this struct, in which both lists keep the order of the walk. The last
// test leaves the walk aside and opens folders below a descriptor directly.
struct Walked {
    std::vector<std::string> items; // paths, a folder's with '/'
    std::vector<std::string> skipped;
};

// Files named by `notToPack` are matched by device and inode, not by path. Whatever WalkOperands
// throws passes through to the caller, which the tests of refused paths count on.
Walked Walk(const fs::path& root, const std::vector<std::string>& paths, const std::vector<FileIdentity>& notToPack = {})
{
    const OwnedFd fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::vector<std::vector<std::string>> operands;
    for (const std::string& path : paths)
        operands.push_back(OperandPieces(path));
    const PackTree tree = WalkOperands(fd.Get(), "", operands, notToPack);
    Walked walked;
    for (const DiskItem& item : tree.items)
        walked.items.push_back(item.path + (item.folder ? "/" : ""));
    for (const SkippedItem& skipped : tree.skipped)
        walked.skipped.push_back(skipped.shown);
    return walked;
}

// The parent folders are made first, as a file cannot be written without them; the content is the
// file's own name.
void Make(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    test::WriteBytes(path, path.filename().string());
}

TEST(PackTreeTest, TheOrderIsDepthFirstFilesBeforeFoldersInByteOrder)
{
    const test::TestDir dir;
    for (const char* path : {"b", "a/z", "a/B/y", "a/b/x", "A", "\xC3\xA9", "_"})
        Make(dir.Path() / path);
    fs::create_directories(dir.Path() / "e/f");
    struct Row {
        const char* label;
        std::vector<std::string> paths;
        std::vector<std::string> items;
    };
    // Bytes decide the order: A is 0x41, _ is 0x5F, b is 0x62 and the accented letter starts with
    // 0xC3. Within a, the file z comes before the folders B and b. Only e/f gets a folder entry,
    // because it is empty; e and a are implied by what lies in them.
    const Row rows[] = {
        {"everything", {"."}, {"A", "_", "b", "\xC3\xA9", "a/z", "a/B/y", "a/b/x", "e/f/"}},
        {"PATHs in their order", {"e", "a/b", "b"}, {"e/f/", "a/b/x", "b"}},
        {"a file reached twice is there once", {"a/b/x", "a"}, {"a/b/x", "a/z", "a/B/y"}},
        {"a folder reached again gets no folder entry", {"e", "e/f"}, {"e/f/"}},
        {"an empty PATH folder is a folder entry", {"e/f"}, {"e/f/"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(Walk(dir.Path(), row.paths).items, row.items);
    }
}

TEST(PackTreeTest, LinksBelowAPathAreSkippedAndAPathThatIsALinkIsFollowed)
{
    const test::TestDir dir;
    Make(dir.Path() / "real/in");
    Make(dir.Path() / "t/a");
    fs::create_symlink("a", dir.Path() / "t/to-file");
    fs::create_symlink("../real", dir.Path() / "t/to-folder");
    ASSERT_EQ(::mkfifo((dir.Path() / "t/fifo").c_str(), 0600), 0);
    fs::create_symlink("real", dir.Path() / "link");
    const Walked walked = Walk(dir.Path(), {"t", "link"});
    // What is found through the link carries the path as it was given, link/in and not real/in.
    // The links and the FIFO inside t are reported as skipped, not followed or read.
    EXPECT_EQ(walked.items, (std::vector<std::string>{"t/a", "link/in"}));
    EXPECT_EQ(walked.skipped, (std::vector<std::string>{"t/fifo", "t/to-file", "t/to-folder"}));
}

TEST(PackTreeTest, AFileNotToPackIsLeftOutByWhatItIsAndAPathThatIsOneIsRefused)
{
    const test::TestDir dir;
    Make(dir.Path() / "t/a");
    Make(dir.Path() / "t/archive");
    // A hard link gives the same inode a second name, so one identity must leave out both
    // t/archive and t/other.
    ASSERT_EQ(::link((dir.Path() / "t/archive").c_str(), (dir.Path() / "t/other").c_str()), 0);
    struct stat st {};
    ASSERT_EQ(::stat((dir.Path() / "t/archive").c_str(), &st), 0);
    FileIdentity archive;
    archive.device = static_cast<std::uint64_t>(st.st_dev);
    archive.inode = static_cast<std::uint64_t>(st.st_ino);
    const Walked walked = Walk(dir.Path(), {"t"}, {archive});
    EXPECT_EQ(walked.items, (std::vector<std::string>{"t/a"}));
    EXPECT_EQ(walked.skipped, (std::vector<std::string>{"t/archive", "t/other"}));
    // The same file that is quietly skipped below a folder is an error when it is named as a path
    // itself. A missing path is another kind of error, from the file system.
    EXPECT_THROW(Walk(dir.Path(), {"t/other"}, {archive}), PackUsageError);
    EXPECT_THROW(Walk(dir.Path(), {"missing"}), FileError);
}

TEST(PackTreeTest, AFolderIsOpenedBelowItsParentNeverThroughALink)
{
    const test::TestDir dir;
    Make(dir.Path() / "a/b/c");
    fs::create_symlink("a", dir.Path() / "l");
    const OwnedFd root(::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    EXPECT_TRUE(OpenFolderBelow(root.Get(), "a/b", "a/b"));
    // An empty path stands for the root folder itself.
    EXPECT_TRUE(OpenFolderBelow(root.Get(), "", "."));
    // l/b does exist by way of the link, so this throws because of the link, not because the
    // folder is missing.
    EXPECT_THROW(OpenFolderBelow(root.Get(), "l/b", "l/b"), FileError);
    EXPECT_THROW(OpenFolderBelow(root.Get(), "a/missing", "a/missing"), FileError);
}

} // namespace
} // namespace vantrel

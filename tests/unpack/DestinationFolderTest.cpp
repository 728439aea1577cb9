#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ArchiveBuilder.h"
#include "TestFiles.h"
#include "base/Error.h"
#include "base/File.h"
#include "unpack/DestinationFolder.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::ListTree;
using test::ReadBytes;
using test::TestDir;

class DestinationFolderTest : public testing::Test {
protected:
    DestinationFolderTest()
    {
        // a.txt "abc" at data offset 0, b.txt "de" at 3, c.txt "f" at 5.
        const std::string bytes = test::BuildArchive({{"a.txt", "abc"}, {"b.txt", "de"}, {"c.txt", "f"}});
        m_dataStart = static_cast<std::int32_t>(bytes.size() - 6);
        test::WriteBytes(m_archive.path, bytes);
        m_archive.identity = File::OpenForReading(m_archive.path).Identity();
    }
    StoredRange Range(std::int32_t position, std::int32_t size) const { return {m_dataStart, position, size}; }

    TestDir m_dir;
    LoadedArchive m_archive{m_dir / "a.snarv", {}};
    std::string m_out = m_dir / "out/";
    std::int32_t m_dataStart = 0;
};

TEST_F(DestinationFolderTest, FilesOfOneFolderAndOfTheNextLandWhereTheirPathsSay)
{
    DestinationFolder folder;
    folder.Enter(m_out + "x/y/");
    folder.Copy(m_archive, Range(0, 3), m_out + "x/y/a.txt", "a.txt");
    folder.Enter(m_out + "x/y/");
    folder.Copy(m_archive, Range(3, 2), m_out + "x/y/b.txt", "b.txt");
    folder.Enter(m_out + "z/");
    folder.Copy(m_archive, Range(5, 1), m_out + "z/c.txt", "c.txt");
    // A destination that is not directly in the entered directory goes by its own path.
    fs::create_directories(m_out + "x/w");
    folder.Copy(m_archive, Range(0, 3), m_out + "x/w/a.txt", "a.txt");
    EXPECT_EQ(ListTree(m_out), (std::vector<std::string>{"x/", "x/w/", "x/w/a.txt", "x/y/", "x/y/a.txt",
                                                        "x/y/b.txt", "z/", "z/c.txt"}));
    EXPECT_EQ(ReadBytes(m_out + "x/y/b.txt"), "de");
    EXPECT_EQ(ReadBytes(m_out + "z/c.txt"), "f");
    EXPECT_EQ(ReadBytes(m_out + "x/w/a.txt"), "abc");
}

TEST_F(DestinationFolderTest, DirectoryRemovedBetweenTwoFilesIsCreatedAgain)
{
    DestinationFolder folder;
    folder.Enter(m_out + "x/");
    folder.Copy(m_archive, Range(0, 3), m_out + "x/a.txt", "a.txt");
    fs::remove_all(m_out);
    folder.Enter(m_out + "x/");
    folder.Copy(m_archive, Range(3, 2), m_out + "x/b.txt", "b.txt");
    EXPECT_EQ(ListTree(m_out), (std::vector<std::string>{"x/", "x/b.txt"}));
    EXPECT_EQ(ReadBytes(m_out + "x/b.txt"), "de");
}

TEST_F(DestinationFolderTest, DirectoryThatCannotBeMadeFailsTheFileByItsPath)
{
    test::WriteBytes(m_dir / "out", "a file where the directory should be");
    DestinationFolder folder;
    folder.Enter(m_out + "x/");
    try {
        folder.Copy(m_archive, Range(0, 3), m_out + "x/a.txt", "a.txt");
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.Path(), m_out + "x/a.txt");
    }
}

} // namespace
} // namespace vantrel

// A stored file copied for the desktop to open: the bytes, the name and the
// mode of the copy, and what it does with names and archives that it must not take.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "ArchiveBuilder.h"
#include "TestFiles.h"
#include "base/Error.h"
#include "base/File.h"
#include "base/LoadStream.h"
#include "catalog/DirectoryReader.h"
#include "unpack/OpenedCopy.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::ModeOf;
using test::ListTree;
using test::ReadBytes;

class OpenedCopyTest : public testing::Test {
protected:
    void Load(const std::vector<test::StoredFile>& files)
    {
        test::WriteBytes(m_archive, test::BuildArchive(files));
        File file = File::OpenForReading(m_archive);
        LoadStream in(file);
        ReadDirectory(in, m_catalog, CodePage::Auto());
        fs::create_directories(m_folder);
    }
    OpenedCopy Copy(std::size_t k)
    {
        const FileRecord& record = m_catalog.m_fileList.at(k);
        return CopyForOpening({m_archive, m_catalog.m_archiveIdentity}, m_folder, m_catalog.NameOf(record),
                              {m_catalog.m_nDataStart, record.nPosition, record.nSize}, m_catalog.m_codePage);
    }

    test::TestDir m_dir;
    std::string m_archive = m_dir / "a.snarv";
    std::string m_folder = m_dir / "opened-1/";
    Catalog m_catalog;
};

TEST_F(OpenedCopyTest, TheCopyHoldsTheStoredBytesUnderItsNameReadOnlyAndNotExecutable)
{
    const std::string bytes("#!/bin/sh\necho \0 x\n", 19);
    Load({{"docs\\notes.txt", "first"}, {"docs\\run.sh", bytes}, {"docs\\caf\xE9.txt", "western"}});
    struct Case {
        std::size_t record;
        const char* file; // the name on disk
        std::string content;
    };
    const Case cases[] = {{0, "notes.txt", "first"}, {1, "run.sh", bytes}, {2, "caf\xC3\xA9.txt", "western"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const OpenedCopy copy = Copy(c.record);
        EXPECT_FALSE(copy.skipped);
        EXPECT_EQ(copy.path, m_folder + c.file);
        EXPECT_EQ(ReadBytes(copy.path), c.content);
        // 0400 whatever the umask made of the new file: no write, no execute, nobody else.
        EXPECT_EQ(ModeOf(copy.path), S_IFREG | 0400);
    }
    EXPECT_EQ(ListTree(m_folder), (std::vector<std::string>{"caf\xC3\xA9.txt", "notes.txt", "run.sh"}));
}

TEST_F(OpenedCopyTest, WhatStandsAtTheNameIsReplacedNeverFollowed)
{
    Load({{"d\\a.txt", "stored"}});
    const std::string outside = m_dir / "outside.txt";
    test::WriteBytes(outside, "keep");
    const mode_t outsideMode = ModeOf(outside);
    ASSERT_EQ(::symlink(outside.c_str(), (m_folder + "a.txt").c_str()), 0);
    const OpenedCopy copy = Copy(0);
    EXPECT_EQ(ReadBytes(copy.path), "stored");
    EXPECT_EQ(ModeOf(copy.path), S_IFREG | 0400);
    // The link's target keeps its bytes and its mode.
    EXPECT_EQ(ReadBytes(outside), "keep");
    EXPECT_EQ(ModeOf(outside), outsideMode);
}

TEST_F(OpenedCopyTest, ANameThatLeadsOutIsLeftOutAndSaysSo)
{
    Load({{"d\\..", "up"}, {"d\\ok", "ok"}});
    const OpenedCopy copy = Copy(0);
    EXPECT_TRUE(copy.path.empty());
    ASSERT_TRUE(copy.skipped);
    EXPECT_EQ(copy.skipped->reason, SkipReason::LeavesTarget);
    EXPECT_TRUE(ListTree(m_folder).empty());
    EXPECT_EQ(ReadBytes(Copy(1).path), "ok");
}

TEST_F(OpenedCopyTest, AnArchiveThatChangedSinceItWasLoadedIsNotCopiedFrom)
{
    Load({{"d\\a.txt", "old"}});
    test::WriteBytes(m_archive, test::BuildArchive({{"d\\a.txt", "new!"}}));
    EXPECT_THROW(Copy(0), FileError);
    EXPECT_TRUE(ListTree(m_folder).empty());
}

} // namespace
} // namespace vantrel

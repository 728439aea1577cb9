// SPDX-License-Identifier: GPL-3.0-or-later
// A stored file copied for the desktop to open: the bytes, the name and the
// mode of the copy, and what it does with names and archives that it must not take.
#include <gtest/gtest.h>

#include <chrono>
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
    // May be called again within a test: it rewrites the archive at the same path, reads its
    // directory into the same catalog and makes the folder again if a test removed it.
    void Load(const std::vector<test::StoredFile>& files)
    {
        test::WriteBytes(m_archive, test::BuildArchive(files));
        // File and stream end with this call. What Copy needs later is the path and what the
        // catalog keeps: identity, data start and records.
        File file = File::OpenForReading(m_archive);
        LoadStream in(file);
        ReadDirectory(in, m_catalog, CodePage::Auto());
        fs::create_directories(m_folder);
    }
    // Copies record k, counted in the order the test passed its files to Load; at() throws when k
    // is out of range. Only the name is handed over, not the stored folder, so "docs\notes.txt"
    // becomes "notes.txt" directly in m_folder.
    OpenedCopy Copy(std::size_t k)
    {
        const FileRecord& record = m_catalog.m_fileList.at(k);
        return CopyForOpening({m_archive, m_catalog.m_archiveIdentity}, m_folder, m_catalog.NameOf(record),
                              {m_catalog.m_nDataStart, record.nPosition, record.nSize}, m_catalog.m_codePage);
    }

    // Has to stay the first member, since the initializers of m_archive and m_folder use it.
    test::TestDir m_dir;
    std::string m_archive = m_dir / "a.snarv";
    // Ends in '/' because the tests append file names to it directly.
    std::string m_folder = m_dir / "opened-1/";
    Catalog m_catalog;
};

TEST_F(OpenedCopyTest, TheCopyHoldsTheStoredBytesUnderItsNameReadOnlyAndNotExecutable)
{
    // The length is given because the text holds a NUL: without it the string would stop after
    // "echo ", at 15 of its 19 bytes.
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
    // The exact list also proves that no temporary file stays beside the copies.
    EXPECT_EQ(ListTree(m_folder), (std::vector<std::string>{"caf\xC3\xA9.txt", "notes.txt", "run.sh"}));
}

TEST_F(OpenedCopyTest, WhatStandsAtTheNameIsReplacedNeverFollowed)
{
    Load({{"d\\a.txt", "stored"}});
    const std::string outside = m_dir / "outside.txt";
    test::WriteBytes(outside, "keep");
    // Taken before the copy because the umask decides it, so no fixed value could be expected.
    const mode_t outsideMode = ModeOf(outside);
    ASSERT_EQ(::symlink(outside.c_str(), (m_folder + "a.txt").c_str()), 0);
    const OpenedCopy copy = Copy(0);
    // Reading follows links, so this would hold even if the copy had been written through the
    // link; the checks on the outside file tell the two apart.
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
    // Asserted, not expected, because the next line dereferences it.
    ASSERT_TRUE(copy.skipped);
    EXPECT_EQ(copy.skipped->reason, SkipReason::LeavesTarget);
    EXPECT_TRUE(ListTree(m_folder).empty());
    // The refusal concerns one record only: another from the same archive is still copied.
    EXPECT_EQ(ReadBytes(Copy(1).path), "ok");
}

TEST_F(OpenedCopyTest, AnArchiveThatChangedSinceItWasLoadedIsNotCopiedFrom)
{
    Load({{"d\\a.txt", "old"}});
    // The catalog still describes the first archive, whose file had 3 bytes where this one has 4.
    test::WriteBytes(m_archive, test::BuildArchive({{"d\\a.txt", "new!"}}));
    EXPECT_THROW(Copy(0), FileError);
    EXPECT_TRUE(ListTree(m_folder).empty());
}

TEST_F(OpenedCopyTest, ACopyCountsAsChangedOnlyWhenItsBytesDifferFromTheStoredOnes)
{
    using Clock = fs::file_time_type::clock;
    struct Row {
        const char* what;
        // A plain function pointer, so the rows' lambdas may capture nothing; they can still call
        // write because it is static.
        void (*change)(const std::string& copy, const std::string& archive);
        bool changed;
    };
    // An editor writes in place, or writes a new file and renames it over the copy.
    static const auto write = [](const std::string& path, const std::string& bytes) {
        // The copy is made with mode 0400, so an ordinary user has to add the write bit before
        // writing in place.
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
        test::WriteBytes(path, bytes);
        // An hour ahead, so the time differs from the copy's own however coarse the file system's
        // clock is.
        fs::last_write_time(path, Clock::now() + std::chrono::hours(1));
    };
    const Row rows[] = {
        {"untouched", [](const std::string&, const std::string&) {}, false},
        {"saved again with the same bytes", [](const std::string& c, const std::string&) { write(c, "stored bytes"); },
         false},
        {"touched only",
         [](const std::string& c, const std::string&) { fs::last_write_time(c, Clock::now() + std::chrono::hours(1)); },
         false},
        {"as many other bytes", [](const std::string& c, const std::string&) { write(c, "STORED BYTES"); }, true},
        {"longer", [](const std::string& c, const std::string&) { write(c, "stored bytes, and more"); }, true},
        {"emptied", [](const std::string& c, const std::string&) { write(c, ""); }, true},
        {"replaced by a new file of the same bytes",
         [](const std::string& c, const std::string&) {
             test::WriteBytes(c + ".new", "stored bytes");
             fs::rename(c + ".new", c);
         },
         false},
        {"replaced by a new file of other bytes",
         [](const std::string& c, const std::string&) {
             // Twelve bytes, as many as "stored bytes", so the size alone cannot give the edit
             // away.
             test::WriteBytes(c + ".new", "edited bytes");
             fs::rename(c + ".new", c);
         },
         true},
        {"deleted", [](const std::string& c, const std::string&) { fs::remove(c); }, false},
        // The stored bytes cannot be compared any more: a copy that is not as it was made is kept.
        {"saved again, the archive gone",
         [](const std::string& c, const std::string& a) {
             write(c, "stored bytes");
             fs::remove(a);
         },
         true},
        {"untouched, the archive gone", [](const std::string&, const std::string& a) { fs::remove(a); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Clears what the row before left behind; Load then makes the folder and the archive anew,
        // which the rows that delete the archive rely on.
        fs::remove_all(m_folder);
        Load({{"a.txt", "first"}, {"docs\\note.txt", "stored bytes"}});
        const OpenedCopy copy = Copy(1);
        // The changes below write to and remove this path, so an empty one must end the test here.
        ASSERT_FALSE(copy.path.empty());
        const FileRecord& record = m_catalog.m_fileList.at(1);
        // The same range Copy used, built before the change since some rows remove the archive.
        const StoredRange range{m_catalog.m_nDataStart, record.nPosition, record.nSize};
        row.change(copy.path, m_archive);
        EXPECT_EQ(IsOpenedCopyChanged(copy, {m_archive, m_catalog.m_archiveIdentity}, range), row.changed);
    }
}

TEST_F(OpenedCopyTest, SaveFileAsReplacesWhatStandsAtTheNameWithoutFollowingIt)
{
    const std::string source = m_dir / "source.txt";
    test::WriteBytes(source, "the edit");
    const fs::path target = m_dir / "target";
    fs::create_directories(target);
    test::WriteBytes(m_dir / "outside.txt", "theirs");
    struct Row {
        const char* what;
        void (*plant)(const fs::path& at, const fs::path& outside);
    };
    const Row rows[] = {
        {"nothing", [](const fs::path&, const fs::path&) {}},
        {"a file", [](const fs::path& at, const fs::path&) { test::WriteBytes(at, "old"); }},
        {"a link to a file", [](const fs::path& at, const fs::path& o) { fs::create_symlink(o, at); }},
        {"a dangling link", [](const fs::path& at, const fs::path&) { fs::create_symlink("/nonexistent/x", at); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path at = target / "saved.txt";
        // Removes a link itself, not its target, and does nothing on the first pass, when the name
        // is free.
        fs::remove(at);
        row.plant(at, m_dir / "outside.txt");
        SaveFileAs(source, at);
        // Needed beside the content check, which would also pass if the edit had gone through a
        // link.
        EXPECT_FALSE(fs::is_symlink(at));
        EXPECT_EQ(ReadBytes(at), "the edit");
        EXPECT_EQ(ReadBytes(m_dir / "outside.txt"), "theirs");
        EXPECT_EQ(ListTree(target), std::vector<std::string>{"saved.txt"});
    }
    // A directory at the name, or a folder that is not there: an error, and nothing left behind.
    fs::create_directory(target / "folder");
    EXPECT_THROW(SaveFileAs(source, (target / "folder").string()), FileError);
    // The missing parent folder is not created on the way.
    EXPECT_THROW(SaveFileAs(source, (target / "missing" / "x.txt").string()), FileError);
    // "saved.txt" is left from the last row above; the failed saves add nothing to it.
    EXPECT_EQ(ListTree(target), (std::vector<std::string>{"folder/", "saved.txt"}));
}

} // namespace
} // namespace vantrel

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "ArchiveBuilder.h"
#include "ForkedChild.h"
#include "TestFiles.h"
#include "WhatStands.h"
#include "base/Error.h"
#include "base/File.h"
#include "unpack/DestinationFolder.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::ListTree;
using test::PlainFile;
using test::ReadBytes;
using test::Standing;
using test::TestDir;
using test::WhatStands;

// Runs DestinationFolder on real directories: Enter makes a directory below the target or takes up
// one it holds, and Copy then writes a range of the archive into a file directly inside it.
// Directories stay open between calls, and the tests follow what comes of that: how many
// descriptors are in use, where files go once a held directory is moved or removed, and how Forget
// makes the next Enter walk the path again. Descriptors are counted from /proc/self/fd, where the
// listing's own descriptor is included, so only differences between two counts mean anything.
std::size_t OpenDescriptors()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

class DestinationFolderTest : public testing::Test {
protected:
    DestinationFolderTest()
    {
        // a.txt "abc" at data offset 0, b.txt "de" at 3, c.txt "f" at 5.
        const std::string bytes = test::BuildArchive({{"a.txt", "abc"}, {"b.txt", "de"}, {"c.txt", "f"}});
        // The three contents make 3 + 2 + 1 = 6 bytes and lie at the very end of the archive, so
        // the data starts 6 bytes before its end.
        m_dataStart = static_cast<std::int32_t>(bytes.size() - 6);
        test::WriteBytes(m_archive.path, bytes);
        // The identity can be read only once the file has been written, so the member starts out
        // with an empty one.
        m_archive.identity = File::OpenForReading(m_archive.path).Identity();
    }
    // Positions count from the start of the data, not of the file: Range(3, 2) is the "de" of
    // b.txt.
    StoredRange Range(std::int32_t position, std::int32_t size) const { return {m_dataStart, position, size}; }

    TestDir m_dir;
    LoadedArchive m_archive{m_dir / "a.snarv", {}};
    // Ends in a slash, so tests append relative paths directly. The fixture does not create the
    // directory.
    std::string m_out = m_dir / "out/";
    std::int32_t m_dataStart = 0;
};

TEST_F(DestinationFolderTest, FilesOfOneFolderAndOfTheNextLandWhereTheirPathsSay)
{
    DestinationFolder folder(m_out);
    folder.Enter(m_out + "x/y/");
    folder.Copy(m_archive, Range(0, 3), m_out + "x/y/a.txt", "a.txt");
    // Entering the current directory again must change nothing; a.txt stays and b.txt joins it.
    folder.Enter(m_out + "x/y/");
    folder.Copy(m_archive, Range(3, 2), m_out + "x/y/b.txt", "b.txt");
    folder.Enter(m_out + "z/");
    folder.Copy(m_archive, Range(5, 1), m_out + "z/c.txt", "c.txt");
    // Nothing is written by a path below the target: a destination that is not
    // directly in the entered directory is a fault of the caller's.
    fs::create_directories(m_out + "x/w");
    // "x/w/" exists on disk, so the refusal comes from comparing the path with the entered "z/"
    // and not from a failed open.
    EXPECT_THROW(folder.Copy(m_archive, Range(0, 3), m_out + "x/w/a.txt", "a.txt"), std::logic_error);
    EXPECT_THROW(folder.Enter(m_dir / "elsewhere/"), std::logic_error);
    EXPECT_EQ(ListTree(m_out), (std::vector<std::string>{"x/", "x/w/", "x/y/", "x/y/a.txt",
                                                        "x/y/b.txt", "z/", "z/c.txt"}));
    EXPECT_EQ(ReadBytes(m_out + "x/y/b.txt"), "de");
    EXPECT_EQ(ReadBytes(m_out + "z/c.txt"), "f");
}

TEST_F(DestinationFolderTest, DirectoryRemovedBetweenTwoFilesIsWalkedToAgainOnceForgotten)
{
    DestinationFolder folder(m_out);
    folder.Enter(m_out + "x/");
    folder.Copy(m_archive, Range(0, 3), m_out + "x/a.txt", "a.txt");
    fs::remove_all(m_out + "x");
    // Raises no error although the directory is gone, because an open descriptor outlives the
    // name. The loss shows only at the next Copy.
    folder.Enter(m_out + "x/");
    // The held directory is gone: its file cannot be made in it.
    EXPECT_THROW(folder.Copy(m_archive, Range(3, 2), m_out + "x/b.txt", "b.txt"), FileError);
    // Tells whether the directory was held: true the first time, false once it has been dropped.
    EXPECT_TRUE(folder.Forget(m_out + "x/"));
    EXPECT_FALSE(folder.Forget(m_out + "x/"));
    // With nothing held, the path is walked from the target again and "x/" is made anew. It starts
    // empty, so a.txt does not come back.
    EXPECT_EQ(folder.Enter(m_out + "x/").result, DestinationFolder::Entered::Yes);
    folder.Copy(m_archive, Range(3, 2), m_out + "x/b.txt", "b.txt");
    EXPECT_EQ(ListTree(m_out), (std::vector<std::string>{"x/", "x/b.txt"}));
    EXPECT_EQ(ReadBytes(m_out + "x/b.txt"), "de");
}

TEST_F(DestinationFolderTest, DirectoriesEnteredInTurnAreMadeOnceAndHeldWithinTheirBound)
{
    // More directories than are held, each entered twice, far apart, as an
    // archive packed from a list of files has them.
    const std::size_t count = DestinationFolder::kHeldDirectories + 72;
    // Counted before the folder exists, so the difference below is what the folder itself keeps
    // open.
    const std::size_t descriptors = OpenDescriptors();
    DestinationFolder folder(m_out);
    std::vector<std::string> expected;
    for (const char* name : {"a.txt", "b.txt"}) {
        // When the second round starts, at least 72 of the directories are no longer held and have
        // to be opened again, without an error because they exist already.
        for (std::size_t k = 0; k < count; ++k) {
            const std::string dir = m_out + "d" + std::to_string(k) + "/";
            folder.Enter(dir);
            folder.Copy(m_archive, name[0] == 'a' ? Range(0, 3) : Range(3, 2), dir + name, name);
            // Checked after each Copy, so the files that Copy opened must be closed by then as
            // well.
            EXPECT_LE(OpenDescriptors(), descriptors + DestinationFolder::kHeldDirectories);
            expected.push_back("d" + std::to_string(k) + "/");
            expected.push_back("d" + std::to_string(k) + "/" + name);
        }
    }
    std::sort(expected.begin(), expected.end());
    // Each directory was pushed once per round, and ListTree names it once.
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(ListTree(m_out), expected);
    EXPECT_EQ(ReadBytes(m_out + "d0/a.txt"), "abc");
    EXPECT_EQ(ReadBytes(m_out + "d0/b.txt"), "de");
    // The last directory is d199 only while the bound is 128, as 128 + 72 = 200; another bound
    // moves the last index.
    EXPECT_EQ(ReadBytes(m_out + "d199/b.txt"), "de");
}

TEST_F(DestinationFolderTest, UnderALowDescriptorLimitTheHeldDirectoriesLeaveRoomForTheFiles)
{
    // 64 descriptors in all: holding 128 directories would leave the archive's
    // open without one.
    const int status = test::ExitStatusOfChild([this] {
        // Set in the child because a lowered hard limit cannot be raised again without privileges
        // and would hamper the tests that follow.
        const rlimit limit{64, 64};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return 3;
        DestinationFolder folder(m_out);
        for (const char* name : {"a.txt", "b.txt"}) {
            for (int k = 0; k < 200; ++k) {
                const std::string dir = m_out + "d" + std::to_string(k) + "/";
                folder.Enter(dir);
                folder.Copy(m_archive, name[0] == 'a' ? Range(0, 3) : Range(3, 2), dir + name, name);
            }
        }
        return ReadBytes(m_out + "d199/a.txt") == "abc" && ReadBytes(m_out + "d0/b.txt") == "de" ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "2: an unpack failed, 1: a file went wrong";
    // 200 directories with two files each: 200 + 400. The parent can count them because the
    // child's files stay on disk.
    EXPECT_EQ(ListTree(m_out).size(), 600u);
}

TEST_F(DestinationFolderTest, AHeldDirectoryReplacedBetweenTwoOfItsFilesKeepsThemAndNothingGoesThroughTheNewcomer)
{
    // x/ gets a.txt, then z/ c.txt; then x/ is moved to moved/ (or removed) and
    // something put at its name; then x/ gets b.txt.
    const fs::path top = m_dir.Path();
    struct Case {
        const char* label;
        // Null stands for the case where "x/" is removed and nothing is put in its place.
        void (*plant)(const fs::path& x, const fs::path& outside);
        Standing standing; ///< below the test's folder afterwards, beside the archive
    };
    // The file outside is called b.txt like the one copied last, so a write through the planted
    // link would hit it and change "victim".
    const Standing outside{{"elsewhere/", ""}, {"elsewhere/b.txt", PlainFile("victim")}};
    const auto with = [&outside](Standing more) {
        more.insert(outside.begin(), outside.end());
        more.insert({{"out/", ""}, {"out/z/", ""}, {"out/z/c.txt", PlainFile("f")}});
        return more;
    };
    // A descriptor follows the directory and not its name, so b.txt is expected in "moved/" beside
    // a.txt, whatever now stands at "x".
    const Standing movedAB{{"out/moved/", ""}, {"out/moved/a.txt", PlainFile("abc")},
                           {"out/moved/b.txt", PlainFile("de")}};
    const auto plus = [](Standing a, const Standing& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    const std::vector<Case> cases = {
        {"a link to a directory outside",
         [](const fs::path& x, const fs::path& away) { fs::create_directory_symlink(away, x); },
         with(plus(movedAB, Standing{{"out/x", "link:" + (top / "elsewhere").string()}}))},
        {"a plain file", [](const fs::path& x, const fs::path&) { test::WriteBytes(x, "planted"); },
         with(plus(movedAB, Standing{{"out/x", PlainFile("planted")}}))},
        {"an empty directory", [](const fs::path& x, const fs::path&) { fs::create_directory(x); },
         with(plus(movedAB, Standing{{"out/x/", ""}}))},
        {"nothing, the directory removed with its file", nullptr,
         with(Standing{{"out/x/", ""}, {"out/x/b.txt", PlainFile("de")}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(top / "out");
        fs::remove_all(top / "elsewhere");
        fs::create_directory(top / "elsewhere");
        test::WriteBytes(top / "elsewhere" / "b.txt", "victim");
        // Made anew for each case, so no directory held from the case before is carried over.
        DestinationFolder folder(m_out);
        folder.Enter(m_out + "x/");
        folder.Copy(m_archive, Range(0, 3), m_out + "x/a.txt", "a.txt");
        // Going to "z/" in between makes "x/" a directory that is held but not the current one, so
        // the next Enter has to fetch it from those held.
        folder.Enter(m_out + "z/");
        folder.Copy(m_archive, Range(5, 1), m_out + "z/c.txt", "c.txt");
        if (c.plant) {
            fs::rename(m_out + "x", m_out + "moved");
            c.plant(m_out + "x", top / "elsewhere");
        } else {
            fs::remove_all(m_out + "x");
        }
        folder.Enter(m_out + "x/");
        // Only the removed directory is expected to fail here: no file can be made in an unlinked
        // directory, even through an open descriptor.
        try {
            folder.Copy(m_archive, Range(3, 2), m_out + "x/b.txt", "b.txt");
        } catch (const FileError&) {
            // Removed: walked to again, as UnpackRun does.
            ASSERT_TRUE(folder.Forget(m_out + "x/"));
            ASSERT_EQ(folder.Enter(m_out + "x/").result, DestinationFolder::Entered::Yes);
            folder.Copy(m_archive, Range(3, 2), m_out + "x/b.txt", "b.txt");
        }
        Standing standing = WhatStands(top);
        // The archive lies in the same scratch folder and is no part of the expected tables.
        standing.erase("a.snarv");
        EXPECT_EQ(standing, c.standing);
    }
}

TEST_F(DestinationFolderTest, AFolderThatCannotBeMadeIsToldOnceByItsOwnPathAndWhatLiesBelowItAfterThatWithoutAWord)
{
    // The old walk tried every file below it and told each "not found" by the file's path.
    struct Case {
        const char* label;
        std::string target;
        std::string blocked; ///< the plain file planted
        std::string failing; ///< the path the one error names
    };
    const std::vector<Case> cases = {
        {"a target below a file", m_dir / "file/out/", m_dir / "file", m_dir / "file/out/"},
        {"a folder on the way blocked by a file", m_out, m_out + "x", m_out + "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(m_dir / "file");
        fs::remove_all(m_out);
        // In the first case the target itself lies below the planted file, so there is no
        // directory to make beforehand.
        if (c.blocked.starts_with(m_out))
            fs::create_directories(m_out);
        test::WriteBytes(c.blocked, "a file where the directory should be");
        DestinationFolder folder(c.target);
        try {
            folder.Enter(folder.Prefix() + "x/y/");
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            // The failing path is the target when that cannot be made, and otherwise the blocked
            // piece on the way, "x" without a slash, not the "x/y/" that was asked for.
            EXPECT_EQ(e.Path(), c.failing);
            EXPECT_NE(std::string(e.what()).find("Not a directory"), std::string::npos) << e.what();
        }
        // The failure is remembered: this directory, its sibling and then "x/" itself get an
        // answer instead of a second exception, so the caller reports it once.
        EXPECT_EQ(folder.Enter(folder.Prefix() + "x/y/").result, DestinationFolder::Entered::BelowFailed);
        EXPECT_EQ(folder.Enter(folder.Prefix() + "x/z/").result, DestinationFolder::Entered::BelowFailed);
        EXPECT_EQ(folder.Enter(folder.Prefix() + "x/").result, DestinationFolder::Entered::BelowFailed);
        // Only what lies below the failure is given up. With a usable target, "w/" beside the
        // blocked "x" can still be entered; with a failed target there is nothing left to enter.
        if (c.target == m_out) {
            EXPECT_EQ(folder.Enter(folder.Prefix() + "w/").result, DestinationFolder::Entered::Yes);
        }
        EXPECT_EQ(ReadBytes(c.blocked), "a file where the directory should be");
    }
}

} // namespace
} // namespace vantrel

// SPDX-License-Identifier: GPL-3.0-or-later
// The one folder unpack, as the observer hears it: which records it takes, in
// which order, what became of each, and that a "stop" between two entries
// writes nothing more.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ArchiveBuilder.h"
#include "TestFiles.h"
#include "UnpackTranscript.h"
#include "base/File.h"
#include "base/LoadStream.h"
#include "catalog/DirectoryReader.h"
#include "unpack/FolderSelection.h"
#include "unpack/UnpackFiles.h"
#include "unpack/UnpackFolder.h"

#include <sys/stat.h>

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::ListTree;
using test::TestDir;

using test::Transcript;

class UnpackFolderTest : public testing::Test {
protected:
    void Load(const std::vector<test::StoredFile>& files)
    {
        test::WriteBytes(m_archive, test::BuildArchive(files));
        File file = File::OpenForReading(m_archive);
        LoadStream in(file);
        ReadDirectory(in, m_catalog, CodePage::Auto());
    }
    UnpackCounts Unpack(const std::optional<std::string>& folder, Transcript& transcript,
                        Overwrite overwrite = Overwrite::Replace)
    {
        transcript.root = m_dir.Path().string() + "/";
        return UnpackFolder(m_archive, m_catalog, folder, m_out, CodePage::Auto(), transcript, overwrite);
    }
    /// Only the lines of the questions, what was kept and what failed.
    static std::vector<std::string> Asked(const Transcript& transcript)
    {
        std::vector<std::string> asked;
        for (const std::string& line : transcript.lines)
            if (line.starts_with("ask ") || line.starts_with("kept ") || line.starts_with("failed "))
                asked.push_back(line);
        return asked;
    }

    TestDir m_dir;
    std::string m_archive = m_dir / "a.snarv";
    std::string m_out = m_dir / "out";
    Catalog m_catalog;
};

TEST_F(UnpackFolderTest, AFolderWithItsSubfoldersEntryByEntry)
{
    Load({{"art\\town\\y.txt", "y"},
          {"art\\townhall\\z.txt", "z"},
          {"art\\town\\inn\\", ""},
          {"art\\town\\..\\..\\up.txt", "up"},
          {"art\\town\\inn\\x.txt", "x"},
          {"art\\town\\.\\y.txt", "other y"},
          {"top.txt", "top"},
          {"\\none.txt", "none"}});
    Transcript transcript;
    const UnpackCounts counts = Unpack("art\\town\\", transcript);
    EXPECT_EQ(transcript.lines, (std::vector<std::string>{
                                    "begin 5",
                                    "write out/town/y.txt",
                                    "done",
                                    "folder out/town/inn/",
                                    "done",
                                    "skip \"art\\town\\..\\..\\up.txt\": its path leads outside the target directory",
                                    "done",
                                    "write out/town/inn/x.txt",
                                    "done",
                                    "skip \"art\\town\\.\\y.txt\": \"art\\town\\y.txt\" was written to \"" +
                                        transcript.root + "out/town/./y.txt\" already",
                                    "done",
                                    "end 2 written, 0 failed",
                                }));
    EXPECT_EQ(counts.entries, 5u);
    EXPECT_EQ(counts.written, 2u);
    EXPECT_EQ(counts.folders, 1u);
    EXPECT_EQ(counts.skipped, 2u);
    EXPECT_EQ(ListTree(m_out), (std::vector<std::string>{"town/", "town/inn/", "town/inn/x.txt", "town/y.txt"}));
    EXPECT_EQ(test::ReadBytes(m_out + "/town/y.txt"), "y");
}

TEST_F(UnpackFolderTest, TheRightClickedFolderLandsInTheTargetAndNothingElseAnywhere)
{
    // Two levels above the folder, so that its prefix is more than one name.
    Load({{"art\\maps\\town\\y.txt", "y"},
          {"art\\maps\\town\\inn\\x.txt", "x"},
          {"art\\maps\\townhall\\z.txt", "z"},
          {"art\\maps\\w.txt", "w"},
          {"top.txt", "top"},
          {"art\\maps\\town\\..\\..\\v.txt", "v"},
          {"art\\maps\\town\\../../u.txt", "u"},
          {"Art\\maps\\town\\t.txt", "t"}});
    Transcript transcript;
    const UnpackCounts counts = Unpack("art\\maps\\town\\", transcript);
    EXPECT_EQ(counts.entries, 4u);
    EXPECT_EQ(counts.written, 2u);
    EXPECT_EQ(counts.skipped, 2u);
    EXPECT_EQ(ListTree(m_out), (std::vector<std::string>{"town/", "town/inn/", "town/inn/x.txt", "town/y.txt"}));
    EXPECT_EQ(test::ReadBytes(m_out + "/town/inn/x.txt"), "x");
    EXPECT_EQ(test::ReadBytes(m_out + "/town/y.txt"), "y");
    // Beside the target stands only the archive: nothing climbed out of it.
    EXPECT_EQ(ListTree(m_dir.Path()), (std::vector<std::string>{"a.snarv", "out/", "out/town/", "out/town/inn/",
                                                                "out/town/inn/x.txt", "out/town/y.txt"}));
}

TEST_F(UnpackFolderTest, EverythingPutsARecordWithoutAFolderAtTheTop)
{
    Load({{"\\none.txt", "none"}, {"top.txt", "top"}, {"d\\a", "a"}, {"\\", ""}});
    Transcript transcript;
    EXPECT_EQ(Unpack(std::nullopt, transcript).written, 3u);
    EXPECT_EQ(transcript.lines, (std::vector<std::string>{"begin 4", "write out/none.txt", "done", "write out/top.txt",
                                                          "done", "write out/d/a", "done", "folder out/", "done",
                                                          "end 3 written, 0 failed"}));
    EXPECT_EQ(ListTree(m_out), (std::vector<std::string>{"d/", "d/a", "none.txt", "top.txt"}));
}

TEST_F(UnpackFolderTest, AStopBetweenTwoEntriesWritesNothingMore)
{
    Load({{"d\\1", "1"}, {"d\\2", "2"}, {"d\\3", "3"}});
    Transcript transcript;
    transcript.stopBefore = 2;
    const UnpackCounts counts = Unpack("d\\", transcript);
    EXPECT_EQ(transcript.lines, (std::vector<std::string>{"begin 3", "write out/d/1", "done", "write out/d/2", "done",
                                                          "end 2 written, 0 failed"}));
    EXPECT_EQ(counts.entries, 3u);
    EXPECT_EQ(counts.written, 2u);
    EXPECT_EQ(ListTree(m_out), (std::vector<std::string>{"d/", "d/1", "d/2"}));
}

// The file command's loop hears the same stop.
TEST_F(UnpackFolderTest, AStopBetweenTwoFilesOfTheFileCommandWritesNothingMore)
{
    Load({{"d\\1", "1"}, {"d\\2", "2"}, {"d\\3", "3"}});
    std::vector<NamedFile> files;
    for (const FileRecord& record : m_catalog.m_fileList)
        files.push_back({std::string(m_catalog.NameOf(record)), {m_catalog.m_nDataStart, record.nPosition, record.nSize}});
    Transcript transcript;
    transcript.stopBefore = 1;
    transcript.root = m_dir.Path().string() + "/";
    const UnpackCounts counts =
        UnpackFiles({m_archive, m_catalog.m_archiveIdentity}, files, m_out, CodePage::Auto(), transcript);
    EXPECT_EQ(transcript.lines, (std::vector<std::string>{"begin 3", "write out/1", "done", "end 1 written, 0 failed"}));
    EXPECT_EQ(counts.entries, 3u);
    EXPECT_EQ(counts.written, 1u);
    EXPECT_EQ(ListTree(m_out), std::vector<std::string>{"1"});
}

// A file whose destination cannot be written ends the unpack, as the window
// wants; an observer that goes on after it (unsnarv's) gets the rest written.
TEST_F(UnpackFolderTest, ADestinationThatCannotBeWrittenEndsTheUnpackUnlessTheObserverGoesOn)
{
    Load({{"d\\1", "1"}, {"d\\2", "2"}, {"d\\3", "3"}});
    for (const bool goOn : {false, true}) {
        SCOPED_TRACE(goOn);
        fs::remove_all(m_out);
        fs::create_directories(m_out + "/d/2");
        Transcript transcript;
        transcript.goOn = goOn;
        const std::string failed = "failed d\\2: out/d/2: Is a directory";
        if (!goOn) {
            EXPECT_THROW(Unpack("d\\", transcript), FileError);
            EXPECT_EQ(transcript.lines, (std::vector<std::string>{"begin 3", "write out/d/1", "done", failed}));
            EXPECT_EQ(ListTree(m_out), (std::vector<std::string>{"d/", "d/1", "d/2/"}));
            continue;
        }
        const UnpackCounts counts = Unpack("d\\", transcript);
        EXPECT_EQ(transcript.lines, (std::vector<std::string>{"begin 3", "write out/d/1", "done", failed, "done",
                                                              "write out/d/3", "done", "end 2 written, 1 failed"}));
        EXPECT_EQ(counts.failed, 1u);
        EXPECT_EQ(ListTree(m_out), (std::vector<std::string>{"d/", "d/1", "d/2/", "d/3"}));
    }
}

// An error of the archive is never the observer's to pass over.
TEST_F(UnpackFolderTest, AnErrorOfTheArchiveEndsTheUnpackWhateverTheObserverSays)
{
    Load({{"d\\1", "1"}, {"d\\2", "2"}});
    fs::remove(m_archive);
    Transcript transcript;
    transcript.goOn = true;
    EXPECT_THROW(Unpack(std::nullopt, transcript), FileError);
    EXPECT_EQ(transcript.lines, (std::vector<std::string>{"begin 2"}));
}

/// A Transcript that does something to the archive once, after the first file
/// was written: between two files of one command.
class ChangeAfterFirstFile : public Transcript {
public:
    std::function<void()> change;
    void Written(const std::string& destination) override
    {
        Transcript::Written(destination);
        if (change)
            std::exchange(change, nullptr)();
    }
};

// The archive is opened once for a command and every file read from that
// descriptor: what is put at its path meanwhile changes nothing; a rewrite of
// the opened file itself (in place: another size, or the same size written
// later) stops the command before the next file, as a change before the first
// one does. For the folder command and the file command alike.
TEST_F(UnpackFolderTest, FilesComeFromTheArchiveThatWasOpenedUnlessItIsRewrittenInPlace)
{
    const std::vector<test::StoredFile> files = {{"d\\1", "first"}, {"d\\2", "second"}, {"d\\3", "third"}};
    // The same names and sizes, other bytes: the old positions find these.
    const std::string other = test::BuildArchive({{"d\\1", "FIRST"}, {"d\\2", "SECOND"}, {"d\\3", "THIRD"}});
    struct Case {
        const char* label;
        void (*change)(const std::string& archive, const std::string& other);
        bool stops;
    };
    const Case cases[] = {
        {"another archive renamed onto its path",
         [](const std::string& archive, const std::string& bytes) {
             test::WriteBytes(archive + ".new", bytes);
             fs::rename(archive + ".new", archive);
         },
         false},
        {"its path removed", [](const std::string& archive, const std::string&) { fs::remove(archive); }, false},
        {"rewritten in place, longer",
         [](const std::string& archive, const std::string&) {
             std::ofstream(archive, std::ios::binary | std::ios::app) << "more";
         },
         true},
        {"rewritten in place, the same size later",
         [](const std::string& archive, const std::string& bytes) {
             std::ofstream(archive, std::ios::binary | std::ios::in | std::ios::out) << bytes;
             fs::last_write_time(archive, fs::last_write_time(archive) + std::chrono::seconds(3));
         },
         true},
    };
    for (const bool fileCommand : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (fileCommand ? ", file command" : ", folder command"));
            fs::remove_all(m_out);
            m_catalog.Clear();
            Load(files);
            ChangeAfterFirstFile transcript;
            transcript.root = m_dir.Path().string() + "/";
            transcript.change = [&] { c.change(m_archive, other); };
            const std::string prefix = fileCommand ? "out/" : "out/d/";
            const auto run = [&] {
                if (!fileCommand)
                    return Unpack(std::nullopt, transcript);
                std::vector<NamedFile> named;
                for (const FileRecord& record : m_catalog.m_fileList)
                    named.push_back({std::string(m_catalog.NameOf(record)),
                                     {m_catalog.m_nDataStart, record.nPosition, record.nSize}});
                return UnpackFiles({m_archive, m_catalog.m_archiveIdentity}, named, m_out, CodePage::Auto(),
                                   transcript);
            };
            if (c.stops) {
                try {
                    run();
                    ADD_FAILURE() << "no error";
                } catch (const FileError& error) {
                    EXPECT_EQ(error.GetCause(), FileError::Cause::Changed);
                    EXPECT_EQ(error.Path(), m_archive);
                    EXPECT_NE(std::string(error.what()).find("has changed since it was opened; open it again."),
                              std::string::npos)
                        << error.what();
                }
                EXPECT_EQ(transcript.lines, (std::vector<std::string>{"begin 3", "write " + prefix + "1", "done"}));
                EXPECT_EQ(test::ReadBytes(m_dir.Path() / (prefix + "1")), "first");
                EXPECT_FALSE(fs::exists(m_dir.Path() / (prefix + "2")));
            } else {
                EXPECT_EQ(run().written, 3u);
                EXPECT_EQ(test::ReadBytes(m_dir.Path() / (prefix + "1")), "first");
                EXPECT_EQ(test::ReadBytes(m_dir.Path() / (prefix + "2")), "second");
                EXPECT_EQ(test::ReadBytes(m_dir.Path() / (prefix + "3")), "third");
            }
            fs::remove(m_archive);
        }
    }
}

/// Takes every record, each landing after as many bytes of its folder path as
/// the table gives for that folder path.
class LandingTable : public RecordChoice {
public:
    explicit LandingTable(std::map<std::string, std::size_t> landings) : m_landings(std::move(landings)) {}
    std::optional<std::size_t> Landing(std::string_view, const std::string* folderPath) override
    {
        return folderPath && m_landings.contains(*folderPath) ? std::optional(m_landings.at(*folderPath))
                                                              : std::nullopt;
    }

private:
    std::map<std::string, std::size_t> m_landings;
};

// Two chosen folders with the same name land in one place: their files are two
// stored names for one file, told apart although their landed parts are alike.
TEST_F(UnpackFolderTest, EachRecordLandsAsTheChoiceSaysAndTwoFoldersMeetingAreToldApart)
{
    Load({{"a\\town\\x.txt", "a"}, {"b\\town\\x.txt", "b"}, {"b\\town\\y.txt", "y"}, {"a\\town\\x.txt", "a2"},
          {"c\\z.txt", "z"}});
    LandingTable choice({{"a\\town\\", 2}, {"b\\town\\", 2}, {"c\\", 0}});
    Transcript transcript;
    transcript.root = m_dir.Path().string() + "/";
    const UnpackCounts counts =
        UnpackRecords({m_archive, m_catalog.m_archiveIdentity}, m_catalog, choice, m_out, CodePage::Auto(), transcript);
    EXPECT_EQ(transcript.lines,
              (std::vector<std::string>{
                  "begin 5", "write out/town/x.txt", "done",
                  "skip \"b\\town\\x.txt\": \"a\\town\\x.txt\" was written to \"" + m_out + "/town/x.txt\" already",
                  "done", "write out/town/y.txt", "done", "write out/town/x.txt", "done", "write out/c/z.txt", "done",
                  "end 4 written, 0 failed"}));
    EXPECT_EQ(counts.skipped, 1u);
    EXPECT_EQ(test::ReadBytes(m_out + "/town/x.txt"), "a2");
}

TEST_F(UnpackFolderTest, ARecordWithoutAFileNameThatHoldsBytesIsLeftOutAndNamedWithItsBytes)
{
    // The old unpack made its folder and dropped its bytes without a word.
    Load({{"a.txt", "a"}, {"d\\b.txt", "b"}, {"d\\full\\", "four"}, {"d\\one\\", "1"}, {"d\\empty\\", ""}});
    Transcript transcript;
    const UnpackCounts counts = Unpack(std::nullopt, transcript);
    EXPECT_EQ(transcript.lines, (std::vector<std::string>{
                                    "begin 5", "write out/a.txt", "done", "write out/d/b.txt", "done",
                                    "skip entry 2, \"d\\full\\\", holds 4 bytes but has no file name", "done",
                                    "skip entry 3, \"d\\one\\\", holds 1 byte but has no file name", "done",
                                    "folder out/d/empty/", "done", "end 2 written, 0 failed"}));
    EXPECT_EQ(counts.skipped, 2u);
    EXPECT_EQ(counts.folders, 1u);
    EXPECT_EQ(ListTree(m_out), (std::vector<std::string>{"a.txt", "d/", "d/b.txt", "d/empty/"}));
}

// Asking: each answer does what it says to the user's file and to nothing
// else, and nothing is written before the answer.
TEST_F(UnpackFolderTest, AskingEachAnswerDoesWhatItSaysAndNothingIsWrittenBeforeIt)
{
    Load({{"d\\a.txt", "new a"}, {"d\\b.txt", "new b"}, {"d\\c.txt", "new c"}, {"d\\free.txt", "free"},
          {"d\\e.txt", "new e"}, {"d\\f.txt", "new f"}});
    struct stat archive {};
    ASSERT_EQ(::stat(m_archive.c_str(), &archive), 0);
    fs::create_directories(m_out + "/d");
    for (const char* name : {"a.txt", "b.txt", "c.txt", "e.txt", "f.txt"})
        test::WriteBytes(m_out + "/d/" + name, std::string("the user's ") + name);
    Transcript transcript;
    transcript.tellsProgress = true;
    transcript.answers = {ReplaceAnswer::Replace, ReplaceAnswer::Skip, ReplaceAnswer::KeepBoth, ReplaceAnswer::Cancel};
    std::vector<std::string> onDiskWhenAsked;
    transcript.onAsk = [&](const ReplaceQuestion& q) { onDiskWhenAsked.push_back(test::ReadBytes(q.destination)); };
    const UnpackCounts counts = Unpack("d\\", transcript, Overwrite::Ask);

    EXPECT_EQ(Asked(transcript), (std::vector<std::string>{"ask d\\a.txt at out/d/a.txt", "ask d\\b.txt at out/d/b.txt",
                                                           "kept out/d/b.txt", "ask d\\c.txt at out/d/c.txt",
                                                           "ask d\\e.txt at out/d/e.txt"}));
    // Asked before anything of the entry was written.
    EXPECT_EQ(onDiskWhenAsked, (std::vector<std::string>{"the user's a.txt", "the user's b.txt", "the user's c.txt",
                                                         "the user's e.txt"}));
    ASSERT_EQ(transcript.questions.size(), 4u);
    const ReplaceQuestion& first = transcript.questions[0];
    EXPECT_EQ(first.entry, "d\\a.txt");
    EXPECT_EQ(first.standing.kind, StandingFile::Kind::File);
    EXPECT_EQ(first.standing.identity.size, std::string("the user's a.txt").size());
    EXPECT_EQ(first.storedSize, 5);
    // The archive keeps no dates: its own modification time stands for the stored file's.
    EXPECT_EQ(first.storedModifiedSeconds, archive.st_mtim.tv_sec);

    EXPECT_EQ(test::ReadBytes(m_out + "/d/a.txt"), "new a");
    EXPECT_EQ(test::ReadBytes(m_out + "/d/b.txt"), "the user's b.txt");
    EXPECT_EQ(test::ReadBytes(m_out + "/d/c.txt"), "the user's c.txt");
    EXPECT_EQ(test::ReadBytes(m_out + "/d/c (2).txt"), "new c");
    EXPECT_EQ(test::ReadBytes(m_out + "/d/free.txt"), "free");
    // Cancel: neither e.txt nor anything after it.
    EXPECT_EQ(test::ReadBytes(m_out + "/d/e.txt"), "the user's e.txt");
    EXPECT_EQ(test::ReadBytes(m_out + "/d/f.txt"), "the user's f.txt");
    EXPECT_EQ(ListTree(m_out), (std::vector<std::string>{"d/", "d/a.txt", "d/b.txt", "d/c (2).txt", "d/c.txt",
                                                         "d/e.txt", "d/f.txt", "d/free.txt"}));
    EXPECT_EQ(counts.written, 3u);
    EXPECT_EQ(counts.existing, 1u);
    EXPECT_EQ(transcript.lines.back(), "end 3 written, 0 failed");
    EXPECT_EQ(transcript.lines[1], "bytes 29");
}

TEST_F(UnpackFolderTest, AskingAfterTheArchiveHasGoneTellsThatAndTakesNoFileForIt)
{
    // A file system gives the inode of a removed archive to the next file made,
    // here the user's at the first name: the unpack must find the archive gone,
    // not take the user's file for it.
    Load({{"d\\a.txt", "new a"}, {"d\\b.txt", "new b"}});
    fs::create_directories(m_out + "/d");
    test::WriteBytes(m_out + "/d/a.txt", "the user's");
    struct stat user {};
    ASSERT_EQ(::stat((m_out + "/d/a.txt").c_str(), &user), 0);
    FileIdentity reused = m_catalog.m_archiveIdentity;
    reused.device = user.st_dev;
    reused.inode = user.st_ino;
    fs::remove(m_archive);
    Transcript transcript;
    FolderRecords all(std::nullopt, CodePage::Auto());
    try {
        UnpackRecords({m_archive, reused}, m_catalog, all, m_out, CodePage::Auto(), transcript, Overwrite::Ask);
        ADD_FAILURE() << "the unpack went on without its archive";
    } catch (const FileError& error) {
        EXPECT_EQ(error.GetCause(), FileError::Cause::FileNotFound) << error.what();
        EXPECT_EQ(error.Path(), m_archive);
    }
    EXPECT_EQ(Asked(transcript), std::vector<std::string>{});
    for (const std::string& line : transcript.lines)
        EXPECT_FALSE(line.starts_with("skip ")) << line;
    EXPECT_EQ(ListTree(m_out), (std::vector<std::string>{"d/", "d/a.txt"}));
    EXPECT_EQ(test::ReadBytes(m_out + "/d/a.txt"), "the user's");
}

TEST_F(UnpackFolderTest, AskingNeverAsksAboutADirectoryTheArchiveOrAFileOfItsOwn)
{
    Load({{"d\\a.txt", "first"}, {"d\\a.txt", "second"}, {"d\\dir", "refused"}, {"d\\z.txt", "z"}});
    fs::create_directories(m_out + "/d/dir");
    Transcript transcript;
    transcript.afterFailure = AfterFailure::GoOn;
    const UnpackCounts counts = Unpack("d\\", transcript, Overwrite::Ask);
    // The same stored name twice: the later replaces the file this unpack wrote, unasked.
    EXPECT_EQ(Asked(transcript), (std::vector<std::string>{"failed d\\dir: out/d/dir: Is a directory"}));
    EXPECT_EQ(test::ReadBytes(m_out + "/d/a.txt"), "second");
    EXPECT_EQ(test::ReadBytes(m_out + "/d/z.txt"), "z");
    EXPECT_EQ(counts.failed, 1u);

    // The archive itself at the name is left out, as always, with nothing asked.
    const std::string moved = m_out + "/d/z.txt";
    fs::remove(moved);
    fs::rename(m_archive, moved);
    Transcript again;
    again.root = m_dir.Path().string() + "/";
    again.afterFailure = AfterFailure::GoOn;
    FolderRecords all(std::nullopt, CodePage::Auto());
    UnpackRecords({moved, m_catalog.m_archiveIdentity}, m_catalog, all, m_out, CodePage::Auto(), again, Overwrite::Ask);
    // a.txt, written by the earlier unpack, is the user's now: asked about and
    // kept, so its second stored copy finds it still the user's.
    EXPECT_EQ(Asked(again), (std::vector<std::string>{"ask d\\a.txt at out/d/a.txt", "kept out/d/a.txt",
                                                      "ask d\\a.txt at out/d/a.txt", "kept out/d/a.txt",
                                                      "failed d\\dir: out/d/dir: Is a directory"}));
    const auto skipped = std::count_if(again.lines.begin(), again.lines.end(), [](const std::string& line) {
        return line.starts_with("skip ") && line.find("is the archive being read") != std::string::npos;
    });
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(test::ReadBytes(moved), test::BuildArchive({{"d\\a.txt", "first"}, {"d\\a.txt", "second"},
                                                         {"d\\dir", "refused"}, {"d\\z.txt", "z"}}));
}

// Between the question and the write, what stands at the name may change: only
// the file the user was asked about is ever replaced.
TEST_F(UnpackFolderTest, AskingReplacesOnlyTheFileAskedAboutWhateverTurnsUpMeanwhile)
{
    Load({{"d\\a.txt", "new a"}, {"d\\b.txt", "new b"}});
    struct Case {
        const char* label;
        std::function<void(const std::string& at)> meanwhile; // after the answer Replace
        bool onWriting;                                       // when the file is about to be written, else at the answer
        std::size_t questions;                                // asked about a.txt
        std::string a;                                        // a.txt afterwards
    };
    const Case cases[] = {
        {"another file renamed into its place", [](const std::string& at) {
             test::WriteBytes(at + ".other", "another file");
             fs::rename(at + ".other", at);
         }, false, 2, "another file"},
        {"the same file written to", [](const std::string& at) {
             test::WriteBytes(at, "the user's, edited and longer");
         }, false, 2, "the user's, edited and longer"},
        {"a link put in its place", [](const std::string& at) {
             fs::remove(at);
             fs::create_symlink("elsewhere", at);
         }, true, 2, "link"},
        {"removed: the name is free", [](const std::string& at) { fs::remove(at); }, false, 1, "new a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(m_out);
        fs::create_directories(m_out + "/d");
        test::WriteBytes(m_out + "/d/a.txt", "the user's");
        Transcript transcript;
        // Replace, then Skip for whatever stands there next.
        transcript.answers = {ReplaceAnswer::Replace, ReplaceAnswer::Skip};
        bool done = false;
        const auto change = [&](const std::string& at) {
            if (!done && at.ends_with("/d/a.txt")) {
                done = true;
                c.meanwhile(at);
            }
        };
        if (c.onWriting)
            transcript.onWriting = change;
        else
            transcript.onAsk = [&](const ReplaceQuestion& q) { change(q.destination); };
        Unpack("d\\", transcript, Overwrite::Ask);
        EXPECT_EQ(transcript.questions.size(), c.questions);
        if (c.a == "link")
            EXPECT_EQ(fs::read_symlink(m_out + "/d/a.txt"), "elsewhere");
        else
            EXPECT_EQ(test::ReadBytes(m_out + "/d/a.txt"), c.a);
        if (c.questions == 2) {
            // Asked anew about what stands there now, which it names.
            EXPECT_NE(transcript.questions[1].standing.identity, transcript.questions[0].standing.identity);
        }
        EXPECT_EQ(test::ReadBytes(m_out + "/d/b.txt"), "new b");
        // No file of ours is left under another name.
        EXPECT_EQ(ListTree(m_out), (std::vector<std::string>{"d/", "d/a.txt", "d/b.txt"}));
    }
}

TEST_F(UnpackFolderTest, AskingAFileThatTurnsUpAtAFreeNameWhileBeingWrittenIsAskedAbout)
{
    Load({{"d\\a.txt", "new a"}});
    fs::create_directories(m_out + "/d");
    Transcript transcript;
    transcript.answers = {ReplaceAnswer::KeepBoth};
    bool planted = false;
    transcript.onWriting = [&](const std::string& at) {
        if (!planted) {
            planted = true;
            test::WriteBytes(at, "appeared");
        }
    };
    Unpack("d\\", transcript, Overwrite::Ask);
    EXPECT_EQ(Asked(transcript), (std::vector<std::string>{"ask d\\a.txt at out/d/a.txt"}));
    EXPECT_EQ(test::ReadBytes(m_out + "/d/a.txt"), "appeared");
    EXPECT_EQ(test::ReadBytes(m_out + "/d/a (2).txt"), "new a");
}

// An answer given without a question (Replace All) meets a new file at the
// name every time: the unpack gives up on that file, and goes on.
TEST_F(UnpackFolderTest, AskingGivesUpOnANameWhereSomethingElseKeepsTurningUp)
{
    Load({{"d\\a.txt", "new a"}, {"d\\b.txt", "new b"}});
    fs::create_directories(m_out + "/d");
    test::WriteBytes(m_out + "/d/a.txt", "the user's");
    Transcript transcript;
    transcript.afterFailure = AfterFailure::GoOn;
    transcript.answers.assign(1000, ReplaceAnswer::Replace);
    int planted = 0;
    transcript.onAsk = [&](const ReplaceQuestion& q) {
        test::WriteBytes(q.destination + ".other", "another " + std::to_string(++planted));
        fs::rename(q.destination + ".other", q.destination);
    };
    const UnpackCounts counts = Unpack("d\\", transcript, Overwrite::Ask);
    EXPECT_EQ(transcript.questions.size(), 100u);
    EXPECT_EQ(counts.failed, 1u);
    EXPECT_EQ(test::ReadBytes(m_out + "/d/a.txt"), "another 100");
    EXPECT_EQ(test::ReadBytes(m_out + "/d/b.txt"), "new b");
    EXPECT_EQ(ListTree(m_out), (std::vector<std::string>{"d/", "d/a.txt", "d/b.txt"}));
}

TEST_F(UnpackFolderTest, AFileThatCannotBeWrittenCanStopTheUnpackWithoutAnError)
{
    Load({{"d\\1", "1"}, {"d\\2", "2"}, {"d\\3", "3"}});
    fs::create_directories(m_out + "/d/2");
    for (const Overwrite overwrite : {Overwrite::Replace, Overwrite::Ask}) {
        SCOPED_TRACE(static_cast<int>(overwrite));
        fs::remove(m_out + "/d/1");
        Transcript transcript;
        transcript.afterFailure = AfterFailure::Stop;
        const UnpackCounts counts = Unpack("d\\", transcript, overwrite);
        EXPECT_EQ(counts.written, 1u);
        EXPECT_EQ(counts.failed, 1u);
        EXPECT_EQ(transcript.lines.back(), "end 1 written, 1 failed");
        EXPECT_EQ(ListTree(m_out), (std::vector<std::string>{"d/", "d/1", "d/2/"}));
    }
}

// The file command asks as the folder command does, and its Cancel ends it too.
TEST_F(UnpackFolderTest, TheFileCommandAsksAndItsCancelWritesNothingMore)
{
    Load({{"d\\1", "one"}, {"d\\2", "two"}, {"d\\3", "three"}});
    std::vector<NamedFile> files;
    for (const FileRecord& record : m_catalog.m_fileList)
        files.push_back({std::string(m_catalog.NameOf(record)), {m_catalog.m_nDataStart, record.nPosition, record.nSize}});
    fs::create_directories(m_out);
    test::WriteBytes(m_out + "/2", "the user's");
    Transcript transcript;
    transcript.answers = {ReplaceAnswer::Cancel};
    transcript.tellsProgress = true;
    transcript.root = m_dir.Path().string() + "/";
    const UnpackCounts counts =
        UnpackFiles({m_archive, m_catalog.m_archiveIdentity}, files, m_out, CodePage::Auto(), transcript, Overwrite::Ask);
    EXPECT_EQ(transcript.lines, (std::vector<std::string>{"begin 3", "bytes 11", "writing 1 3", "write out/1", "done",
                                                          "ask 2 at out/2", "done", "end 1 written, 0 failed"}));
    EXPECT_EQ(counts.written, 1u);
    EXPECT_EQ(ListTree(m_out), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(test::ReadBytes(m_out + "/2"), "the user's");
}

} // namespace
} // namespace vantrel

// The one folder unpack, as the observer hears it: which records it takes, in
// which order, what became of each, and that a "stop" between two entries
// writes nothing more.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <utility>
#include <map>
#include <string>
#include <vector>

#include "ArchiveBuilder.h"
#include "TestFiles.h"
#include "base/File.h"
#include "base/LoadStream.h"
#include "catalog/DirectoryReader.h"
#include "unpack/UnpackFiles.h"
#include "unpack/UnpackFolder.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::ListTree;
using test::TestDir;

/// Every call as one line: "begin 3", "write out/a", "folder out/d/", "skip ...",
/// "failed ...", "done", "end 2 written".
class Transcript : public UnpackObserver {
public:
    std::size_t stopBefore = static_cast<std::size_t>(-1); ///< Continue says no at this entry (0-based)
    bool goOn = false;                                     ///< GoOnAfter's answer
    std::vector<std::string> lines;

    void Begin(std::size_t entries) override { lines.push_back("begin " + std::to_string(entries)); }
    bool Continue() override { return m_entries++ != stopBefore; }
    void Written(const std::string& destination) override { lines.push_back("write " + Below(destination)); }
    void FolderMade(const std::string& directory) override { lines.push_back("folder " + Below(directory)); }
    void Skipped(const SkippedEntry& skipped) override { lines.push_back("skip " + DescribeSkip(skipped)); }
    void EntryDone() override { lines.push_back("done"); }
    bool GoOnAfter(const FileError& error, const std::string& entry) override
    {
        // The reason as the message ends with it: 'Could not create "...": Is a directory.'
        const std::string message = error.what();
        const std::size_t reason = message.rfind("\": ");
        lines.push_back("failed " + entry + ": " + Below(error.Path()) + ": " +
                        (reason == std::string::npos ? message : message.substr(reason + 3, message.size() - reason - 4)));
        return goOn;
    }
    void End(const UnpackCounts& counts) override
    {
        lines.push_back("end " + std::to_string(counts.written) + " written, " + std::to_string(counts.failed) +
                        " failed");
    }

    std::string root;

private:
    std::string Below(const std::string& path) const { return path.substr(root.size()); }
    std::size_t m_entries = 0;
};

class UnpackFolderTest : public testing::Test {
protected:
    void Load(const std::vector<test::StoredFile>& files)
    {
        test::WriteBytes(m_archive, test::BuildArchive(files));
        File file = File::OpenForReading(m_archive);
        LoadStream in(file);
        ReadDirectory(in, m_catalog, CodePage::Auto());
    }
    UnpackCounts Unpack(const std::optional<std::string>& folder, Transcript& transcript)
    {
        transcript.root = m_dir.Path().string() + "/";
        return UnpackFolder(m_archive, m_catalog, folder, m_out, CodePage::Auto(), transcript);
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

} // namespace
} // namespace vantrel

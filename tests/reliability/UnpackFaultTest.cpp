// SPDX-License-Identifier: GPL-3.0-or-later
// The file system failing under an extraction: the archive changing after it
// was listed, a write that fails halfway, a destination directory that is not
// (or no longer) one, names the file system refuses. A change of the archive
// ends the extraction with one clear message and nothing more written; a file
// that cannot be written gets its message, holds only bytes of its range, and
// the rest is written, with a sum of what could not be at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "AheadThreads.h"
#include "ArchiveBuilder.h"
#include "ToolRun.h"
#include "ExpectedTree.h"
#include "SmallFileSystem.h"
#include "TestFiles.h"
#include "base/Error.h"
#include "base/File.h"
#include "base/LoadStream.h"
#include "catalog/DirectoryReader.h"
#include "cli/ArchiveInput.h"
#include "cli/Console.h"
#include "cli/Extraction.h"
#include "encodings/CodePage.h"
#include "unpack/UnpackFolder.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

std::string Bytes(std::size_t n, char seed)
{
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>(static_cast<std::size_t>(seed) + i * 7);
    return bytes;
}

const std::string kA = Bytes(100, 'a');
const std::string kB = Bytes(100, 'b');

std::string ThreeFiles() { return BuildArchive({{"a.txt", kA}, {"d\\b.txt", kB}, {"c.txt", "cccccccccc"}}); }

std::size_t CountLines(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(UnpackFault, ArchiveChangedAfterItWasListed)
{
    const std::size_t dataStart = ThreeFiles().size() - 210;
    struct Case {
        const char* label;
        void (*change)(const fs::path& archive, std::size_t dataStart);
        const char* inMessage;
    };
    // The archive is opened and checked before anything is written: whatever
    // happened to it, nothing is written and the user's file at the first
    // destination keeps its content.
    const char* const kChanged = "has changed since it was opened; open it again.";
    const Case cases[] = {
        {"deleted", [](const fs::path& a, std::size_t) { fs::remove(a); }, "No such file"},
        {"cut inside the second file", [](const fs::path& a, std::size_t d) { fs::resize_file(a, d + 150); },
         kChanged},
        {"rewritten with the same bytes later",
         [](const fs::path& a, std::size_t) {
             WriteBytes(a, ThreeFiles());
             fs::last_write_time(a, fs::last_write_time(a) + std::chrono::seconds(3));
         },
         kChanged},
        {"replaced by another file of the same size",
         [](const fs::path& a, std::size_t) {
             WriteBytes(a.string() + ".new", ThreeFiles());
             fs::rename(a.string() + ".new", a);
         },
         kChanged},
        // An archive is opened only as a regular file, so a directory in its
        // place is refused by the open itself.
        {"a directory in its place",
         [](const fs::path& a, std::size_t) {
             fs::remove(a);
             fs::create_directory(a);
         },
         "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TestDir dir;
        const std::string archive = dir / "x.snarv";
        WriteBytes(archive, ThreeFiles());
        Catalog catalog;
        {
            File file = File::OpenForReading(archive);
            LoadStream in(file);
            ReadDirectory(in, catalog, CodePage::Auto());
        }
        ASSERT_EQ(static_cast<std::size_t>(catalog.m_nDataStart), dataStart);
        c.change(archive, dataStart);
        fs::create_directory(dir.Path() / "out");
        WriteBytes(dir.Path() / "out" / "a.txt", "the user's");

        ExtractionRequest request;
        request.targetDir = dir / "out";
        request.quiet = true;
        Console console;
        try {
            ExtractArchive({archive, catalog.m_archiveIdentity, {}}, catalog, request, catalog.m_codePage, console);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.Path(), archive);
            const std::string message = e.what();
            EXPECT_NE(message.find(archive), std::string::npos) << message;
            EXPECT_NE(message.find(c.inMessage), std::string::npos) << message;
        }
        EXPECT_EQ(ReadTree(dir.Path() / "out"), (Tree{{"a.txt", "the user's"}}));
    }
}

/// Takes every record under its whole path and does something to the archive
/// when the extraction asks about the second record the second time: it asks
/// about every record once to count them, then again before each, so that is
/// after the first file was written and before the second.
class ChangeBeforeSecondFile : public RecordChoice {
public:
    explicit ChangeBeforeSecondFile(std::size_t records, std::function<void()> change)
        : m_at(records + 2), m_change(std::move(change))
    {
    }
    std::optional<std::size_t> Landing(std::string_view, const std::string*) override
    {
        if (++m_asked == m_at)
            m_change();
        return 0;
    }

private:
    std::size_t m_asked = 0;
    std::size_t m_at;
    std::function<void()> m_change;
};

// unsnarv reads every file from the descriptor it read the directory from:
// another archive put at the name meanwhile, or none, changes nothing; the
// opened file rewritten in place stops the extraction before the next file
// with the message of a change before the first one.
TEST(UnpackFault, FilesComeFromTheArchiveThatWasOpenedUnlessItIsRewrittenInPlace)
{
    // The change comes as the choice is asked about the second record, which
    // is after the first file only while the records are taken one by one.
    const AheadThreads oneByOne(0);
    const std::string other =
        BuildArchive({{"a.txt", Bytes(100, 'x')}, {"d\\b.txt", Bytes(100, 'y')}, {"c.txt", "CCCCCCCCCC"}});
    struct Case {
        const char* label;
        void (*change)(const std::string& archive, const std::string& other);
        bool stops;
    };
    const Case cases[] = {
        {"another archive renamed onto its name",
         [](const std::string& a, const std::string& bytes) {
             WriteBytes(a + ".new", bytes);
             fs::rename(a + ".new", a);
         },
         false},
        {"its name removed", [](const std::string& a, const std::string&) { fs::remove(a); }, false},
        {"rewritten in place, shorter",
         [](const std::string& a, const std::string&) { fs::resize_file(a, fs::file_size(a) - 5); }, true},
        {"rewritten in place, the same size later",
         [](const std::string& a, const std::string& bytes) {
             const int fd = ::open(a.c_str(), O_WRONLY);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
             ::close(fd);
             fs::last_write_time(a, fs::last_write_time(a) + std::chrono::seconds(3));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TestDir dir;
        const std::string archivePath = dir / "x.snarv";
        WriteBytes(archivePath, ThreeFiles());
        ArchiveInput archive = ArchiveInput::Open(archivePath);
        Catalog catalog;
        {
            LoadStream in(archive.GetFile());
            ReadDirectory(in, catalog, CodePage::Auto());
        }
        ChangeBeforeSecondFile choice(catalog.m_fileList.size(), [&] { c.change(archivePath, other); });
        ExtractionRequest request;
        request.targetDir = dir / "out";
        request.quiet = true;
        request.choice = &choice;
        Console console;
        if (c.stops) {
            try {
                ExtractArchive(archive.Loaded(catalog.m_archiveIdentity), catalog, request, catalog.m_codePage,
                               console);
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                EXPECT_EQ(e.Path(), archivePath);
                EXPECT_NE(std::string(e.what()).find("has changed since it was opened; open it again."),
                          std::string::npos)
                    << e.what();
            }
            EXPECT_EQ(ReadTree(dir.Path() / "out"), (Tree{{"a.txt", kA}, {"d/", ""}}));
        } else {
            const UnpackCounts counts = ExtractArchive(archive.Loaded(catalog.m_archiveIdentity), catalog, request,
                                                       catalog.m_codePage, console);
            EXPECT_EQ(counts.written, 3u);
            EXPECT_EQ(ReadTree(dir.Path() / "out"),
                      (Tree{{"a.txt", kA}, {"d/", ""}, {"d/b.txt", kB}, {"c.txt", "cccccccccc"}}));
        }
    }
}

TEST(UnpackFault, WriteFailsHalfwayThroughAFile)
{
    const std::string big = Bytes(5000, 'x');
    const TestDir dir;
    WriteBytes(dir / "x.snarv", BuildArchive({{"a.bin", kA}, {"d\\b.bin", big}, {"c.bin", "c"}}));
    const ToolResult result = RunUnsnarvWithFileSizeLimit({"-q", "-d", "out", "x.snarv"}, dir.Path(), 1000);
    EXPECT_EQ(result.status, 2);
    // The file that failed is named as the lines name files, nothing of it is
    // left, and the rest is written.
    EXPECT_EQ(result.err, "unsnarv: Could not write to \"out/d/b.bin\": File too large.\n"
                          "unsnarv: 1 of 3 files could not be written\n");
    EXPECT_EQ(ReadTree(dir.Path() / "out"),
              (Tree{{"a.bin", kA}, {"d/", ""}, {"c.bin", "c"}}));
}

TEST(UnpackFault, DestinationDirectoryIsAFile)
{
    // The folder's directory cannot be made: a plain file has its name.
    const TestDir dir;
    WriteBytes(dir / "x.snarv",
               BuildArchive({{"art\\town\\y.txt", "y"}, {"art\\town\\inn\\x.txt", "x"}, {"art\\hall\\z.txt", "z"}}));
    fs::create_directory(dir.Path() / "out");
    WriteBytes(dir.Path() / "out" / "town", "a file of the user's");
    const ToolResult result = RunUnsnarv({"-q", "-d", "out", "x.snarv", "art\\town"}, dir.Path());
    EXPECT_EQ(result.status, 2);
    // One message, for the folder, with the cause; its files are counted.
    EXPECT_EQ(result.err, "unsnarv: Could not create folder \"out/town\": Not a directory.\n"
                          "unsnarv: 2 of 2 files could not be written\n");
    EXPECT_EQ(ReadTree(dir.Path() / "out"), (Tree{{"town", "a file of the user's"}}));
}

TEST(UnpackFault, DestinationRemovedWhileAFolderIsUnpacked)
{
    // Another program keeps deleting the target while a folder of many files
    // is written into it. Whatever the interleaving: the run ends normally or
    // with messages about files or folders below the target, and nothing lands beside it.
    std::vector<StoredFile> files;
    for (int i = 0; i < 3000; ++i)
        files.push_back({"top\\sub" + std::to_string(i % 10) + "\\f" + std::to_string(i), "content"});
    const TestDir dir;
    WriteBytes(dir / "x.snarv", BuildArchive(files));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::atomic<bool> done{false};
        std::thread remover([&] {
            std::error_code ignored;
            while (!done)
                fs::remove_all(dir.Path() / "out", ignored);
        });
        const ToolResult result = RunUnsnarv({"-q", "-d", "out", "x.snarv", "top"}, dir.Path());
        done = true;
        remover.join();
        EXPECT_TRUE(result.status == 0 || result.status == 2) << result.status;
        if (result.status == 2) {
            // A message for each file that could not be created, and one for a
            // folder that could not be made (the files below it are only
            // counted), the sum last.
            std::vector<std::string> lines;
            for (std::size_t start = 0; start < result.err.size();) {
                const std::size_t end = result.err.find('\n', start);
                lines.push_back(result.err.substr(start, end - start));
                start = end + 1;
            }
            ASSERT_GE(lines.size(), 2u) << result.err;
            for (std::size_t k = 0; k + 1 < lines.size(); ++k)
                EXPECT_TRUE(lines[k].starts_with("unsnarv: Could not create \"out/top/") ||
                            lines[k].starts_with("unsnarv: Could not create folder \"out"))
                    << lines[k];
            std::size_t named = 0;
            std::size_t folders = 0;
            for (std::size_t k = 0; k + 1 < lines.size(); ++k)
                ++(lines[k].starts_with("unsnarv: Could not create folder ") ? folders : named);
            const std::string suffix = " of 3000 files could not be written";
            ASSERT_TRUE(lines.back().starts_with("unsnarv: ") && lines.back().ends_with(suffix)) << lines.back();
            const std::size_t failed =
                std::stoul(lines.back().substr(9, lines.back().size() - 9 - suffix.size()));
            EXPECT_GE(failed, named + folders) << result.err;
            if (folders == 0) {
                EXPECT_EQ(failed, named) << result.err;
            }
        }
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            EXPECT_TRUE(entry.path().filename() == "x.snarv" || entry.path().filename() == "out") << entry.path();
        fs::remove_all(dir.Path() / "out");
    }
}

TEST(UnpackFault, NamesTheFileSystemRefuses)
{
    // A path of over 4096 bytes is no such name: the walk from the target's
    // descriptor writes it (AStoredPathLongerThanPathMaxIsWritten).
    struct Case {
        const char* label;
        std::string stored;
    };
    const Case cases[] = {
        {"a name of 256 bytes", std::string(256, 'n')},
        {"a folder of 300 bytes", "ok\\" + std::string(300, 'f') + "\\x.txt"},
        // 128 bytes of Latin-1 above 0x7F become 256 bytes of UTF-8 on disk.
        {"a name that grows past the limit once converted", std::string(128, '\xE9')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TestDir dir;
        WriteBytes(dir / "x.snarv", BuildArchive({{"first.txt", "1"}, {c.stored, "refused"}, {"last.txt", "2"}}));
        const ToolResult listing = RunUnsnarv({"-l", "-O", "ISO-8859-1", "x.snarv"}, dir.Path());
        EXPECT_EQ(listing.status, 0) << listing.err;
        const ToolResult result = RunUnsnarv({"-q", "-O", "ISO-8859-1", "-d", "out", "x.snarv"}, dir.Path());
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(CountLines(result.err), 2u) << result.err;
        EXPECT_NE(result.err.find("File name too long.\nunsnarv: 1 of 3 files could not be written\n"), std::string::npos)
            << result.err.substr(0, 300);
        // The file after the refused one is written all the same.
        const Tree out = ReadTree(dir.Path() / "out");
        EXPECT_EQ(out.at("first.txt"), "1");
        EXPECT_EQ(out.at("last.txt"), "2");
        for (const auto& [path, bytes] : out)
            EXPECT_NE(bytes, "refused") << path;
    }
}

/// The bytes of the file at `below` ('/'-separated) under `dir`, reached one
/// piece at a time: a path longer than PATH_MAX cannot be opened whole.
std::string ReadPieceByPiece(const fs::path& dir, const std::string& below)
{
    int at = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::size_t start = 0;
    for (std::size_t slash; at >= 0 && (slash = below.find('/', start)) != std::string::npos; start = slash + 1) {
        const int next = ::openat(at, below.substr(start, slash - start).c_str(),
                                  O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(at);
        at = next;
    }
    if (at < 0)
        return "(no such folder)";
    const int fd = ::openat(at, below.substr(start).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    ::close(at);
    if (fd < 0)
        return "(no such file)";
    std::string bytes;
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return bytes;
}

TEST(UnpackFault, AFullOrReadOnlyFileSystemStopsTheRunAtOnceWithItsCauseNamedOnce)
{
    // 60 files of 4 KiB in two folders; 32 KiB take no more than a few of them.
    // The old run named the cause once for every file that was left.
    std::vector<StoredFile> files;
    for (int i = 0; i < 60; ++i)
        files.push_back({std::string(i < 30 ? "d" : "e") + "\\f" + std::to_string(i) + ".bin", Bytes(4096, 'f')});
    struct Case {
        const char* label;
        SmallFileSystem fs;
        const char* target; ///< below the test's directory; the file system is mounted at mnt
        const char* cause;
    };
    const Case cases[] = {
        {"a full disk", {32 * 1024, false}, "mnt/out", "No space left on device"},
        {"a read-only file system, the target to be made there", {64 * 1024, true}, "mnt/out",
         "Read-only file system"},
        {"a read-only file system, the target its top", {64 * 1024, true}, "mnt", "Read-only file system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TestDir dir;
        WriteBytes(dir / "x.snarv", BuildArchive(files));
        fs::create_directory(dir.Path() / "mnt");
        const SmallFileSystemRun run = RunOnSmallFileSystem(dir.Path() / "mnt", c.fs, [&] {
            const ToolResult result = RunUnsnarv({"-q", "-d", c.target, "x.snarv"}, dir.Path());
            WriteBytes(dir / "said.txt", result.err);
            return result.status;
        });
        if (!run.skipReason.empty())
            GTEST_SKIP() << run.skipReason;
        EXPECT_EQ(run.status, 2);
        const std::string said = ReadBytes(dir / "said.txt");
        EXPECT_EQ(CountLines(said), 1u) << said.substr(0, 600);
        EXPECT_TRUE(said.starts_with("unsnarv: Could not ")) << said.substr(0, 600);
        EXPECT_NE(said.find(std::string(c.cause) + ".\n"), std::string::npos) << said.substr(0, 600);
    }
}

// The window's unpack asks after a file that cannot be written, and goes on
// when told to; a full disk is never asked about, since no later file could
// be written either: it ends the unpack with its error at once.
TEST(UnpackFault, AFullDiskEndsAnUnpackThatAsksWithoutAQuestion)
{
    class GoesOn : public UnpackObserver {
    public:
        int failures = 0;
        int questions = 0;
        AfterFailure CouldNotWrite(const FileError&, const std::string&) override
        {
            ++failures;
            return AfterFailure::GoOn;
        }
        ReplaceAnswer AskReplace(const ReplaceQuestion&) override
        {
            ++questions;
            return ReplaceAnswer::Replace;
        }
    };
    std::vector<StoredFile> files;
    for (int i = 0; i < 30; ++i)
        files.push_back({"d\\f" + std::to_string(i) + ".bin", Bytes(4096, 'f')});
    const TestDir dir;
    WriteBytes(dir / "x.snarv", BuildArchive(files));
    Catalog catalog;
    {
        File file = File::OpenForReading(dir / "x.snarv");
        LoadStream in(file);
        ReadDirectory(in, catalog, CodePage::Auto());
    }
    fs::create_directory(dir.Path() / "mnt");
    const SmallFileSystemRun run = RunOnSmallFileSystem(dir.Path() / "mnt", {32 * 1024, false}, [&] {
        GoesOn observer;
        std::string said = "no error";
        try {
            UnpackFolder(dir / "x.snarv", catalog, std::nullopt, dir / "mnt/out", CodePage::Auto(), observer,
                         Overwrite::Ask);
        } catch (const FileError& error) {
            said = error.what();
        }
        WriteBytes(dir / "said.txt", said + "\n" + std::to_string(observer.failures) + " " +
                                         std::to_string(observer.questions));
        return 0;
    });
    if (!run.skipReason.empty())
        GTEST_SKIP() << run.skipReason;
    EXPECT_EQ(run.status, 0);
    const std::string said = ReadBytes(dir / "said.txt");
    EXPECT_NE(said.find("No space left on device.\n0 0"), std::string::npos) << said;
}

TEST(UnpackFault, AStoredPathLongerThanPathMaxIsWritten)
{
    // The walk from the target's descriptor never looks up the whole path; the
    // old walk by path failed it with "File name too long".
    std::string stored;
    std::string below;
    while (stored.size() < 5000) {
        stored += std::string(200, 'p') + "\\";
        below += std::string(200, 'p') + "/";
    }
    stored += "x.txt";
    below += "x.txt";
    ASSERT_GE(stored.size(), 5000u);
    const TestDir dir;
    WriteBytes(dir / "x.snarv", BuildArchive({{"first.txt", "1"}, {stored, "deep"}, {"last.txt", "2"}}));
    const ToolResult result = RunUnsnarv({"-q", "-d", "out", "x.snarv"}, dir.Path());
    EXPECT_EQ(result.status, 0) << result.err.substr(0, 300);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadPieceByPiece(dir.Path() / "out", below), "deep");
    EXPECT_EQ(ReadPieceByPiece(dir.Path() / "out", "first.txt"), "1");
    EXPECT_EQ(ReadPieceByPiece(dir.Path() / "out", "last.txt"), "2");
}

} // namespace
} // namespace vantrel::test

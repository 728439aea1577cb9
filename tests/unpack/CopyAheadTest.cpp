// SPDX-License-Identifier: GPL-3.0-or-later
// Small files copied ahead by other threads: whatever happens during the
// unpack, the person is told the same, in the same order, and the disk holds
// the same bytes as when every entry is taken only in its turn; and nothing
// is left of a copy ahead that was not used.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "AheadThreads.h"
#include "ArchiveBuilder.h"
#include "ExpectedTree.h"
#include "ForkedChild.h"
#include "SmallFileSystem.h"
#include "TestFiles.h"
#include "UnpackTranscript.h"
#include "base/File.h"
#include "base/LoadStream.h"
#include "catalog/DirectoryReader.h"
#include "unpack/CopyStop.h"
#include "unpack/DestinationFile.h"
#include "unpack/UnpackFiles.h"
#include "unpack/UnpackFolder.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kWorkers = 3;

/// `perFolder` files in each of `folders` folders, of sizes from none to a
/// few kilobytes, with one above the kernel copy's threshold in each folder;
/// with `shuffled`, in an order that goes from folder to folder.
std::vector<StoredFile> ManyFiles(int folders, int perFolder, bool shuffled)
{
    std::vector<StoredFile> files;
    for (int d = 0; d < folders; ++d)
        for (int f = 0; f < perFolder; ++f) {
            const int n = d * perFolder + f;
            const std::size_t size = f == 3 ? 70000 : static_cast<std::size_t>(n * 997 % 9000);
            std::string bytes(size, '\0');
            for (std::size_t i = 0; i < size; ++i)
                bytes[i] = static_cast<char>('a' + (i * 7 + static_cast<std::size_t>(n)) % 26);
            files.push_back({"d" + std::to_string(d) + "\\f" + std::to_string(f), bytes});
        }
    if (shuffled)
        std::shuffle(files.begin(), files.end(), std::mt19937(7));
    return files;
}

void ReadArchiveInto(Catalog& catalog, const fs::path& archive)
{
    File file = File::OpenForReading(archive);
    LoadStream in(file);
    ReadDirectory(in, catalog, CodePage::Auto());
}

/// The unnamed files (O_TMPFILE) this process holds open below `dir`.
int UnnamedFilesOpenBelow(const fs::path& dir)
{
    int count = 0;
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = fs::read_symlink(fd.path(), error).string();
        if (!error && target.starts_with(dir.string() + "/") && target.find("/#") != std::string::npos &&
            target.ends_with(" (deleted)"))
            ++count;
    }
    return count;
}

/// What one unpack did, as a person and the disk have it.
struct Outcome {
    Tree tree;
    std::vector<std::string> lines;
    std::string error;
    int mostCopiesAhead = 0; ///< unnamed files seen open at once while files were written
    int leftOpen = 0;        ///< unnamed files still open after the unpack
};

struct Case {
    const char* label;
    std::vector<StoredFile> files;
    std::size_t cutBytes = 0;                              ///< taken off the archive's end
    std::function<void(const fs::path& out)> prepare = {}; ///< what stands in the target before
    Overwrite overwrite = Overwrite::Replace;
    std::vector<ReplaceAnswer> answers = {};
    bool goOn = false;
    /// What happens as the unpack is about to write `destination` (below `out`).
    std::function<void(const std::string& destination, const fs::path& out)> onWriting = {};
    bool fileCommand = false; ///< the window's unpack of chosen files, not of a folder
};

Outcome UnpackWith(const Case& c, unsigned workers)
{
    const AheadThreads threads(workers);
    const TestDir dir;
    const std::string bytes = BuildArchive(c.files);
    WriteBytes(dir / "a.snarv", bytes.substr(0, bytes.size() - c.cutBytes));
    Catalog catalog;
    ReadArchiveInto(catalog, dir / "a.snarv");
    const fs::path out = dir.Path() / "out";
    fs::create_directory(out);
    if (c.prepare)
        c.prepare(out);
    Outcome outcome;
    Transcript transcript;
    transcript.root = dir.Path().string() + "/";
    transcript.answers = c.answers;
    transcript.goOn = c.goOn;
    transcript.onWriting = [&](const std::string& destination) {
        outcome.mostCopiesAhead = std::max(outcome.mostCopiesAhead, UnnamedFilesOpenBelow(out));
        if (c.onWriting)
            c.onWriting(destination, out);
    };
    try {
        if (c.fileCommand) {
            std::vector<NamedFile> named;
            for (const FileRecord& record : catalog.m_fileList)
                named.push_back({std::string(catalog.NameOf(record)),
                                 {catalog.m_nDataStart, record.nPosition, record.nSize}});
            UnpackFiles({dir / "a.snarv", catalog.m_archiveIdentity}, named, out, CodePage::Auto(), transcript,
                        c.overwrite);
        } else {
            UnpackFolder(dir / "a.snarv", catalog, std::nullopt, out, CodePage::Auto(), transcript, c.overwrite);
        }
    } catch (const std::exception& e) {
        outcome.error = e.what();
        const std::size_t at = outcome.error.find(transcript.root);
        if (at != std::string::npos)
            outcome.error.erase(at, transcript.root.size());
    }
    ClearCopyStop();
    outcome.leftOpen = UnnamedFilesOpenBelow(out);
    outcome.tree = ReadTree(out);
    outcome.lines = transcript.lines;
    return outcome;
}

TEST(CopyAheadTest, WhatAPersonIsToldAndWhatTheDiskHoldsAreThoseOfAnUnpackOneByOne)
{
    const std::vector<StoredFile> grouped = ManyFiles(6, 40, false);
    const std::vector<StoredFile> shuffled = ManyFiles(6, 40, true);
    std::vector<StoredFile> largeOnes = ManyFiles(2, 20, false);
    largeOnes.insert(largeOnes.begin() + 5, {"d0\\exactly-1MiB", std::string(std::size_t{1} << 20, 'm')});
    largeOnes.insert(largeOnes.begin() + 9, {"d0\\past-1MiB", std::string((std::size_t{1} << 20) + 1, 'p')});
    const auto withFolder = [](const char* folder) {
        return [folder](const fs::path& out) { fs::create_directories(out / folder); };
    };
    const Case cases[] = {
        {"grouped by folder", grouped},
        {"in shuffled folder order", shuffled},
        {"the window's unpack of chosen files", ManyFiles(1, 120, false), 0, {}, Overwrite::Replace, {}, false, {},
         true},
        {"files of one MiB and more among them", largeOnes},
        {"an archive that ends in the middle of a file", grouped, 30000},
        {"a directory where a file goes, and going on",
         grouped, 0, withFolder("d2/f17"), Overwrite::Replace, {}, true},
        {"a directory where a file goes, and stopping there", grouped, 0, withFolder("d2/f17")},
        {"names taken, never replaced",
         shuffled, 0,
         [](const fs::path& out) {
             fs::create_directories(out / "d1");
             WriteBytes(out / "d1/f5", "mine");
             WriteBytes(out / "d1/f30", "mine too");
         },
         Overwrite::Never},
        {"names taken, kept beside",
         grouped, 0,
         [](const fs::path& out) {
             fs::create_directories(out / "d1");
             WriteBytes(out / "d1/f5", "mine");
         },
         Overwrite::KeepBoth},
        {"names taken, asked about",
         grouped, 0,
         [](const fs::path& out) {
             fs::create_directories(out / "d3");
             WriteBytes(out / "d3/f1", "mine");
             WriteBytes(out / "d3/f2", "mine");
             WriteBytes(out / "d3/f9", "mine");
         },
         Overwrite::Ask, {ReplaceAnswer::Replace, ReplaceAnswer::Skip, ReplaceAnswer::Cancel}},
        {"a stop asked for during the unpack",
         grouped, 0, {}, Overwrite::Replace, {}, false,
         [](const std::string& destination, const fs::path&) {
             if (destination.ends_with("d3/f12"))
                 RequestCopyStop(SIGINT);
         }},
        {"a folder removed after its first files",
         grouped, 0, {}, Overwrite::Replace, {}, false,
         [](const std::string& destination, const fs::path& out) {
             if (destination.ends_with("d4/f6"))
                 fs::remove_all(out / "d4");
         }},
        {"a folder replaced by a link after its first files",
         shuffled, 0, {}, Overwrite::Replace, {}, false,
         [](const std::string& destination, const fs::path& out) {
             if (destination.ends_with("d5/f20")) {
                 fs::rename(out / "d5", out / "moved");
                 fs::create_directory_symlink("moved", out / "d5");
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome oneByOne = UnpackWith(c, 0);
        const Outcome ahead = UnpackWith(c, kWorkers);
        EXPECT_EQ(ahead.lines, oneByOne.lines);
        EXPECT_EQ(ahead.error, oneByOne.error);
        EXPECT_EQ(ahead.tree, oneByOne.tree);
        EXPECT_EQ(oneByOne.mostCopiesAhead, 0);
        EXPECT_GT(ahead.mostCopiesAhead, 0) << "nothing was copied ahead";
        EXPECT_EQ(ahead.leftOpen, 0);
    }
}

// Where a file is written under a hidden name before it gets its own, it
// would be seen: nothing is written ahead, and the tree is the same.
TEST(CopyAheadTest, FilesWrittenUnderAHiddenNameAreWrittenOnlyInTheirTurn)
{
    const Case c{"under hidden names", ManyFiles(4, 30, true)};
    SetNamingRouteForTests(NamingRoute::HiddenName);
    const Outcome oneByOne = UnpackWith(c, 0);
    const Outcome hidden = UnpackWith(c, kWorkers);
    SetNamingRouteForTests(std::nullopt);
    EXPECT_EQ(hidden.lines, oneByOne.lines);
    EXPECT_EQ(hidden.tree, oneByOne.tree);
    EXPECT_EQ(hidden.mostCopiesAhead, 0);
}

// Copies ahead take room on the disk. A large file that fits, one by one,
// into what is left may find that room taken by the small files after it,
// copied ahead while it was being copied: they go, it is tried once more, and
// the same files are written as one by one before the disk is full.
TEST(CopyAheadTest, AFullDiskStopsAtTheFileThatAnUnpackOneByOneStopsAt)
{
    constexpr std::size_t kPage = 4096;
    constexpr std::size_t kLarge = std::size_t{1} << 20;
    std::vector<StoredFile> files;
    for (int i = 0; i < 4; ++i)
        files.push_back({"d\\a" + std::to_string(i), std::string(kPage, 'a')});
    files.push_back({"d\\large", std::string(kLarge, 'L')});
    for (int i = 0; i < 60; ++i)
        files.push_back({"d\\t" + std::to_string(100 + i), "t"});
    // Room for the four, the large one and two of the small ones after it.
    const std::size_t room = 4 * kPage + kLarge + 2 * kPage;
    const TestDir dir;
    WriteBytes(dir / "x.snarv", BuildArchive(files));
    Catalog catalog;
    ReadArchiveInto(catalog, dir / "x.snarv");
    fs::create_directory(dir.Path() / "mnt");
    const SmallFileSystemRun run = RunOnSmallFileSystem(dir.Path() / "mnt", {room, false}, [&] {
        for (const unsigned workers : {0u, kWorkers}) {
            const AheadThreads threads(workers);
            const fs::path out = dir.Path() / "mnt/out";
            fs::remove_all(out);
            Transcript transcript;
            std::string said = "no error";
            try {
                UnpackFolder(dir / "x.snarv", catalog, std::nullopt, out, CodePage::Auto(), transcript);
            } catch (const FileError& error) {
                said = error.what();
            }
            std::string written;
            for (const std::string& path : ListTree(out))
                written += path + "\n";
            WriteBytes(dir / ("said-" + std::to_string(workers) + ".txt"),
                       said + "\n" + std::to_string(UnnamedFilesOpenBelow(out)) + " open\n" + written);
        }
        return 0;
    });
    if (!run.skipReason.empty())
        GTEST_SKIP() << run.skipReason;
    ASSERT_EQ(run.status, 0);
    const std::string oneByOne = ReadBytes(dir / "said-0.txt");
    EXPECT_NE(oneByOne.find("No space left on device."), std::string::npos) << oneByOne.substr(0, 300);
    EXPECT_NE(oneByOne.find("\nd/large\n"), std::string::npos) << oneByOne.substr(0, 300);
    EXPECT_EQ(ReadBytes(dir / ("said-" + std::to_string(kWorkers) + ".txt")), oneByOne);
}

// A process that may start no thread (a limit on the user's processes)
// unpacks all the same, one entry after the other.
TEST(CopyAheadTest, WithoutThreadsToBeHadEveryFileIsWrittenInItsTurn)
{
    constexpr int kNoThread = 77;
    const std::vector<StoredFile> files = ManyFiles(3, 30, true);
    const TestDir dir;
    WriteBytes(dir / "x.snarv", BuildArchive(files));
    Catalog catalog;
    ReadArchiveInto(catalog, dir / "x.snarv");
    Tree expected;
    for (const StoredFile& file : files) {
        std::string path = file.storedName;
        std::replace(path.begin(), path.end(), '\\', '/');
        AddFile(expected, path, file.content);
    }
    if (::geteuid() == 0)
        GTEST_SKIP() << "a limit on the user's processes does not hold for root";
    const int status = ExitStatusOfChild([&] {
        const struct rlimit one = {1, 1};
        if (::setrlimit(RLIMIT_NPROC, &one) != 0)
            return kNoThread;
        try {
            std::thread([] {}).join();
            return kNoThread;
        } catch (const std::system_error&) {
        }
        const AheadThreads threads(kWorkers);
        Transcript transcript;
        try {
            const UnpackCounts counts =
                UnpackFolder(dir / "x.snarv", catalog, std::nullopt, dir / "out", CodePage::Auto(), transcript);
            return counts.written == files.size() && ReadTree(dir.Path() / "out") == expected ? 0 : 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        }
    });
    if (status == kNoThread)
        GTEST_SKIP() << "this machine lets this process start threads whatever its limit says";
    EXPECT_EQ(status, 0);
}

} // namespace
} // namespace vantrel::test

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "ArchiveBuilder.h"
#include "ForkedChild.h"
#include "Sanitizers.h"
#include "SkipReasons.h"
#include "TestFiles.h"
#include "base/Error.h"
#include "base/File.h"
#include "unpack/CopyStop.h"
#include "unpack/StoredFileCopy.h"


namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::ExitStatusOfChild;
using test::ReadBytes;
using test::ScopedFileModesBind;
using test::StoredFile;
using test::TestDir;
using test::WriteBytes;

// Checks how stored files are copied out of an archive: the bytes written, the errors thrown and
// what stands at the destination afterwards. Pattern makes repeatable content, Build turns it into
// an archive on disk with one StoredRange per entry, and a test hands such a range to
// CopyStoredFile, or to CopyStoredFileAt when it picks the kernel or the buffer as the method.
// Build has to come before a test reads m_ranges, and it also records the identity by which a
// later change to the archive is noticed. Failure tests then look at the exception, the names left
// in the folder and the number of open descriptors.
std::string Pattern(std::size_t n, unsigned seed)
{
    std::string bytes(n, '\0');
    unsigned x = seed;
    for (char& c : bytes) {
        // Unsigned arithmetic wraps by definition, so one seed gives the same bytes on every run
        // and a mismatch can be reproduced.
        x = x * 1103515245u + 12345u;
        // Bits 16 to 23 are taken because the low bits of such a generator repeat quickly: the
        // lowest one merely alternates between 0 and 1.
        c = static_cast<char>(x >> 16);
    }
    return bytes;
}

// Counts this process's open descriptors through /proc. The listing holds a descriptor of its own
// while it runs, so the number is one too high in each call; compare two results and the extra one
// cancels out.
std::size_t OpenDescriptors()
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

/// The names in `dir`, in name order (a set: the order of a listing means nothing).
std::set<std::string> NamesIn(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

/// A directory descriptor for the *At functions, closed with the object.
struct OwnedDir {
    // O_PATH gives a descriptor that can serve as the base of relative opens but cannot itself be
    // read, which is enough for the *At functions. The directory must exist before the object is
    // made.
    explicit OwnedDir(const fs::path& path) : fd(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}
    ~OwnedDir() { ::close(fd); }
    // A copy would hold the same number, and the second destructor would close a descriptor that
    // may by then belong to another file.
    OwnedDir(const OwnedDir&) = delete;
    OwnedDir& operator=(const OwnedDir&) = delete;
    int fd;
};

/// An archive on disk built from `files`, with the range of every stored file.
class StoredFileCopyTest : public testing::Test {
protected:
    // Writes the archive and appends one range per file to m_ranges, so a test that builds again
    // clears m_ranges first. With `cutAfter` the file on disk is shortened to that many bytes,
    // while the ranges go on stating the full sizes.
    void Build(const std::vector<StoredFile>& files, std::size_t cutAfter = std::string::npos)
    {
        std::string bytes = test::BuildArchive(files);
        std::size_t data = 0;
        for (const StoredFile& f : files)
            data += f.content.size();
        // The contents stand at the end of the archive in the order of `files`, so whatever
        // precedes them has the length of the whole less the contents.
        const auto dataStart = static_cast<std::int32_t>(bytes.size() - data);
        std::int32_t position = 0;
        for (const StoredFile& f : files) {
            const auto size = static_cast<std::int32_t>(f.content.size());
            // Positions count from dataStart, not from the start of the archive. Contents of 5,
            // 256 and 0 bytes get positions 0, 5 and 261, and a file after the empty one starts at
            // 261 too.
            m_ranges.push_back({dataStart, position, size});
            position += size;
        }
        // The cut comes after the ranges are worked out: dataStart is derived from the uncut
        // length and would be wrong otherwise.
        if (cutAfter != std::string::npos)
            bytes.resize(cutAfter);
        WriteBytes(m_archive, bytes);
        // The identity is read once the final bytes are on disk. Taken any earlier, the copy would
        // find the archive changed and stop before it reached what the test is about.
        m_loaded.identity = File::OpenForReading(m_archive).Identity();
    }

    /// Runs the copy and expects `E` naming `path` (with `entry` in its message when given).
    template <typename E>
    std::optional<E> ExpectFailure(const StoredRange& range, const std::string& path, const std::string& entry = {})
    {
        // Counted before the copy, so that a descriptor still open after the exception has unwound
        // shows as a difference.
        const std::size_t descriptors = OpenDescriptors();
        try {
            // The destination is m_out in each case; a test that wants another one changes m_out
            // beforehand.
            CopyStoredFile(m_loaded, range, m_out, entry.empty() ? "entry" : entry);
        } catch (const E& e) {
            EXPECT_EQ(e.Path(), path);
            const std::string message = e.what();
            EXPECT_NE(message.find(path), std::string::npos) << message;
            if (!entry.empty()) {
                EXPECT_NE(message.find(entry), std::string::npos) << message;
            }
            EXPECT_EQ(OpenDescriptors(), descriptors) << "a file was left open";
            // The error is returned by value, so the caller can look at its cause after the
            // handler has ended. Callers that do so assert first that there is a value, since a
            // copy without an error yields none.
            return e;
        }
        ADD_FAILURE() << "no error";
        return std::nullopt;
    }

    /// The names in the test's folder besides the archive, in name order: a
    /// copy that failed leaves none of its own, not even a hidden one.
    std::set<std::string> NamesBesideTheArchive() const
    {
        std::set<std::string> names = NamesIn(m_dir.Path());
        names.erase(fs::path(m_archive).filename().string());
        return names;
    }

    /// What CopyStoredBytesTo (unsnarv -p) writes of `range`, which keeps
    /// exactly the bytes that were read where the archive ends early.
    std::string BytesPrinted(const StoredRange& range)
    {
        // The output stands in the test's folder for a moment and is removed again below, so that
        // a later NamesBesideTheArchive does not report it.
        const std::string printed = m_dir / "printed";
        {
            File output = File::CreateForWriting(printed);
            try {
                // A FormatError is expected for a range that runs past the archive's end, and what
                // was written before it is the result. Other errors pass through and fail the
                // test.
                CopyStoredBytesTo(m_loaded, range, output, "entry");
            } catch (const FormatError&) {
            }
            // Closed before the file is read back, so that the comparison sees all that was
            // written.
            output.Close();
        }
        std::string bytes = ReadBytes(printed);
        fs::remove(printed);
        return bytes;
    }

    // The members below are initialised in this order: the paths are built from m_dir, and
    // m_loaded from m_archive. Being first, m_dir is also destroyed last.
    TestDir m_dir;
    std::string m_archive = m_dir / "a.snarv";
    // The identity stays empty until Build fills it in, so a test without Build has an archive
    // path at which nothing stands.
    LoadedArchive m_loaded{m_archive, {}};
    // No file stands here at first; a test that needs an older one writes it.
    std::string m_out = m_dir / "out.bin";
    std::vector<StoredRange> m_ranges;
};

// The entries go to the same m_out one after another, so each copy after the first also has to
// replace its predecessor whole: the empty file follows 256 bytes, and the single "z" follows
// 2621447.
TEST_F(StoredFileCopyTest, CopiesEveryStoredFileExactly)
{
    // One entry crosses the copy buffer's size several times and ends off its boundary.
    const std::vector<StoredFile> files = {
        {"a.txt", "hello"},
        {"bin\\all.bin", Pattern(256, 1)},
        {"empty", ""},
        {"big\\b.bin", Pattern((5u << 19) + 7, 2)},
        {"last", "z"},
    };
    Build(files);
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].storedName);
        const std::size_t descriptors = OpenDescriptors();
        CopyStoredFile(m_loaded, m_ranges[i], m_out, files[i].storedName);
        EXPECT_EQ(ReadBytes(m_out), files[i].content);
        EXPECT_EQ(OpenDescriptors(), descriptors);
    }
}

// Runs both copy methods over the same entries into a directory given by descriptor, and asks for
// the same outcome from each, down to the byte count in the error.
TEST_F(StoredFileCopyTest, KernelCopyAndBufferWriteTheSameBytesAndStopAtTheSameEnd)
{
    // Sizes around the buffer's and a page's boundaries; the last entry is cut short.
    const std::vector<StoredFile> files = {
        {"empty", ""},
        {"one", "1"},
        {"page", Pattern(4096, 5)},
        {"buffer-plus", Pattern((1u << 20) + 1, 6)},
        {"three-buffers", Pattern((3u << 20) + 11, 7)},
        {"cut\\short.bin", Pattern(70000, 8)},
    };
    const std::string full = test::BuildArchive(files);
    // Drops the last entry's 70000 bytes and puts 12345 back, so the archive ends inside that
    // entry and the earlier ones stay whole.
    Build(files, full.size() - 70000 + 12345);
    const fs::path dir = m_dir.Path() / "into";
    fs::create_directory(dir);
    const OwnedDir dirFd(dir);
    for (const CopyMethod method : {CopyMethod::Kernel, CopyMethod::Buffer}) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(files[i].storedName + (method == CopyMethod::Kernel ? " in the kernel" : " by buffer"));
            const std::string shown = (dir / "out.bin").string();
            // At the start of every round the destination holds text longer than the first two
            // entries, so a copy that wrote over it in place would leave a tail behind them.
            WriteBytes(shown, "an older and longer content than some of the entries");
            const std::size_t descriptors = OpenDescriptors();
            // Only the last entry is cut, so it alone must throw; both the normal path and the
            // handler check this flag.
            const bool cut = i + 1 == files.size();
            try {
                CopyStoredFileAt(m_loaded, m_ranges[i], dirFd.fd, "out.bin", shown, files[i].storedName, method);
                EXPECT_FALSE(cut) << "no error for the cut entry";
            } catch (const FormatError& e) {
                EXPECT_TRUE(cut) << e.what();
                EXPECT_NE(std::string(e.what()).find("ends after 12345 of its 70000 bytes"), std::string::npos)
                    << e.what();
            }
            // The cut entry leaves the older file whole.
            EXPECT_EQ(ReadBytes(shown), cut ? "an older and longer content than some of the entries"
                                            : files[i].content);
            EXPECT_EQ(OpenDescriptors(), descriptors);
            // A single name means that no temporary file stayed beside the result, after a success
            // as well as after the error.
            EXPECT_EQ(NamesIn(dir), std::set<std::string>{"out.bin"});
        }
    }
}

TEST_F(StoredFileCopyTest, ALargeFileCutShortOffAPageBoundaryLeavesNothingAndPrintsExactlyTheBytesPresent)
{
    // Large and off a page boundary, the copy goes through the kernel's pipe,
    // which meets the cut in the middle of a round.
    const std::string content = Pattern((1u << 20) + 5, 9);
    const std::string full = test::BuildArchive({{"big.bin", content}});
    constexpr std::size_t kPresent = 300001;
    // The full length less the content is where the data starts, so the archive ends 300001 bytes
    // into the file. The stated size remains 1048581, which is (1 << 20) + 5.
    Build({{"big.bin", content}}, full.size() - content.size() + kPresent);
    // Guards the premise of the test: if the builder's layout ever put the data on a page
    // boundary, the copy might take another way and the test would pass without covering the pipe.
    ASSERT_NE(m_ranges[0].dataStart % 4096, 0);
    try {
        CopyStoredFile(m_loaded, m_ranges[0], m_out, "big.bin");
        ADD_FAILURE() << "no error for the cut file";
    } catch (const FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("ends after 300001 of its 1048581 bytes"), std::string::npos) << e.what();
    }
    // Checked before BytesPrinted, which puts a file of its own into the folder.
    EXPECT_EQ(NamesBesideTheArchive(), std::set<std::string>{});
    // Printing keeps the part that was there, where the copy to a name keeps nothing. Comparing
    // with the exact prefix catches both lost bytes and bytes added past the cut.
    EXPECT_EQ(BytesPrinted(m_ranges[0]), content.substr(0, kPresent));
}

TEST_F(StoredFileCopyTest, ReplacesAnExistingFileByANewOne)
{
    // The old file's other name keeps the old content: it is replaced, not truncated in place.
    Build({{"a.txt", "new"}});
    const std::string other = m_dir / "other-name";
    WriteBytes(m_out, "an older and much longer content");
    fs::create_hard_link(m_out, other);
    EXPECT_EQ(CopyStoredFile(m_loaded, m_ranges[0], m_out, "a.txt"), CopyResult::Written);
    EXPECT_EQ(ReadBytes(m_out), "new");
    EXPECT_EQ(ReadBytes(other), "an older and much longer content");
    // One link shows that m_out is a file of its own; truncating in place would have left the
    // count at 2 and changed the other name's content as well.
    EXPECT_EQ(fs::hard_link_count(m_out), 1u);
}

// Extracting over the archive would destroy the source of the copy. The case is reported as a
// result, not as an exception.
TEST_F(StoredFileCopyTest, TheArchiveAtTheDestinationIsLeftAlone)
{
    Build({{"a.txt", "new"}});
    const std::string before = ReadBytes(m_archive);
    // The hard link gives the archive a second name, so comparing path strings would not be enough
    // to recognise it at m_out.
    fs::create_hard_link(m_archive, m_out);
    EXPECT_EQ(CopyStoredFile(m_loaded, m_ranges[0], m_archive, "a.txt"), CopyResult::ArchiveAtDestination);
    EXPECT_EQ(CopyStoredFile(m_loaded, m_ranges[0], m_out, "a.txt"), CopyResult::ArchiveAtDestination);
    EXPECT_EQ(ReadBytes(m_archive), before);
    // Both names still lead to the one file, so neither was replaced by a new file.
    EXPECT_EQ(fs::hard_link_count(m_archive), 2u);
}

// Each case alters the archive after Build recorded its identity. The ranges then no longer
// describe the file reliably, so the copy must refuse before it touches the destination.
TEST_F(StoredFileCopyTest, AnArchiveThatChangedSinceItWasLoadedStopsBeforeTheDestination)
{
    const std::string content = "the stored bytes";
    struct Case {
        const char* label;
        // A plain function pointer is enough because the lambdas capture nothing; they get the
        // archive's path as their argument.
        void (*change)(const std::string& archive);
        const char* says; ///< the end of the message; none: it has changed
    };
    const Case cases[] = {
        {"shortened in place", [](const std::string& a) { fs::resize_file(a, fs::file_size(a) - 1); }, nullptr},
        {"rewritten in place, same size, later time",
         [](const std::string& a) {
             const std::string bytes = ReadBytes(a);
             WriteBytes(a, bytes);
             // The time is moved on by 5 seconds explicitly, since a quick rewrite could fall
             // within the file system's time resolution and leave the same stamp.
             fs::last_write_time(a, fs::last_write_time(a) + std::chrono::seconds(5));
         },
         nullptr},
        {"replaced by a copy of itself",
         [](const std::string& a) {
             const std::string bytes = ReadBytes(a);
             // The copy is written while the original still exists, so the two cannot share an
             // inode number, and the rename then puts the new file in place.
             WriteBytes(a + ".new", bytes);
             fs::rename(a + ".new", a);
         },
         nullptr},
        {"a directory in its place",
         [](const std::string& a) {
             fs::remove(a);
             fs::create_directory(a);
         },
         // refused by the open, which takes only a regular file
         ": Is a directory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The last case leaves a directory at this path, which remove_all handles as it does a
        // file; Build could not write its archive over one.
        fs::remove_all(m_archive);
        m_ranges.clear();
        Build({{"a.txt", content}});
        WriteBytes(m_out, "the user's file");
        c.change(m_archive);
        // The error has to name the archive, not the destination, because that is the file the
        // user must open again.
        const auto e = ExpectFailure<FileError>(m_ranges[0], m_archive);
        ASSERT_TRUE(e);
        if (c.says) {
            EXPECT_EQ(std::string(e->what()), "Could not open \"" + m_archive + "\"" + c.says);
        } else {
            EXPECT_EQ(e->GetCause(), FileError::Cause::Changed);
            EXPECT_EQ(std::string(e->what()), "\"" + m_archive + "\" has changed since it was opened; open it again.");
        }
        EXPECT_EQ(ReadBytes(m_out), "the user's file");
    }
}

TEST_F(StoredFileCopyTest, WrappedOffsetFailsAsABadSeekAndLeavesTheDestinationAsItWas)
{
    Build({{"a.txt", "abc"}});
    WriteBytes(m_out, "old");
    // 0x7FFFFFF0 + 0x20 wraps to a negative 32-bit offset.
    const StoredRange range{0x7FFFFFF0, 0x20, 3};
    // As a signed 32-bit value the sum 0x80000010 is -2147483632, which no file position can be.
    const auto e = ExpectFailure<FileError>(range, m_archive);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetCause(), FileError::Cause::BadSeek);
    EXPECT_EQ(ReadBytes(m_out), "old");
    EXPECT_EQ(NamesBesideTheArchive(), std::set<std::string>{"out.bin"});
}

TEST_F(StoredFileCopyTest, OffsetsUpToTheLargestSignedValueStayPositive)
{
    // The sum 0x7FFFFFFF does not wrap: the seek succeeds and the archive simply ends.
    Build({{"a.txt", "abc"}});
    // A FormatError and not a FileError: the position is valid, and the fault lies in the data
    // being absent there. The range is passed directly, as nothing in the archive lies so far out.
    ExpectFailure<FormatError>({0x7FFFFFF0, 0x0F, 3}, m_archive, "far.txt");
    EXPECT_EQ(NamesBesideTheArchive(), std::set<std::string>{});
}

// Goes through both methods, each with and without an older file. The round without one comes
// first, and the round with one removes it at its end, so every round starts from an empty
// destination.
TEST_F(StoredFileCopyTest, ShortArchiveLeavesNothingAtTheNameAndAnOldFileKeepsItsBytes)
{
    const std::string content = Pattern(3000, 3);
    // Cut the archive 1000 bytes into the stored file.
    const std::string full = test::BuildArchive({{"docs\\long.bin", content}});
    Build({{"docs\\long.bin", content}}, full.size() - content.size() + 1000);
    for (const CopyMethod method : {CopyMethod::Kernel, CopyMethod::Buffer}) {
        for (const bool old : {false, true}) {
            SCOPED_TRACE(std::string(method == CopyMethod::Kernel ? "in the kernel" : "by buffer") +
                         (old ? ", over an old file" : ", where nothing stood"));
            if (old)
                WriteBytes(m_out, "the old file");
            // With AT_FDCWD the name is resolved like any ordinary path, so m_out serves both as
            // the name to open and as the name shown.
            EXPECT_THROW(CopyStoredFileAt(m_loaded, m_ranges[0], AT_FDCWD, m_out, m_out, "docs\\long.bin", method),
                         FormatError);
            EXPECT_EQ(NamesBesideTheArchive(), old ? std::set<std::string>{"out.bin"} : std::set<std::string>{});
            if (old) {
                EXPECT_EQ(ReadBytes(m_out), "the old file");
                fs::remove(m_out);
            }
        }
    }
    // Once more through CopyStoredFile, which is given no method, to check the path and entry in
    // the message and the descriptors as well.
    ExpectFailure<FormatError>(m_ranges[0], m_archive, "docs\\long.bin");
    EXPECT_EQ(BytesPrinted(m_ranges[0]), content.substr(0, 1000));
}

TEST_F(StoredFileCopyTest, HugeStatedSizeOnAShortArchiveTakesNoHugeBuffer)
{
    Build({{"a.txt", "abc"}});
    StoredRange range = m_ranges[0];
    // The size claims 2147483647 bytes where 3 are stored, as a damaged directory might.
    range.size = 0x7FFFFFFF;
#ifndef VANTREL_UNDER_ASAN
    // In a child with 1 GiB of address space, a buffer of the stated size cannot be had.
    const int status = ExitStatusOfChild([&] {
        const rlimit limit{rlim_t{1} << 30, rlim_t{1} << 30};
        setrlimit(RLIMIT_AS, &limit);
        try {
            CopyStoredFile(m_loaded, range, m_out, "a.txt");
        } catch (const FormatError&) {
            return 0;
        }
        return 1;
    });
    EXPECT_EQ(status, 0) << "1: no error, 2: another error than FormatError";
#else
    // AddressSanitizer reserves far more address space than the limit allows, so under it the
    // error alone is checked, in this process.
    ExpectFailure<FormatError>(range, m_archive, "a.txt");
#endif
    EXPECT_EQ(NamesBesideTheArchive(), std::set<std::string>{});
    // The archive's only file is the last thing in it, so the three bytes present are all that can
    // be read, whatever size is stated.
    EXPECT_EQ(BytesPrinted(range), "abc");
}

TEST_F(StoredFileCopyTest, NegativeSizeIsDamageAndWritesNothing)
{
    Build({{"a.txt", "abc"}});
    StoredRange range = m_ranges[0];
    // A negative size must be refused as it stands: converted to an unsigned type it would become
    // an enormous length.
    range.size = -5;
    ExpectFailure<FormatError>(range, m_archive, "a.txt");
    EXPECT_EQ(NamesBesideTheArchive(), std::set<std::string>{});
    // The second pass has an older file at the destination, which must survive just as the empty
    // place stayed empty in the first.
    WriteBytes(m_out, "old");
    ExpectFailure<FormatError>(range, m_archive, "a.txt");
    EXPECT_EQ(ReadBytes(m_out), "old");
}

TEST_F(StoredFileCopyTest, AnArchiveThatCannotBeOpenedLeavesTheDestinationAsItWas)
{
    WriteBytes(m_out, "old");
    // Build has not run yet, so no archive exists and the range is arbitrary: the open fails
    // before its numbers matter.
    const auto missing = ExpectFailure<FileError>({100, 0, 3}, m_archive);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->GetCause(), FileError::Cause::FileNotFound);
    EXPECT_EQ(ReadBytes(m_out), "old");

    // Root opens any file whatever its mode: the read is taken away from it too.
    const ScopedFileModesBind modes;
    // The skip stands after the missing-archive half, so that half is checked even where file
    // modes do not bind.
    VANTREL_SKIP_WHEN(modes.Why());
    Build({{"a.txt", "abc"}});
    // Taken away after Build, which itself opens the archive for reading to record its identity.
    fs::permissions(m_archive, fs::perms::none);
    const auto unreadable = ExpectFailure<FileError>(m_ranges[0], m_archive);
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->GetCause(), FileError::Cause::AccessDenied);
    EXPECT_EQ(ReadBytes(m_out), "old");
}

TEST_F(StoredFileCopyTest, DestinationThatCannotBeCreatedNamesIt)
{
    Build({{"a.txt", "abc"}});
    // The parent directory does not exist, so creating the file fails although the archive is
    // sound. The cause is the same as for a missing archive; the path in the error tells the two
    // apart.
    m_out = m_dir / "no-such-dir/out.bin";
    const auto e = ExpectFailure<FileError>(m_ranges[0], m_out);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetCause(), FileError::Cause::FileNotFound);
}

TEST_F(StoredFileCopyTest, WriteFailureNamesTheDestinationAndLeavesNothingOrTheOldFile)
{
    // A small file goes through a read and a write; a large one off a page
    // boundary through the kernel's pipe, whose short write the buffer's
    // write must then report. The limits fall inside a page.
    struct Case {
        const char* label;
        std::size_t size;
        rlim_t limit;
    };
    // Neither limit is a multiple of 4096: 1000 lies within the first page, and 1000001 lies 577
    // bytes past a page boundary. Both are below their file's size, so the write is certain to be
    // refused partway.
    for (const Case& c : {Case{"read and write", 5000, 1000}, Case{"through the pipe", 3u << 20, 1000001}}) {
        for (const bool old : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (old ? ", over an old file" : ""));
            const std::string content = Pattern(c.size, 4);
            // Build appends, so without this m_ranges[0] would still describe the previous round's
            // content.
            m_ranges.clear();
            Build({{"a.bin", content}});
            ASSERT_NE(m_ranges[0].dataStart % 4096, 0);
            // Clears what the round before left; removing a file that does not exist is no error
            // here.
            fs::remove(m_out);
            if (old)
                WriteBytes(m_out, "the old file");
            // The limit would also stop the test's own later writes, so it is set in a child. The
            // parent then inspects the folder that both share.
            const int status = ExitStatusOfChild([&] {
                // The file-size limit makes the write fail with EFBIG instead of a signal.
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{c.limit, c.limit};
                setrlimit(RLIMIT_FSIZE, &limit);
                try {
                    CopyStoredFile(m_loaded, m_ranges[0], m_out, "a.bin");
                } catch (const FileError& e) {
                    // The refused write counts as DiskFull, and the path must be the destination:
                    // an error naming the archive would send the user to the wrong file.
                    return e.Path() == m_out && e.GetCause() == FileError::Cause::DiskFull ? 0 : 3;
                }
                return 1;
            });
            EXPECT_EQ(status, 0) << "1: no error, 2: another error than FileError, 3: wrong path or cause";
            EXPECT_EQ(NamesBesideTheArchive(), old ? std::set<std::string>{"out.bin"} : std::set<std::string>{});
            if (old) {
                EXPECT_EQ(ReadBytes(m_out), "the old file");
            }
        }
    }
}

TEST_F(StoredFileCopyTest, AStopAskedForEndsTheCopyAndLeavesNothingOrTheOldFile)
{
    // Large enough for the kernel's copy and several rounds of the buffer.
    const std::string content = Pattern((3u << 20) + 17, 11);
    Build({{"big.bin", content}});
    for (const CopyMethod method : {CopyMethod::Kernel, CopyMethod::Buffer}) {
        for (const bool old : {false, true}) {
            SCOPED_TRACE(std::string(method == CopyMethod::Kernel ? "in the kernel" : "by buffer") +
                         (old ? ", over an old file" : ""));
            if (old)
                WriteBytes(m_out, "the old file");
            // The request is made before the copy begins, so the outcome does not depend on
            // timing. It stays in force until ClearCopyStop.
            RequestCopyStop(SIGTERM);
            try {
                // The name to open and the name to show differ on purpose: the exception must
                // carry the shown one.
                CopyStoredFileAt(m_loaded, m_ranges[0], AT_FDCWD, m_out, "shown/out.bin", "big.bin", method);
                ADD_FAILURE() << "the copy did not stop";
            } catch (const CopyStopped& stopped) {
                EXPECT_EQ(stopped.Destination(), "shown/out.bin");
                EXPECT_EQ(stopped.Signal(), SIGTERM);
                EXPECT_EQ(std::string(stopped.what()), "\"shown/out.bin\" was not finished");
            }
            // Cleared in every round, before anything else is copied; a request left standing
            // would end the whole copy at the bottom of this test too.
            ClearCopyStop();
            EXPECT_EQ(NamesBesideTheArchive(), old ? std::set<std::string>{"out.bin"} : std::set<std::string>{});
            if (old) {
                EXPECT_EQ(ReadBytes(m_out), "the old file");
                fs::remove(m_out);
            }
        }
    }
    // Without the request the same copy is whole.
    CopyStoredFile(m_loaded, m_ranges[0], m_out, "big.bin");
    // Shows that the stop came from the request and not from the archive or the range, and that
    // clearing it leaves no trace.
    EXPECT_EQ(ReadBytes(m_out), content);
}

} // namespace
} // namespace vantrel

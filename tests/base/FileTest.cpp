// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "FifoHangGuard.h"
#include "NotRegularFiles.h"
#include "ScratchTestSupport.h"
#include "SkipReasons.h"
#include "TestFiles.h"
#include "base/Error.h"
#include "base/File.h"
#include "base/LoadStream.h"

namespace vantrel {
namespace {

using test::TestDir;

// Runs File and LoadStream against real files, links, FIFOs and devices, and checks both the data
// and the errors they give. Failures are expected as FileError, with a cause to act on, the path
// and a message; each try block therefore reports a failure itself if the call returns. Opens are
// tested first, then reads at the current position, at given offsets and through the loader's
// buffer. FileIdentity ties a descriptor to the file it was opened on, whatever the name holds
// later.
TEST(FileTest, ErrorsNameTheFileAndTheCause)
{
    TestDir dir;
    const std::string missing = dir / "missing.snarv";
    try {
        File::OpenForReading(missing);
        FAIL() << "opened a missing file";
    } catch (const FileError& e) {
        EXPECT_EQ(e.GetCause(), FileError::Cause::FileNotFound);
        EXPECT_EQ(e.Path(), missing);
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos);
    }
    try {
        File::CreateForWriting(dir / "no-dir/out.bin");
        FAIL() << "created a file in a missing directory";
    } catch (const FileError& e) {
        EXPECT_EQ(e.GetCause(), FileError::Cause::FileNotFound);
    }
    // /dev/full opens like any other file and fails each write with "no space left", so a full
    // disk can be tested without filling one.
    File full = File::CreateForWriting("/dev/full");
    char byte = 'x';
    try {
        full.Write(&byte, 1);
        FAIL() << "wrote to a full device";
    } catch (const FileError& e) {
        EXPECT_EQ(e.GetCause(), FileError::Cause::DiskFull);
        EXPECT_EQ(e.Path(), "/dev/full");
    }
}

TEST(FileTest, AnOpenThatFailsSaysWhyInItsCauseAndItsMessage)
{
    TestDir dir;
    test::WriteBytes(dir / "file", "x");
    test::WriteBytes(dir / "unreadable", "x");
    std::filesystem::permissions(dir / "unreadable", std::filesystem::perms::none);
    // The first link is made while its target does not exist yet, which symlinks allow; the second
    // one closes the loop.
    std::filesystem::create_symlink("loop2", dir / "loop1");
    std::filesystem::create_symlink("loop1", dir / "loop2");
    struct Case {
        const char* what;
        std::string path;
        FileError::Cause cause;
        const char* reason;
        bool needsLimit = false;
        bool modesBind = false; // root reads any file: this one runs with that right given up
    };
    const Case cases[] = {
        {"missing", dir / "missing", FileError::Cause::FileNotFound, "No such file or directory"},
        {"below a file", dir / "file/x", FileError::Cause::BadPath, "Not a directory"},
        {"a loop of links", dir / "loop1", FileError::Cause::BadPath, "Too many levels of symbolic links"},
        {"a name too long", dir / std::string(300, 'n'), FileError::Cause::BadPath, "File name too long"},
        {"no descriptor left", dir / "file", FileError::Cause::TooManyOpenFiles, "Too many open files", true},
        {"no right to read", dir / "unreadable", FileError::Cause::AccessDenied, "Permission denied", false, true},
    };
    test::RowsLeftOut leftOut;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<test::ScopedFileModesBind> modes;
        // The guard is made only for a row that asks for it, as && stops before emplace otherwise.
        // It lives in the loop's body, so it ends with its row and the next one runs as before.
        if (c.modesBind && !leftOut.Runs(c.what, modes.emplace().Why()))
            continue;
        std::optional<test::DescriptorLimit> limit;
        if (c.needsLimit)
            limit.emplace(test::LowestFreeDescriptor()); // so that the open finds none
        try {
            File::OpenForReading(c.path);
            ADD_FAILURE() << "opened " << c.path;
        } catch (const FileError& e) {
            // Ends the limit before the checks, so that they do not run without descriptors
            // themselves.
            limit.reset();
            EXPECT_EQ(e.GetCause(), c.cause);
            EXPECT_EQ(e.Path(), c.path);
            // The whole text is compared, so quotes, colon and full stop count too: the first row
            // must give Could not open "<dir>/missing": No such file or directory.
            EXPECT_EQ(std::string(e.what()), "Could not open \"" + c.path + "\": " + c.reason + ".");
        }
    }
    // Stands after the loop, so that a row left out does not keep the others from being checked.
    VANTREL_SKIP_WHEN(leftOut.Why());
}

TEST(FileTest, AReadThatFailsNamesTheFileAndTheCause)
{
    // This process's memory seen as a file is a regular file whose first page
    // is never mapped: its read fails there as a failing disk's read does, and
    // so it does through the loader's buffer.
    const std::string path = "/proc/self/mem";
    for (const bool buffered : {false, true}) {
        SCOPED_TRACE(buffered ? "through LoadStream" : "File::Read");
        // Opened anew for each pass, so that both reads start at offset 0, inside the unmapped
        // page.
        File file = File::OpenForReading(path);
        char bytes[16];
        try {
            if (buffered) {
                LoadStream in(file, 4096);
                in.Read(bytes, sizeof bytes);
            } else {
                file.Read(bytes, sizeof bytes);
            }
            ADD_FAILURE() << "read from the unmapped start of the memory";
        } catch (const FileError& e) {
            EXPECT_EQ(e.GetCause(), FileError::Cause::HardIO);
            EXPECT_EQ(e.Path(), path);
            EXPECT_EQ(std::string(e.what()), "Could not read from \"/proc/self/mem\": Input/output error.");
        }
    }
}

TEST(FileTest, OpeningForReadingRefusesWhatIsNotARegularFileWithoutWaiting)
{
    TestDir dir;
    for (const test::NotRegularFile& thing : test::MakeNotRegularFiles(dir.Path())) {
        using Open = File (*)(const std::string&, const std::string&);
        // Both functions fit one pointer type, so one loop covers them. A call through the pointer
        // has to give both arguments, although OpenForReading is called with one elsewhere.
        for (const Open open : {Open{&File::OpenForReading}, Open{&File::OpenForCopying}}) {
            SCOPED_TRACE(thing.label + (open == Open{&File::OpenForReading} ? " for reading" : " for copying"));
            // Set up before the open, since an ordinary open of a FIFO for reading blocks until a
            // writer comes and would hang the test.
            const test::FifoHangGuard guard(thing.path);
            try {
                open(thing.path, thing.path);
                ADD_FAILURE() << "opened " << thing.path;
            } catch (const FileError& e) {
                EXPECT_EQ(e.Path(), thing.path);
                EXPECT_NE(std::string(e.what()).find(thing.path), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(thing.reason), std::string::npos) << e.what();
            }
            // Checked apart from the error, because an open that waited first could still end in
            // the right one.
            EXPECT_FALSE(guard.Fired()) << "the open waited";
        }
    }
}

TEST(FileTest, OpeningForReadingTakesARegularFileAlsoThroughALink)
{
    TestDir dir;
    test::WriteBytes(dir / "f", "abc");
    std::filesystem::create_symlink("f", dir / "link");
    for (const char* name : {"f", "link"}) {
        SCOPED_TRACE(name);
        File file = File::OpenForReading(dir / name);
        // One byte more than the file holds, so that the 3 read comes from the file's end and not
        // from the buffer's size.
        char buffer[4];
        EXPECT_EQ(file.Read(buffer, sizeof buffer), 3u);
        EXPECT_EQ(std::string(buffer, 3), "abc");
        // The descriptor behaves as any other: the open's way of not waiting is gone.
        EXPECT_EQ(fcntl(file.Descriptor(), F_GETFL) & O_NONBLOCK, 0);
        // Compared with f under both names: opened through the link, the file must have its
        // target's identity, not the link's own.
        EXPECT_EQ(file.IdentityAtOpen(), File::IdentityOf(dir / "f"));
    }
}

TEST(FileTest, OpeningForCopyingReadsAtOffsetsAndKnowsWhichFileItOpened)
{
    TestDir dir;
    test::WriteBytes(dir / "f", "abcdef");
    File file = File::OpenForCopying(dir / "f", dir / "f");
    const FileIdentity opened = file.IdentityAtOpen();
    EXPECT_EQ(File::IdentityOf(dir / "f"), opened);
    char buffer[8] = {};
    // Each read starts where it is told, whatever was read before; past the end, nothing.
    const std::vector<std::tuple<std::uint64_t, std::size_t, std::string>> reads = {
        {2, 3, "cde"}, {0, 2, "ab"}, {4, 8, "ef"}, {6, 1, ""}, {100, 1, ""}};
    for (const auto& [offset, want, got] : reads) {
        SCOPED_TRACE(offset);
        // Both arguments are evaluated before the string is built, so it copies what ReadAt has
        // just put there. In the row {4, 8, "ef"}, 8 bytes are asked for at offset 4 of 6 and 2
        // arrive.
        EXPECT_EQ(std::string(buffer, file.ReadAt(buffer, want, offset)), got);
    }
    // The identity is the one of the open, not of what the name holds later.
    test::WriteBytes(dir / "f", "longer now");
    EXPECT_EQ(file.IdentityAtOpen(), opened);
    // The name now holds 10 bytes where it held 6, so the identities differ in size even if the
    // file was rewritten in place.
    EXPECT_NE(File::IdentityOf(dir / "f"), opened);
}

TEST(FileTest, IdentityOfAPathFollowsLinksAndOpensNothing)
{
    TestDir dir;
    test::WriteBytes(dir / "f", "abc");
    std::filesystem::create_symlink("f", dir / "link");
    // The File is a temporary, closed at the end of this statement; the identity is a value that
    // stays usable without it.
    const FileIdentity opened = File::OpenForReading(dir / "f").Identity();
    EXPECT_EQ(File::IdentityOf(dir / "f"), opened);
    EXPECT_EQ(File::IdentityOf(dir / "link"), opened);
    EXPECT_EQ(opened.size, 3u);
    // A missing path is an answer here, not an error: IdentityOf returns nullopt where
    // OpenForReading throws.
    EXPECT_EQ(File::IdentityOf(dir / "missing"), std::nullopt);
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    const test::FifoHangGuard guard(dir / "fifo");
    // A FIFO has an identity even though OpenForReading refuses it. Opening it to find out would
    // wait for a writer, which the guard would show.
    EXPECT_TRUE(File::IdentityOf(dir / "fifo").has_value());
    EXPECT_FALSE(guard.Fired());
}

TEST(FileTest, ReadsDeliverWhatIsThereAndSeeksRefuseNegativeOffsets)
{
    TestDir dir;
    test::WriteBytes(dir / "f", "abcdef");
    File file = File::OpenForReading(dir / "f");
    EXPECT_EQ(file.Length(), 6u);
    char buffer[16];
    file.Seek(4);
    // From offset 4 of 6 only 2 bytes are left of the 16 asked for. A short read is no error, and
    // the next one returns 0 for the end.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 2u);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    try {
        file.Seek(-1);
        FAIL() << "seeked before the start";
    } catch (const FileError& e) {
        EXPECT_EQ(e.GetCause(), FileError::Cause::BadSeek);
    }
}

TEST(FileTest, LoadStreamDeliversEveryByteWhateverTheBufferSize)
{
    TestDir dir;
    std::string content;
    // As 7 is odd, the byte values repeat only after 256 steps, so a few bytes lost, doubled or
    // swapped where the buffer is refilled change the content.
    for (int i = 0; i < 1000; ++i)
        content.push_back(static_cast<char>(i * 7));
    test::WriteBytes(dir / "f", content);
    for (std::size_t bufferSize : {1u, 3u, 7u, 4096u}) {
        // The chunks lie below, above and between the buffer sizes; 999 does not divide the 1000
        // bytes, and 2000 asks for more than there are.
        for (std::size_t chunk : {1u, 5u, 64u, 999u, 2000u}) {
            SCOPED_TRACE(std::to_string(bufferSize) + "/" + std::to_string(chunk));
            File file = File::OpenForReading(dir / "f");
            LoadStream in(file, bufferSize);
            std::string got;
            std::string piece(chunk, '\0');
            // Only a return of 0 ends the loop. A read may give less than chunk, so just the n
            // bytes it delivered are appended; the rest of piece is left from earlier reads.
            while (std::size_t n = in.Read(piece.data(), chunk))
                got.append(piece, 0, n);
            EXPECT_EQ(got, content);
            // The end stays the end: reading on after a 0 gives 0 again.
            EXPECT_EQ(in.Read(piece.data(), chunk), 0u);
        }
    }
}

} // namespace
} // namespace vantrel

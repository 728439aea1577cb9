#include <gtest/gtest.h>

#include "TestFiles.h"
#include "base/Error.h"
#include "base/File.h"
#include "base/LoadStream.h"

namespace vantrel {
namespace {

using test::TestDir;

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

TEST(FileTest, ReadsDeliverWhatIsThereAndSeeksRefuseNegativeOffsets)
{
    TestDir dir;
    test::WriteBytes(dir / "f", "abcdef");
    File file = File::OpenForReading(dir / "f");
    EXPECT_EQ(file.Length(), 6u);
    char buffer[16];
    file.Seek(4);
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
    for (int i = 0; i < 1000; ++i)
        content.push_back(static_cast<char>(i * 7));
    test::WriteBytes(dir / "f", content);
    for (std::size_t bufferSize : {1u, 3u, 7u, 4096u}) {
        for (std::size_t chunk : {1u, 5u, 64u, 999u, 2000u}) {
            SCOPED_TRACE(std::to_string(bufferSize) + "/" + std::to_string(chunk));
            File file = File::OpenForReading(dir / "f");
            LoadStream in(file, bufferSize);
            std::string got;
            std::string piece(chunk, '\0');
            while (std::size_t n = in.Read(piece.data(), chunk))
                got.append(piece, 0, n);
            EXPECT_EQ(got, content);
            EXPECT_EQ(in.Offset(), content.size());
            EXPECT_EQ(in.Read(piece.data(), chunk), 0u);
        }
    }
}

} // namespace
} // namespace vantrel

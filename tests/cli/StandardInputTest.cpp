// SPDX-License-Identifier: GPL-3.0-or-later
// An archive on standard input with more after it: unsnarv reads the stream
// only as far as the command needs, and leaves the rest in the pipe, however
// much or however endless it is.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "ArchiveBuilder.h"
#include "ExpectedTree.h"
#include "TestFiles.h"
#include "ToolRun.h"
#include "WorkedExample.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

// Far more than a pipe holds, so that a program that reads to the end cannot
// leave the stream where it found it.
constexpr std::size_t kAfterArchive = std::size_t{8} << 20;
// What a test reads from the pipe once the program has ended.
constexpr std::size_t kLookedAt = 4096;
// The copy of a stream may not grow past this: a program that reads an endless
// stream to its end fails here with EFBIG instead of filling the disk.
constexpr rlim_t kFileSizeLimit = rlim_t{64} << 20;

std::string Pattern(std::size_t n, std::size_t from = 0)
{
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>((from + i) * 7 + (from + i) / 251 + 1);
    return bytes;
}

/// What a run left behind, and the bytes that the pipe still held after it.
struct StreamRun {
    ToolResult result;
    std::string leftInPipe; ///< the first bytes the program did not read (kLookedAt, or up to the stream's end)
};

/// Runs unsnarv with `args` in `cwd`, its standard input a pipe that is fed
/// `archive` and then what `after` puts out: a piece at a time, as long as it
/// returns true. The test keeps a reading end of its own, so what the program
/// leaves unread stays in the pipe to be looked at.
StreamRun RunOnStream(const std::vector<std::string>& args, const fs::path& cwd, const std::string& archive,
                      const std::function<bool(std::string&)>& after)
{
    Launch launch = UnsnarvLaunch(args, cwd);
    launch.in = HeldPipe();
    launch.fileSizeLimit = kFileSizeLimit;
    Child child(launch);
    std::thread feeder([&child, &archive, &after] {
        std::string piece;
        bool more = child.WriteInput(archive);
        while (more && after(piece))
            more = child.WriteInput(piece);
        child.CloseInput();
    });
    StreamRun run;
    run.result = child.Wait(std::chrono::seconds(60));
    run.leftInPipe = child.ReadLeftInput(kLookedAt);
    feeder.join();
    return run;
}

/// kAfterArchive bytes of a pattern, in pieces.
std::function<bool(std::string&)> Megabytes()
{
    return [sent = std::size_t{0}](std::string& piece) mutable {
        if (sent == kAfterArchive)
            return false;
        piece = Pattern(65536, sent);
        sent += piece.size();
        return true;
    };
}

/// Zeros without end, as from /dev/zero.
std::function<bool(std::string&)> Zeros()
{
    return [](std::string& piece) {
        piece.assign(65536, '\0');
        return true;
    };
}

struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string archive;
    int status;
    std::string out;
    std::string err;
    std::string unread; ///< what must follow in the pipe, before what comes after the archive
    Tree tree;
};

void RunCases(const std::vector<Case>& cases, bool endless)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + (endless ? ", zeros without end after it" : ", megabytes after it"));
        const TestDir work;
        const StreamRun run = RunOnStream(c.args, work.Path(), c.archive, endless ? Zeros() : Megabytes());
        ASSERT_FALSE(run.result.timedOut);
        EXPECT_EQ(run.result.status, c.status);
        EXPECT_EQ(run.result.out, c.out);
        EXPECT_EQ(run.result.err, c.err);
        EXPECT_EQ(ReadTree(work.Path() / "out"), c.tree);
        const std::string after = endless ? std::string(kLookedAt, '\0') : Pattern(kLookedAt);
        EXPECT_TRUE(run.leftInPipe == (c.unread + after).substr(0, kLookedAt))
            << run.leftInPipe.size() << " bytes left in the pipe";
    }
}

std::vector<Case> Cases()
{
    const std::string worked = WorkedExample();
    const std::string big = Pattern(3 << 20, 12345);
    // A stored file bigger than a pipe holds, and the furthest one not the last:
    // the zero-sized last file lies at the start of the data.
    const std::string bigArchive = BuildRawArchive(3, {RawEntryFor("big.bin", static_cast<std::int32_t>(big.size())),
                                                       RawEntryFor("d\\small.txt", 1), RawEntryFor("e.txt", -4)},
                                                   big + "s");
    const std::string bigData = big + "s";
    return {
        {"-p", {"-p", "-"}, worked, 0, "abcde", "", "", {}},
        {"-t", {"-t", "-"}, worked, 0, "No errors found in 2 files.\n", "", "", {}},
        {"an extraction", {"-d", "out", "-"}, worked, 0, "out/a.txt\nout/d/b.txt\n", "", "",
         {{"a.txt", "abc"}, {"d/", ""}, {"d/b.txt", "de"}}},
        {"-p of one file reads on to the furthest", {"-p", "-", "a.txt"}, worked, 0, "abc", "", "", {}},
        {"-l reads the directory alone", {"-l", "-"}, worked, 0, "Archive: standard input\n" + kWorkedExampleTable,
         "", "abcde", {}},
        {"-1 reads the directory alone", {"-1", "-"}, worked, 0, "a.txt\nd/b.txt\n", "", "abcde", {}},
        {"--json reads the directory alone", {"--json", "-", "nothing"}, worked, 1,
         "{\n  \"archive\": \"standard input\",\n  \"entries\": 2,\n  \"dataStart\": 34,\n  \"codePage\": \"UTF-8\",\n"
         "  \"folders\": [\n    \"\",\n    \"d\\\\\"\n  ],\n  \"files\": []\n}\n",
         "unsnarv: \"standard input\" holds no file or folder \"nothing\"; the nearest folder is \"d\\\"\n", "abcde",
         {}},
        {"-p of a stored file bigger than a pipe", {"-p", "-"}, bigArchive, 2, big + "s",
         "unsnarv: \"standard input\" is damaged: the stored file \"e.txt\" has a negative size (-4).\n", "", {}},
        {"-t of a stored file bigger than a pipe", {"-t", "-", "big.bin", "d/"}, bigArchive, 0,
         "No errors found in 2 files.\n", "", "", {}},
        // What it can see of the stored files, a negative size, it still tells.
        {"-1 of a stored file bigger than a pipe", {"-1", "-"}, bigArchive, 1, "big.bin\nd/small.txt\ne.txt\n",
         "unsnarv: \"standard input\": 1 stored file does not lie within the file; run unsnarv -t\n",
         bigData.substr(0, kLookedAt), {}},
        // The count of an empty archive is its whole directory.
        {"an empty archive", {"-t", "-"}, std::string(4, '\0'), 0, "No errors found in 0 files.\n", "", "", {}},
    };
}

TEST(UnsnarvStandardInput, MegabytesAfterAnArchiveStayUnread)
{
    RunCases(Cases(), false);
}

TEST(UnsnarvStandardInput, AnEndlessStreamAfterAnArchiveEndsTheCommand)
{
    RunCases(Cases(), true);
}

// A stream that ends before its furthest stored file is a cut archive, told as
// a file cut there is told; a listing, which does not read that far, does not
// warn of it.
TEST(UnsnarvStandardInput, AStreamThatEndsEarlyIsACutArchive)
{
    const std::string cut = WorkedExample().substr(0, 36);
    const std::string damaged = "unsnarv: \"standard input\" is damaged: the stored file \"a.txt\" ";
    struct Row {
        const char* label;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out;
        std::string err;
        std::string unread; ///< what the pipe still holds
    };
    const Row rows[] = {
        {"-p", {"-p", "-"}, cut, 2, "ab", damaged + "ends after 2 of its 3 bytes.\n", ""},
        {"-t", {"-t", "-"}, cut, 2, "", damaged + "ends 1 byte past the end of the file.\n", ""},
        {"an extraction", {"-q", "-d", "out", "-"}, cut, 2, "", damaged + "ends after 2 of its 3 bytes.\n", ""},
        {"-l", {"-l", "-"}, cut, 0, "Archive: standard input\n" + kWorkedExampleTable, "", "ab"},
        {"the directory cut", {"-t", "-"}, cut.substr(0, 24), 2, "",
         "unsnarv: \"standard input\" is damaged: the directory ends inside entry 1 of 2.\n", ""},
        {"the first name cut", {"-l", "-"}, cut.substr(0, 15), 2, "",
         "unsnarv: \"standard input\" is not a snarv archive (or is damaged).\n"
         "Its first 4 bytes announce 2 entries, which take at least 22 bytes; the file has 15.\n", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const TestDir work;
        const StreamRun run = RunOnStream(row.args, work.Path(), row.input, [](std::string&) { return false; });
        ASSERT_FALSE(run.result.timedOut);
        EXPECT_EQ(run.result.status, row.status);
        EXPECT_EQ(run.result.out, row.out);
        EXPECT_EQ(run.result.err, row.err);
        EXPECT_EQ(run.leftInPipe, row.unread);
    }
}

} // namespace
} // namespace vantrel::test

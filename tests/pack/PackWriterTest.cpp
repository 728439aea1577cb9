// SPDX-License-Identifier: GPL-3.0-or-later
// The files of a pack read ahead by other threads: the archive holds the same
// bytes, and whatever differs from what the walk found is told as, and where,
// it is told when every file is read only in its turn.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "AheadThreads.h"
#include "TestFiles.h"
#include "archive/ByteStreams.h"
#include "base/Error.h"
#include "pack/PackOperand.h"
#include "pack/PackPlan.h"
#include "pack/PackTree.h"
#include "pack/PackWriter.h"
#include "unpack/CopyStop.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kThreads = 3;

/// Bytes read by the threads of this process other than the calling one.
std::uint64_t BytesReadByOtherThreads()
{
    std::uint64_t total = 0;
    const std::string self = std::to_string(::gettid());
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == self)
            continue;
        std::ifstream io(task.path() / "io");
        std::string key;
        std::uint64_t value = 0;
        while (io >> key >> value)
            if (key == "rchar:")
                total += value;
    }
    return total;
}

/// A tree of a few folders of files of none to some kilobytes, one above
/// the size read ahead, and an empty folder.
void MakeTree(const fs::path& root)
{
    for (int d = 0; d < 5; ++d)
        for (int f = 0; f < 30; ++f) {
            const int n = d * 30 + f;
            fs::create_directories(root / ("d" + std::to_string(d)));
            std::string bytes(static_cast<std::size_t>(n * 997 % 9000), '\0');
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<char>('a' + (i + static_cast<std::size_t>(n)) % 26);
            WriteBytes(root / ("d" + std::to_string(d)) / ("f" + std::to_string(f)), bytes);
        }
    WriteBytes(root / "d1/large", std::string((std::size_t{1} << 20) + 1, 'L'));
    WriteBytes(root / "d1/exactly-1MiB", std::string(std::size_t{1} << 20, 'M'));
    fs::create_directories(root / "empty");
}

/// What one pack wrote and said.
struct Packed {
    std::string archive;
    std::vector<std::string> heard;
    std::string error;
    std::uint64_t readAhead = 0; ///< the most bytes other threads were seen to have read, as files were written
};

struct Case {
    const char* label;
    /// What changes on disk after the walk and before the files are read.
    std::function<void(const fs::path& root)> change = {};
    /// What happens once the pack has written the file `shown`.
    std::function<void(const std::string& shown)> onPacked = {};
};

Packed PackWith(const Case& c, unsigned threads)
{
    const AheadThreads ahead(threads);
    const TestDir dir;
    const fs::path root = dir.Path() / "tree";
    MakeTree(root);
    const OwnedFd fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const PackTree tree = WalkOperands(fd.Get(), "", {OperandPieces(".")}, {});
    const PackPlan plan = PlanPack(tree, CodePage::FromName("UTF-8"), nullptr, false);
    if (c.change)
        c.change(root);
    Packed packed;
    StringSink sink;
    try {
        WritePack(tree, plan, sink, [&](const std::string& shown) {
            packed.heard.push_back(shown);
            // A thread that the load keeps waiting may read nothing for the first files.
            packed.readAhead = std::max(packed.readAhead, BytesReadByOtherThreads());
            if (c.onPacked)
                c.onPacked(shown);
        });
    } catch (const std::exception& e) {
        packed.error = e.what();
    }
    ClearCopyStop();
    packed.archive = sink.Take();
    return packed;
}

TEST(PackWriterTest, WhatIsWrittenAndToldIsThatOfAPackThatReadsEachFileInItsTurn)
{
    const Case cases[] = {
        {"the tree as the walk found it"},
        {"a file that has grown", [](const fs::path& root) { std::ofstream(root / "d2/f7", std::ios::app) << "more"; }},
        {"a file that has shrunk", [](const fs::path& root) { fs::resize_file(root / "d3/f9", 10); }},
        {"a file replaced by another",
         [](const fs::path& root) {
             WriteBytes(root / "new", ReadBytes(root / "d2/f11"));
             fs::rename(root / "new", root / "d2/f11");
         }},
        {"a file replaced by a FIFO",
         [](const fs::path& root) {
             fs::remove(root / "d4/f3");
             ASSERT_EQ(::mkfifo((root / "d4/f3").c_str(), 0644), 0);
         }},
        {"a file replaced by a link to another",
         [](const fs::path& root) {
             fs::remove(root / "d4/f20");
             fs::create_symlink("f21", root / "d4/f20");
         }},
        {"a folder replaced by a link to another",
         [](const fs::path& root) {
             fs::rename(root / "d3", root / "moved");
             fs::create_directory_symlink("d2", root / "d3");
         }},
        {"a file removed", [](const fs::path& root) { fs::remove(root / "d4/f1"); }},
        {"a stop asked for", {}, [](const std::string& shown) {
             if (shown == "d3/f12")
                 RequestCopyStop(SIGINT);
         }},
    };
    // Every change stands after at least sixty files, so that the threads,
    // however the load keeps them waiting, have read some of them ahead.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Packed oneByOne = PackWith(c, 0);
        const Packed ahead = PackWith(c, kThreads);
        EXPECT_TRUE(ahead.archive == oneByOne.archive) << ahead.archive.size() << " bytes against " << oneByOne.archive.size();
        EXPECT_EQ(ahead.heard, oneByOne.heard);
        EXPECT_EQ(ahead.error, oneByOne.error);
        EXPECT_EQ(oneByOne.readAhead, 0u);
        EXPECT_GT(ahead.readAhead, 0u) << "nothing was read ahead";
    }
}

} // namespace
} // namespace vantrel::test

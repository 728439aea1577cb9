// SPDX-License-Identifier: GPL-3.0-or-later
// Random tables of (stored name, bytes) through the archive builder, `unsnarv`'s
// listing and both of its extractions, each compared with the tree derived
// from the rules alone (RandomTable.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "RandomTable.h"
#include "TestFiles.h"
#include "ToolRun.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

void CheckRun(const TestDir& dir, const std::vector<std::string>& args, const Expected& expected)
{
    const ToolResult result = RunUnsnarv(args, dir.Path());
    EXPECT_EQ(result.status, expected.skipped ? 1 : 0) << result.err;
    EXPECT_EQ(static_cast<std::size_t>(std::count(result.err.begin(), result.err.end(), '\n')), expected.skipped)
        << result.err;
    EXPECT_EQ(ReadTree(dir.Path() / "out"), expected.tree);
    // Nothing appeared beside the target, which exists once something is written.
    EXPECT_EQ(ReadTree(dir.Path()).size(), expected.tree.size() + (expected.tree.empty() ? 1 : 2));
    fs::remove_all(dir.Path() / "out");
}

void RoundTrip(Names names, const char* codePage, int cases)
{
    const std::uint32_t seed = RoundTripSeed();
    SCOPED_TRACE("rerun with VANTREL_ROUND_TRIP_SEED=" + std::to_string(seed));
    std::mt19937 seeds(seed);
    for (int n = 0; n < cases && !testing::Test::HasFailure(); ++n) {
        SCOPED_TRACE("case " + std::to_string(n));
        const std::vector<StoredFile> table = MakeRandomTable(static_cast<std::uint32_t>(seeds()), names);
        const TestDir dir;
        WriteBytes(dir / "x.snarv", BuildArchive(table));

        const ToolResult listing = RunUnsnarv({"-l", "-O", codePage, "x.snarv"}, dir.Path());
        EXPECT_EQ(listing.status, 0) << listing.err;
        EXPECT_NE(listing.out.find("Entries: " + std::to_string(table.size()) + ","), std::string::npos);
        if (!table.empty()) {
            // Six lines of header, one per entry, two of footer.
            EXPECT_EQ(static_cast<std::size_t>(std::count(listing.out.begin(), listing.out.end(), '\n')),
                      table.size() + 8);
        }

        CheckRun(dir, {"-q", "-O", codePage, "-d", "out", "--", "x.snarv"}, ExpectWhole(table, names));

        // One folder of the table, with everything below it.
        std::vector<std::string> folders;
        for (const StoredFile& file : table) {
            if (const Split split = SplitName(file.storedName); split.folder) {
                // Any folder along the path: a/ of a\b\c.txt as well as a\b\.
                for (std::size_t at = split.folder->find('\\'); at != std::string::npos;
                     at = split.folder->find('\\', at + 1)) {
                    if (at > 0)
                        folders.push_back(split.folder->substr(0, at + 1));
                }
            }
        }
        if (folders.empty())
            continue;
        const std::string context = folders[seeds() % folders.size()];
        SCOPED_TRACE("folder " + context);
        CheckRun(dir, {"-q", "-O", codePage, "-d", "out", "--", "x.snarv", AsFolderOperand(context)},
                 ExpectFolderOperand(table, context, names));
    }
}

TEST(RoundTrip, EveryByteOfNamesAsLatin1)
{
    RoundTrip(Names::Latin1, "ISO-8859-1", 25);
}

TEST(RoundTrip, Utf8NamesInTheDefaultCodePage)
{
    RoundTrip(Names::Utf8, "auto", 15);
}

} // namespace
} // namespace vantrel::test

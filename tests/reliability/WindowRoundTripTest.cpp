// SPDX-License-Identifier: GPL-3.0-or-later
// The round trip of RandomTable.h through the window: each table opened in the
// real program, a few random tree folders unpacked with "Unsnarv folder to..."
// from the tree's menu and a random choice of one folder's rows with "Unsnarv
// files to..." from the list's menu. The window reaches only folders with a
// tree item (the skeleton); the file command writes its rows flat.
#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RandomTable.h"
#include "UnpackWindowTest.h"
#include "encodings/CodePage.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::Names;
using test::ReadTree;
using test::StoredFile;

class WindowRoundTrip : public test::UnpackWindowTest {
protected:
    void RoundTrip(Names names, const char* codePage, int tables);

    /// The folder path of every tree item.
    std::set<std::string> TreePaths(const QModelIndex& parent = {}) const
    {
        std::set<std::string> paths;
        const QAbstractItemModel* model = Tree()->model();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex item = model->index(row, 0, parent);
            paths.insert(Tree()->GetItemPath(item, ""));
            paths.merge(TreePaths(item));
        }
        return paths;
    }

    /// No box when nothing was skipped, else one that counts what was.
    static void ExpectSkipBox(const std::vector<test::SeenBox>& boxes, std::size_t skipped)
    {
        ASSERT_EQ(boxes.size(), skipped ? 1u : 0u);
        if (skipped) {
            EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
            const QString count = skipped == 1 ? QStringLiteral("1 file was not unsnarved:")
                                               : QStringLiteral("%1 files were not unsnarved:").arg(skipped);
            EXPECT_TRUE(boxes[0].text.startsWith(count)) << boxes[0].text.toStdString();
        }
    }
    /// The target holds exactly `expected`; beside it are only the archives.
    void CheckWritten(const std::string& out, const test::Tree& expected)
    {
        EXPECT_EQ(ReadTree(out), expected);
        for (const auto& entry : fs::directory_iterator(m_dir.Path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "out" || (name.starts_with("a") && name.ends_with(".snarv"))) << name;
        }
        fs::remove_all(out);
    }
};

void WindowRoundTrip::RoundTrip(Names names, const char* codePage, int tables)
{
    const std::uint32_t seed = test::RoundTripSeed();
    SCOPED_TRACE("rerun with VANTREL_ROUND_TRIP_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    Start({"-O", codePage});
    const std::string scratch = theApp.m_strScratchRoot;
    for (int n = 0; n < tables && !HasFailure(); ++n) {
        SCOPED_TRACE("table " + std::to_string(n));
        const std::vector<StoredFile> table = test::MakeRandomTable(static_cast<std::uint32_t>(random()), names);
        OpenBytes(test::BuildArchive(table));
        const std::set<std::string> skeleton = test::ExpectSkeleton(table);
        ASSERT_EQ(TreePaths(Tree()->ArchiveItem()), skeleton);
        const test::Tree scratchBefore = ReadTree(scratch);

        const std::vector<std::string> folders(skeleton.begin(), skeleton.end());
        for (int k = 0; k < 3 && !folders.empty(); ++k) {
            const std::string context = folders[random() % folders.size()];
            SCOPED_TRACE("folder " + context);
            const std::string out = Target("out");
            const test::Expected expected = test::ExpectFolder(table, context, names);
            ExpectSkipBox(UnsnarvFolder(context, out), expected.skipped);
            EXPECT_EQ(theApp.m_strContextFolder, context);
            CheckWritten(out, expected.tree);
        }

        // The rows of a folder that holds files, by their file numbers (the table's indices).
        std::vector<std::string> listed;
        for (const std::string& folder : folders)
            if (std::any_of(table.begin(), table.end(),
                            [&](const StoredFile& f) { return test::SplitName(f.storedName).folder == folder; }))
                listed.push_back(folder);
        if (listed.empty())
            continue;
        const std::string context = listed[random() % listed.size()];
        SCOPED_TRACE("rows of " + context);
        Select(context);
        std::vector<std::size_t> shown;
        for (const QString& number : Column(4))
            shown.push_back(number.toULongLong());
        std::vector<std::size_t> inFolder;
        for (std::size_t k = 0; k < table.size(); ++k)
            if (test::SplitName(table[k].storedName).folder == context)
                inFolder.push_back(k);
        std::vector<std::size_t> sorted = shown;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, inFolder);

        std::vector<int> rows;
        std::vector<std::size_t> chosen;
        for (std::size_t row = 0; row < shown.size(); ++row) {
            if (random() % 2 || (row + 1 == shown.size() && rows.empty())) {
                rows.push_back(static_cast<int>(row));
                chosen.push_back(shown[row]);
            }
        }
        std::sort(chosen.begin(), chosen.end()); // equal names keep the archive's order in the list
        const std::string out = Target("out");
        const test::Expected expected = test::ExpectFlat(table, chosen, names);
        ExpectSkipBox(UnsnarvFiles(rows, out), expected.skipped);
        CheckWritten(out, expected.tree);

        EXPECT_EQ(ReadTree(scratch), scratchBefore);
    }
}

TEST_F(WindowRoundTrip, EveryByteOfNamesAsLatin1)
{
    RoundTrip(Names::Latin1, "ISO-8859-1", 6);
}

TEST_F(WindowRoundTrip, Utf8NamesInTheDefaultCodePage)
{
    RoundTrip(Names::Utf8, "auto", 4);
}

} // namespace
} // namespace vantrel

// SPDX-License-Identifier: GPL-3.0-or-later
// File > "Unsnarv all to...": every record of the archive, as `unsnarv ARCHIVE
// -d DIR` writes it, and the archive's own item in the tree, which lists the
// files no folder holds.
#include <map>
#include <string>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "framework/CommandIds.h"
#include "ToolRun.h"
#include "UnpackWindowTest.h"
#include "app/Resource.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::SeenBox;

using FileTree = std::map<std::string, std::string>; // relative path -> content ("/" ends a directory)

FileTree ReadTree(const fs::path& dir)
{
    FileTree tree;
    for (const std::string& entry : test::ListTree(dir))
        tree[entry] = entry.ends_with('/') ? "" : test::ReadBytes(dir / entry);
    return tree;
}

class UnsnarvAllTest : public test::UnpackWindowTest {
protected:
    QAction* UnsnarvAll() const { return m_run->Frame()->findChild<QAction*>("unsnarvAllAction"); }

    /// Chooses File > Unsnarv all to... with the keyboard; the picker answers `choice`.
    std::vector<SeenBox> ChooseUnsnarvAll(std::optional<std::string> choice)
    {
        CFolderDialog::SetNextResultForTesting(std::move(choice));
        return Collect([&] {
            CMainFrame* frame = m_run->Frame();
            frame->activateWindow();
            QTest::keyClick(frame, Qt::Key_F, Qt::AltModifier);
            QMenu* file = test::FileMenu(frame);
            ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }));
            QTest::keyClick(file, Qt::Key_A); // its mnemonic
        });
    }
};

TEST_F(UnsnarvAllTest, WritesEveryRecordExactlyAsUnsnarvDoes)
{
    // Files at the top, one without a folder, nested folders, a folder entry, a
    // name that climbs out, and two spellings of one file.
    const std::vector<test::StoredFile> files = {
        {"readme.txt", "top"},
        {"\\nofolder.txt", "lead"},
        {"art\\maps\\town\\y.txt", "town y"},
        {"art\\maps\\townhall\\z.txt", "hall z"},
        {"docs\\", ""},
        {"docs\\..\\..\\escape.txt", "never"},
        {"empty.dat", ""},
        {"d\\b.txt", "first"},
        {"d\\.\\b.txt", "second spelling"},
    };
    Open(files);
    const std::string window = Target("window");
    const std::vector<SeenBox> boxes = ChooseUnsnarvAll(window);
    // The same box as the folder command for what was left out.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("2 files were not unsnarved:"))) << boxes[0].text.toStdString();

    const std::string tool = Target("tool");
    const test::ToolResult result = test::RunUnsnarv({"-q", "-d", tool, LastArchive()}, m_dir.Path());
    EXPECT_EQ(result.status, 1) << result.err; // it skipped the same two
    const FileTree written = ReadTree(window);
    EXPECT_EQ(written, ReadTree(tool));
    EXPECT_EQ(written.at("nofolder.txt"), "lead");
    EXPECT_EQ(written.at("readme.txt"), "top");
    EXPECT_EQ(written.at("art/maps/town/y.txt"), "town y");
    EXPECT_EQ(written.at("d/b.txt"), "first");
    EXPECT_EQ(written.count("docs/"), 1u);
    EXPECT_FALSE(fs::exists(m_dir / "escape.txt"));

    // The status bar sums it up, as for the other commands: six files, the folder entry made no file.
    EXPECT_TRUE(test::StatusText(m_run->Frame()).startsWith(QStringLiteral("6 files unsnarved to ")))
        << test::StatusText(m_run->Frame()).toStdString();
}

TEST_F(UnsnarvAllTest, GrayedWithoutAnArchiveAndTheKeyDoesNothingThen)
{
    Start({});
    ASSERT_NE(UnsnarvAll(), nullptr);
    EXPECT_FALSE(UnsnarvAll()->isEnabled());
    EXPECT_EQ(UnsnarvAll()->statusTip(), QStringLiteral("Unsnarv every file of the archive into a folder."));
    // Ctrl+U with no archive: no picker (its seam's choice would be taken), nothing written.
    const std::string out = Target("out");
    CFolderDialog::SetNextResultForTesting(out);
    QTest::keyClick(m_run->Frame(), Qt::Key_U, Qt::ControlModifier);
    test::ProcessEvents();
    EXPECT_TRUE(test::ListTree(out).empty());
    CFolderDialog::SetNextResultForTesting(std::nullopt);
    CFolderDialog dialog;
    EXPECT_FALSE(dialog.Browse(nullptr)); // the choice was still waiting: no picker had come

    Open({{"a.txt", "a"}});
    EXPECT_TRUE(UnsnarvAll()->isEnabled());
    // Ctrl+U now asks for the folder and writes the top-level file.
    CFolderDialog::SetNextResultForTesting(out);
    EXPECT_TRUE(test::CollectMessageBoxes([&] { QTest::keyClick(m_run->Frame(), Qt::Key_U, Qt::ControlModifier); })
                    .empty());
    EXPECT_EQ(test::ReadBytes(out + "/a.txt"), "a");

    // A file that cannot be opened, or one that does not load, changes nothing;
    // a new document grays it again.
    test::ExpectMessageBox([&] { theApp.OpenDocumentFile(QString::fromStdString(m_dir / "missing.snarv")); });
    EXPECT_TRUE(UnsnarvAll()->isEnabled());
    test::WriteBytes(m_dir / "broken.snarv", test::Le32(3));
    test::ExpectMessageBox([&] { theApp.OpenDocumentFile(QString::fromStdString(m_dir / "broken.snarv")); });
    EXPECT_TRUE(UnsnarvAll()->isEnabled());
    EXPECT_TRUE(theApp.ExecuteCommand(ID_FILE_NEW));
    EXPECT_FALSE(UnsnarvAll()->isEnabled());
}

TEST_F(UnsnarvAllTest, CancelAndAChoiceThatIsNoFolderWriteNothing)
{
    Open({{"a.txt", "a"}, {"d\\b.txt", "b"}});
    EXPECT_TRUE(ChooseUnsnarvAll(std::nullopt).empty());
    const std::vector<SeenBox> boxes = ChooseUnsnarvAll(std::string("Computer"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Please select a valid folder!"));
    EXPECT_TRUE(test::ListTree(m_dir.Path()).size() == 1u) << "only the archive"; // a1.snarv
}

TEST_F(UnsnarvAllTest, StopAfterAFileThatCannotBeWrittenEndsTheRunAndKeepsWhatWasWritten)
{
    Open({{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}});
    const std::string out = Target("out");
    fs::create_directories(out + "/b.txt"); // a directory where a file goes
    m_answers = {"stopButton"};
    const std::vector<SeenBox> boxes = ChooseUnsnarvAll(out);
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_asked[0].text, "\"b.txt\" could not be written.");
    EXPECT_TRUE(m_asked[0].details.contains(QStringLiteral("Is a directory"))) << m_asked[0].details.toStdString();
    // The reason again in the box at the end; no error box after Stop.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("Is a directory"))) << boxes[0].text.toStdString();
    EXPECT_EQ(test::ReadBytes(out + "/a.txt"), "a");
    EXPECT_FALSE(fs::exists(out + "/c.txt"));
    EXPECT_EQ(test::StatusText(m_run->Frame()),
              QString::fromStdString("Stopped: 1 of 3 files unsnarved to " + out + "; 1 could not be written"));
}

TEST_F(UnsnarvAllTest, TheArchivesItemListsTheFilesNoFolderHoldsAndTheStatusBarStaysReady)
{
    // These files were once shown nowhere, only counted in the status bar.
    struct Case {
        const char* what;
        std::vector<test::StoredFile> files;
        std::vector<QString> listed;
        const char* placeholder;
    };
    const Case cases[] = {
        {"three at the top, one of them without a folder",
         {{"a.txt", "a"}, {"d\\x.txt", "x"}, {"\\b.txt", "b"}, {"c.txt", "c"}},
         {"\\b.txt", "a.txt", "c.txt"}, // as stored
         ""},
        {"one", {{"d\\x.txt", "x"}, {"only.txt", "o"}}, {"only.txt"}, ""},
        // A name that ends with a backslash makes a folder, no file.
        {"none, a folder entry", {{"d\\x.txt", "x"}, {"d\\", ""}}, {}, "No files here; 1 folder below"},
        {"only top-level files: no folder below", {{"a", "1"}, {"b", "2"}}, {"a", "b"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.files);
        EXPECT_EQ(Tree()->currentIndex(), Tree()->ArchiveItem());
        EXPECT_EQ(Column(0), c.listed);
        EXPECT_EQ(List()->PlaceholderText(), QString::fromUtf8(c.placeholder));
        EXPECT_EQ(test::StatusText(m_run->Frame()), QStringLiteral("Ready"));
    }
}

} // namespace
} // namespace vantrel

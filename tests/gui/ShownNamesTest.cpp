// SPDX-License-Identifier: GPL-3.0-or-later
// Names that hold controls or the marks of bidirectional text, as the window
// shows them to a person and to a screen reader: each such character as '?',
// the rule unsnarv prints by, so that "holiday<U+202E>gnp.sh" cannot pass for
// "holidayhs.png". The real names still find their folders and files.
#include <string>
#include <vector>

#include <QAccessible>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include "AccessibleTexts.h"
#include "NamesWithControls.h"
#include "QtPrinters.h"
#include "UnpackWindowTest.h"
#include "framework/CommandIds.h"
#include "views/MainFrame.h"

namespace vantrel {
namespace {

using test::SeenBox;

using Name = test::NameWithControls;

const std::vector<Name>& Names() { return test::NamesWithControls(); }

/// The names a screen reader is given for the cells of `view`.
std::vector<QString> AccessibleCellNames(QWidget* view)
{
    std::vector<QString> names;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
    EXPECT_NE(accessible, nullptr);
    if (!accessible)
        return names;
    for (int i = 0; i < accessible->childCount(); ++i)
        if (QAccessibleInterface* child = accessible->child(i))
            names.push_back(child->text(QAccessible::Name));
    return names;
}

bool Holds(const std::vector<QString>& texts, const QString& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class ShownNamesTest : public test::UnpackWindowTest {};

TEST_F(ShownNamesTest, TheTreeAndTheListShowControlsAsMarksAndStillOpenTheRealNames)
{
    std::vector<test::StoredFile> files;
    for (const Name& name : Names())
        files.push_back({name.raw + "\\" + name.raw + ".txt", name.what});
    Open(files);
    Tree()->expandAll();
    for (const Name& name : Names()) {
        SCOPED_TRACE(name.what);
        const QModelIndex folder = test::FindTreeItem(Tree(), name.raw + "\\");
        ASSERT_TRUE(folder.isValid());
        EXPECT_EQ(folder.data(Qt::DisplayRole).toString(), name.shown);
        EXPECT_TRUE(Holds(AccessibleCellNames(Tree()), name.shown));

        // The folder chosen by a click lists its file, found by its real name.
        Select(name.raw + "\\");
        ASSERT_EQ(List()->model()->rowCount(), 1);
        EXPECT_EQ(Column(0), std::vector<QString>{name.shown + ".txt"});
        EXPECT_EQ(Column(2), std::vector<QString>{name.shown + "\\"});
        EXPECT_EQ(List()->model()->index(0, 0).data(Qt::ToolTipRole).toString(), name.shown + ".txt");
        EXPECT_EQ(List()->model()->index(0, 0).data(FileListModel::NameBytesRole).toByteArray().toStdString(),
                  name.raw + ".txt");
        const std::vector<QString> cells = AccessibleCellNames(List());
        EXPECT_TRUE(Holds(cells, name.shown + ".txt"));
        EXPECT_FALSE(Holds(cells, QString::fromStdString(name.raw + ".txt")));
    }
}

TEST_F(ShownNamesTest, TheCaptionShowsTheArchivesNameWithMarks)
{
    for (const Name& name : Names()) {
        SCOPED_TRACE(name.what);
        const std::string path = m_dir / (name.raw + ".snarv");
        test::WriteBytes(path, test::BuildArchive({{"docs\\a.txt", "a"}}));
        OpenPath(path);
        EXPECT_EQ(m_run->Frame()->windowTitle(), "Vantrel Explorer - " + name.shown + ".snarv");

        // The recent files in the File menu, as it shows when opened.
        QMenu* file = test::FileMenu(m_run->Frame());
        file->popup(m_run->Frame()->mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
        QStringList recent; // the newest first, its text and its tip
        for (const QAction* action : file->actions())
            if (action->data() == QVariant(ID_FILE_MRU_FIRST))
                recent << action->text() << action->toolTip();
        file->close();
        ASSERT_EQ(recent.size(), 2);
        // A long path is cut down to its name alone in the menu, so the name
        // follows either a folder or the item's number.
        for (const QString& text : recent) {
            EXPECT_TRUE(text.endsWith("/" + name.shown + ".snarv") || text == "&1 " + name.shown + ".snarv")
                << text.toStdString();
            EXPECT_FALSE(text.contains(QString::fromStdString(name.raw))) << text.toStdString();
        }
        EXPECT_EQ(recent[1], QString::fromStdString(m_dir.Path().string() + "/") + name.shown + ".snarv");
    }
}

TEST_F(ShownNamesTest, TheBoxOfSkippedFilesNamesThemWithMarks)
{
    std::vector<test::StoredFile> files = {{"town\\ok.txt", "ok"}};
    QString expected = QStringLiteral("%1 files were not unsnarved:").arg(Names().size());
    for (const Name& name : Names()) {
        files.push_back({"town\\..\\..\\" + name.raw, "out"});
        expected += "\n\"town\\..\\..\\" + name.shown + "\": its path leads outside the target directory";
    }
    Open(files);
    const std::vector<SeenBox> boxes = UnsnarvFolder("town\\", Target("out"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, expected);
}

TEST_F(ShownNamesTest, TheErrorBoxNamesAnArchiveThatIsNotThereWithMarks)
{
    Open({{"docs\\a.txt", "a"}});
    for (const Name& name : Names()) {
        SCOPED_TRACE(name.what);
        const std::string missing = m_dir / (name.raw + ".snarv");
        const std::optional<SeenBox> box =
            test::ExpectMessageBox([&] { theApp.OpenDocumentFile(QString::fromStdString(missing)); });
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->text.contains(QString::fromStdString(m_dir / "") + name.shown + ".snarv"))
            << box->text.toStdString();
        EXPECT_FALSE(box->text.contains(QString::fromStdString(name.raw))) << box->text.toStdString();
    }
}

} // namespace
} // namespace vantrel

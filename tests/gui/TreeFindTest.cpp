// SPDX-License-Identifier: GPL-3.0-or-later
// Everything in the archive can be seen: the tree's item for the archive itself
// with the files no folder holds, the empty list that says what is below it,
// and the find field over the whole archive.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include "AccessibleTexts.h"
#include "QtPrinters.h"
#include "TestFiles.h"
#include "UnpackWindowTest.h"
#include "app/DesktopOpener.h"
#include "app/Resource.h"
#include "framework/RecentFileList.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::StoredFile;

const std::vector<StoredFile> kMixed = {
    {"readme.txt", "top"},         {"docs\\Read.me", "doc"}, {"docs\\img\\logo.png", "png"},
    {"\\NOTES.txt", "no folder"},  {"tools\\thread.c", "c"}, {"empty\\a\\x", "x"},
    {"empty\\b\\y", "y"},          {"empty\\c\\z", "z"},     {"one\\only\\w", "w"},
};

/// The desktop as this test makes it: everything opens; what is handed over is read then.
class RecordingDesktop : public DesktopOpener {
public:
    std::optional<QString> DefaultApplication(const QString&) override { return QStringLiteral("viewer.desktop"); }
    bool Open(const QString& path) override
    {
        opened.push_back({fs::path(path.toStdString()).filename(), test::ReadBytes(path.toStdString())});
        return true;
    }
    std::vector<std::pair<std::string, std::string>> opened; // name, content
};

class TreeFindTest : public test::UnpackWindowTest {
protected:
    QLineEdit* FindField() const { return m_run->Frame()->findChild<QLineEdit*>(QStringLiteral("findField")); }
    QLabel* Placeholder() const { return List()->findChild<QLabel*>(QStringLiteral("listPlaceholder")); }
    std::string Write(const std::string& name, const std::vector<StoredFile>& files) const
    {
        const std::string path = m_dir / name;
        test::WriteBytes(path, test::BuildArchive(files));
        return path;
    }
    /// The archive's item is the current one, highlighted, and lists the files of the top level.
    void ExpectArchiveItemListed(const QString& fileName)
    {
        const QModelIndex archive = Tree()->ArchiveItem();
        ASSERT_TRUE(archive.isValid());
        EXPECT_EQ(archive.data().toString(), fileName);
        EXPECT_FALSE(archive.data(Qt::DecorationRole).value<QIcon>().isNull());
        EXPECT_TRUE(Tree()->isExpanded(archive));
        EXPECT_EQ(Tree()->currentIndex(), archive);
        EXPECT_EQ(Tree()->selectionModel()->selectedIndexes(), QModelIndexList{archive});
        EXPECT_EQ(Column(0), (std::vector<QString>{"\\NOTES.txt", "readme.txt"}));
        EXPECT_EQ(Column(1), (std::vector<QString>{"9", "3"}));
        EXPECT_EQ(Column(2), (std::vector<QString>{"", ""}));
    }
    /// Ctrl+F as a person presses it in the tree, with the window active (a
    /// shortcut reaches no inactive window); the field shows, with the focus.
    void PressCtrlF()
    {
        m_run->Frame()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_run->Frame()));
        QTest::keyClick(Tree(), Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(FindField()->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), FindField());
    }
    /// Types into the find field as the keyboard does.
    void Type(const QString& text) { QTest::keyClicks(FindField(), text); }
};

TEST_F(TreeFindTest, EveryWayOfOpeningSelectsTheArchivesItemAndListsTheFilesOfTheTopLevel)
{
    // Each way opens another archive over one whose folder is selected, so a
    // selection left over from before cannot pass for the new one.
    struct Way {
        const char* what;
        std::function<void(const std::string&)> open;
    };
    const Way ways[] = {
        {"File > Open",
         [&](const std::string& path) {
             QAction* open = test::FileMenu(m_run->Frame())->actions().value(0);
             const int dialogs = test::WithModalDialogs([&] { open->trigger(); }, [&](QWidget* modal) {
                 auto* dialog = qobject_cast<QFileDialog*>(modal);
                 ASSERT_NE(dialog, nullptr);
                 auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                 ASSERT_NE(name, nullptr);
                 name->setText(QString::fromStdString(path));
                 QTest::keyClick(name, Qt::Key_Return);
             });
             EXPECT_EQ(dialogs, 1);
         }},
        {"the recent list",
         [&](const std::string& path) {
             ASSERT_NE(theApp.OpenDocumentFile(QString::fromStdString(path)), nullptr); // into the list
             ASSERT_NE(theApp.OpenDocumentFile(QString::fromStdString(m_dir / "other.snarv")), nullptr);
             Select("d\\");
             CMainFrame* frame = m_run->Frame();
             frame->UpdateRecentFileMenu();
             QAction* entry = nullptr;
             for (QAction* action : test::FileMenu(frame)->actions())
                 if (action->data().toInt() >= ID_FILE_MRU_FIRST && action->toolTip().endsWith("recent.snarv"))
                     entry = action;
             ASSERT_NE(entry, nullptr);
             entry->trigger();
             test::ProcessEvents();
         }},
        {"a drop from a file manager",
         [&](const std::string& path) {
             QMimeData data;
             data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
             QDragEnterEvent enter(QPoint(300, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(m_run->Frame(), &enter);
             ASSERT_TRUE(enter.isAccepted());
             QDropEvent drop(QPointF(300, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(m_run->Frame(), &drop);
             test::ProcessEvents();
         }},
    };
    // The command line first.
    Start({QString::fromStdString(Write("start.snarv", kMixed))});
    test::ProcessEvents();
    {
        SCOPED_TRACE("the command line");
        ExpectArchiveItemListed("start.snarv");
    }
    Write("other.snarv", {{"d\\x.txt", "x"}});
    const std::map<std::string, std::string> names = {
        {"File > Open", "picked.snarv"}, {"the recent list", "recent.snarv"}, {"a drop from a file manager", "dropped.snarv"}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        ASSERT_NE(theApp.OpenDocumentFile(QString::fromStdString(m_dir / "other.snarv")), nullptr);
        test::ProcessEvents();
        Select("d\\");
        ASSERT_EQ(Column(0), (std::vector<QString>{"x.txt"}));
        const std::string path = Write(names.at(way.what), kMixed);
        way.open(path);
        EXPECT_EQ(theApp.GetDocument()->GetPath(), fs::canonical(path).string());
        ExpectArchiveItemListed(QString::fromStdString(names.at(way.what)));
        EXPECT_EQ(TreeLabels(), (std::vector<QString>{"docs", "  img", "empty", "  a", "  b", "  c", "one", "  only",
                                                      "tools"}));
    }
}

TEST_F(TreeFindTest, UnsnarvFolderOnTheArchivesItemWritesWhatUnsnarvAllWrites)
{
    Open(kMixed);
    const std::string viaItem = Target("item");
    EXPECT_TRUE(UnsnarvFolder("", viaItem).empty());
    const std::string viaAll = Target("all");
    CFolderDialog::SetNextResultForTesting(viaAll);
    EXPECT_TRUE(test::CollectMessageBoxes([&] { QTest::keyClick(m_run->Frame(), Qt::Key_U, Qt::ControlModifier); })
                    .empty());
    const std::vector<std::string> written = test::ListTree(viaItem);
    EXPECT_EQ(written, test::ListTree(viaAll));
    // The files without a folder too, which no folder's command reaches.
    EXPECT_EQ(test::ReadBytes(viaItem + "/readme.txt"), "top");
    EXPECT_EQ(test::ReadBytes(viaItem + "/NOTES.txt"), "no folder");
    EXPECT_EQ(test::ReadBytes(viaItem + "/docs/img/logo.png"), "png");
}

TEST_F(TreeFindTest, AFolderWithoutFilesSaysWhatIsBelowIt)
{
    Open(kMixed);
    QAbstractItemModelTester tester(List()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    struct Row {
        const char* folder;
        const char* placeholder; // "": rows instead
    };
    const Row rows[] = {
        {"empty\\", "No files here; 3 folders below"},
        {"one\\", "No files here; 1 folder below"},
        {"one\\only\\", ""},
        {"docs\\", ""},
        {"empty\\a\\", ""},
    };
    Tree()->expandAll();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.folder);
        Select(row.folder);
        const QString expected = QString::fromUtf8(row.placeholder);
        EXPECT_EQ(List()->PlaceholderText(), expected);
        ASSERT_NE(Placeholder(), nullptr);
        EXPECT_EQ(Placeholder()->isVisible(), !expected.isEmpty());
        EXPECT_EQ(Column(0).empty(), !expected.isEmpty());
        if (!expected.isEmpty()) {
            EXPECT_EQ(test::AccessibleName(Placeholder()), expected); // what a screen reader reads
            // The mouse goes through it: a right-click still reaches the list's menu.
            EXPECT_TRUE(Placeholder()->testAttribute(Qt::WA_TransparentForMouseEvents));
        }
    }
}

TEST_F(TreeFindTest, CtrlFFindsFilesInEveryFolderAndEscapeGoesBackToTheFolder)
{
    Open(kMixed);
    QAbstractItemModelTester tester(List()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    Select("tools\\");
    ASSERT_NE(FindField(), nullptr);
    EXPECT_FALSE(FindField()->isVisible());
    // View > Find... names the key.
    QAction* find = m_run->Frame()->findChild<QAction*>(QStringLiteral("findAction"));
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->text(), QStringLiteral("&Find...\tCtrl+F"));
    EXPECT_EQ(find->parent(), m_run->Frame());

    PressCtrlF();

    // Each key answers at once; letter case aside; every folder and the top level.
    struct Step {
        const char* typed; // appended; "\b" takes one character back
        std::vector<QString> names;
        std::vector<QString> paths;
    };
    const Step steps[] = {
        {"RE", {"Read.me", "readme.txt", "thread.c"}, {"docs\\", "", "tools\\"}},
        {"a", {"Read.me", "readme.txt", "thread.c"}, {"docs\\", "", "tools\\"}},
        {"d", {"Read.me", "readme.txt", "thread.c"}, {"docs\\", "", "tools\\"}},
        {".", {"Read.me", "thread.c"}, {"docs\\", "tools\\"}},
        {"M", {"Read.me"}, {"docs\\"}},
        {"x", {}, {}},
        {"\b", {"Read.me"}, {"docs\\"}},
        {"\b", {"Read.me", "thread.c"}, {"docs\\", "tools\\"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string("after ") + step.typed + " the field holds " + FindField()->text().toStdString());
        if (std::string(step.typed) == "\b")
            QTest::keyClick(FindField(), Qt::Key_Backspace);
        else
            Type(QString::fromUtf8(step.typed));
        EXPECT_TRUE(List()->IsFinding());
        EXPECT_EQ(Column(0), step.names);
        EXPECT_EQ(Column(2), step.paths);
        EXPECT_EQ(List()->PlaceholderText().isEmpty(), !step.names.empty());
    }
    EXPECT_EQ(FindField()->text(), QStringLiteral("REad."));
    Type("zz");
    EXPECT_EQ(List()->PlaceholderText(), QStringLiteral("No file names contain \"REad.zz\""));
    EXPECT_TRUE(Placeholder()->isVisible());
    QTest::keyClick(FindField(), Qt::Key_Backspace);
    QTest::keyClick(FindField(), Qt::Key_Backspace);
    EXPECT_FALSE(Placeholder()->isVisible());

    // A found row unpacks as the rows of a folder do.
    const std::string out = Target("found");
    EXPECT_TRUE(UnsnarvFiles({1}, out).empty());
    EXPECT_EQ(test::ListTree(out), (std::vector<std::string>{"thread.c"}));
    EXPECT_EQ(test::ReadBytes(out + "/thread.c"), "c");

    // And opens as they do: Enter on a found row hands that file to the desktop.
    RecordingDesktop desktop;
    DesktopOpener::SetForTesting(&desktop);
    List()->SelectItems({0});
    List()->setFocus();
    QTest::keyClick(List(), Qt::Key_Return);
    DesktopOpener::SetForTesting(nullptr);
    EXPECT_EQ(desktop.opened, (std::vector<std::pair<std::string, std::string>>{{"Read.me", "doc"}}));

    // Escape: the field goes, the list shows the selected folder again.
    FindField()->setFocus();
    QTest::keyClick(FindField(), Qt::Key_Escape);
    EXPECT_FALSE(FindField()->isVisible());
    EXPECT_FALSE(List()->IsFinding());
    EXPECT_EQ(Column(0), (std::vector<QString>{"thread.c"}));
    EXPECT_EQ(Column(2), (std::vector<QString>{"tools\\"}));

    // An empty field lists the folder too, and keeps the field.
    PressCtrlF();
    Type("png");
    EXPECT_EQ(Column(0), (std::vector<QString>{"logo.png"}));
    EXPECT_EQ(Column(2), (std::vector<QString>{"docs\\img\\"}));
    for (int k = 0; k < 3; ++k)
        QTest::keyClick(FindField(), Qt::Key_Backspace);
    EXPECT_TRUE(FindField()->isVisible());
    EXPECT_EQ(Column(0), (std::vector<QString>{"thread.c"}));

    // Choosing a folder in the tree ends the search and empties the field.
    Type("no");
    EXPECT_EQ(Column(0), (std::vector<QString>{"\\NOTES.txt"}));
    Select("docs\\");
    EXPECT_FALSE(FindField()->isVisible());
    EXPECT_TRUE(FindField()->text().isEmpty());
    EXPECT_EQ(Column(0), (std::vector<QString>{"Read.me"}));

    // Escape in the list while it shows what was found.
    PressCtrlF();
    Type("o");
    EXPECT_EQ(Column(0), (std::vector<QString>{"\\NOTES.txt", "logo.png"})); // files only, no folder "only"
    List()->setFocus();
    QTest::keyClick(List(), Qt::Key_Escape);
    EXPECT_FALSE(FindField()->isVisible());
    EXPECT_EQ(Column(0), (std::vector<QString>{"Read.me"}));
}

TEST_F(TreeFindTest, AnotherArchiveEndsTheSearchAndIsSearchedItself)
{
    Open(kMixed);
    PressCtrlF();
    Type("read");
    ASSERT_EQ(Column(0).size(), 3u);
    Open({{"x\\Reader.txt", "r"}, {"y.txt", "y"}});
    EXPECT_FALSE(FindField()->isVisible());
    EXPECT_FALSE(List()->IsFinding());
    EXPECT_EQ(Column(0), (std::vector<QString>{"y.txt"}));
    PressCtrlF();
    Type("read");
    EXPECT_EQ(Column(0), (std::vector<QString>{"Reader.txt"}));
    EXPECT_EQ(Column(2), (std::vector<QString>{"x\\"}));
}

TEST_F(TreeFindTest, AScreenReaderHearsTheTreesColumnAsFoldersAndTheFieldByItsName)
{
    Open(kMixed);
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(Tree());
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->tableInterface(), nullptr);
    EXPECT_EQ(tree->tableInterface()->columnDescription(0), QStringLiteral("Folders"));
    QAccessibleInterface* cell = tree->tableInterface()->cellAt(0, 0);
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->tableCellInterface(), nullptr);
    // Qt makes the header cells for the caller without keeping them: the cache takes them over here.
    const QList<QAccessibleInterface*> headers = cell->tableCellInterface()->columnHeaderCells();
    for (QAccessibleInterface* header : headers) {
        const QAccessible::Id id = QAccessible::registerAccessibleInterface(header);
        EXPECT_EQ(header->text(QAccessible::Name), QStringLiteral("Folders"));
        QAccessible::deleteAccessibleInterface(id);
    }
    EXPECT_EQ(test::AccessibleName(Tree()), QStringLiteral("Folders"));

    PressCtrlF();
    EXPECT_EQ(test::AccessibleName(FindField()), QStringLiteral("Find files"));
}

TEST_F(TreeFindTest, AKeyThatFindsTheSameFilesKeepsTheSelectionAndTheCurrentRow)
{
    Open(kMixed);
    PressCtrlF();
    Type("re");
    ASSERT_EQ(Column(0), (std::vector<QString>{"Read.me", "readme.txt", "thread.c"}));
    EXPECT_EQ(Column(4), (std::vector<QString>{"1", "0", "4"})); // each found file's own number
    List()->SelectItems({1});
    ASSERT_EQ(List()->GetSelectedCount(), 1);
    // "rea" and "read" find the same three files: the chosen one stays chosen.
    for (const char* typed : {"a", "d"}) {
        SCOPED_TRACE(std::string("after ") + typed);
        Type(typed);
        EXPECT_EQ(Column(0), (std::vector<QString>{"Read.me", "readme.txt", "thread.c"}));
        EXPECT_EQ(List()->GetSelectedCount(), 1);
        EXPECT_EQ(List()->GetNextSelectedItem(-1), 1);
        EXPECT_EQ(List()->currentIndex().row(), 1);
    }
    // Other files found are other rows: nothing of them is chosen yet.
    Type(".");
    EXPECT_EQ(Column(0), (std::vector<QString>{"Read.me", "thread.c"}));
    EXPECT_EQ(List()->GetSelectedCount(), 0);
    // No file holds the text: the list says so for each text typed, though its rows stay none.
    Type("x");
    EXPECT_EQ(List()->PlaceholderText(), QStringLiteral("No file names contain \"read.x\""));
    Type("y");
    EXPECT_EQ(List()->PlaceholderText(), QStringLiteral("No file names contain \"read.xy\""));
}

TEST_F(TreeFindTest, OpeningFindLeavesTheListAsItWas)
{
    // More files than the list shows at once, so that it is scrolled.
    std::vector<StoredFile> files = {{"other\\note.txt", "n"}};
    for (int i = 0; i < 300; ++i)
        files.push_back({"many\\f" + std::to_string(1000 + i) + ".txt", std::string(static_cast<std::size_t>(i % 7), 'x')});
    Open(files);
    Select("many\\");
    const std::vector<QString> names = Column(0);
    ASSERT_EQ(names.size(), 300u);
    // Row 40 clicked, Shift+Down three times: rows 40 to 43 chosen, 43 current.
    List()->setFocus();
    List()->scrollTo(List()->model()->index(40, 0), QAbstractItemView::PositionAtTop);
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, List()->visualRect(List()->model()->index(40, 0)).center());
    for (int k = 0; k < 3; ++k)
        QTest::keyClick(List(), Qt::Key_Down, Qt::ShiftModifier);
    const auto chosen = [&] {
        std::vector<int> rows;
        for (int row = List()->GetNextSelectedItem(-1); row >= 0; row = List()->GetNextSelectedItem(row))
            rows.push_back(row);
        return rows;
    };
    ASSERT_EQ(chosen(), (std::vector<int>{40, 41, 42, 43}));
    ASSERT_EQ(List()->currentIndex().row(), 43);
    const int scrolled = List()->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    const QString summary = List()->SelectionSummary();

    PressCtrlF(); // reads the names for searching, with all the files behind the list
    EXPECT_FALSE(List()->IsFinding());
    EXPECT_EQ(Column(0), names);
    EXPECT_EQ(Column(2), std::vector<QString>(300, QStringLiteral("many\\")));
    EXPECT_EQ(chosen(), (std::vector<int>{40, 41, 42, 43}));
    EXPECT_EQ(List()->currentIndex().row(), 43);
    EXPECT_EQ(List()->currentIndex().column(), 0);
    EXPECT_EQ(List()->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(List()->SelectionSummary(), summary);
    EXPECT_EQ(QApplication::focusWidget(), FindField());

    // Escape before any key: the same still, and Shift+Down goes on from where the choice began.
    QTest::keyClick(FindField(), Qt::Key_Escape);
    EXPECT_EQ(Column(0), names);
    EXPECT_EQ(chosen(), (std::vector<int>{40, 41, 42, 43}));
    ASSERT_EQ(QApplication::focusWidget(), List());
    QTest::keyClick(List(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(chosen(), (std::vector<int>{40, 41, 42, 43, 44}));
    EXPECT_EQ(List()->currentIndex().row(), 44);

    // Searching finds every file still, the found rows are chosen anew, and
    // Escape lists the folder again.
    PressCtrlF();
    Type("f1");
    EXPECT_EQ(Column(0), names);
    EXPECT_EQ(List()->GetSelectedCount(), 0);
    QTest::keyClick(FindField(), Qt::Key_Escape);
    EXPECT_EQ(Column(0), names);
}

} // namespace
} // namespace vantrel

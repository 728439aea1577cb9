// SPDX-License-Identifier: GPL-3.0-or-later
// Browsing an archive through the real window: the folder tree built from the
// scratch skeleton and the file list of the selected folder.
#include <filesystem>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "ArchiveBuilder.h"
#include "ArchiveWindowTest.h"
#include "ExplorerHarness.h"
#include "QtPrinters.h"
#include "TestFiles.h"
#include "WindowParts.h"
#include "app/VantrelExplorerApp.h"
#include "app/VantrelExplorerDoc.h"
#include "views/LeftView.h"
#include "views/MainFrame.h"
#include "views/VantrelExplorerView.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::BuildArchive;
using test::BuildRawArchive;
using test::ExplorerRun;
using test::RawEntryFor;
using test::StoredFile;

using BrowseTest = test::ArchiveWindowTest;

TEST_F(BrowseTest, TreeShowsTheSkeletonAndTheListTheSelectedFolderSortedByName)
{
    Open({{"readme.txt", "top"},
          {"docs\\b.txt", "bb"},
          {"docs\\A.txt", std::string(1025, 'a')},
          {"docs\\c.txt", std::string(1048577, 'c')},
          {"docs\\img\\logo.png", std::string(1024, 'l')},
          {"docs\\img\\sound.mp3", std::string(1048576, 's')},
          {"Docs\\other.nfo", "o"},
          {"a\\b\\x.txt", "x"},
          {"\\readme.txt", "no folder"},
          {"tools\\setup.exe", "exe"}});
    EXPECT_EQ(TreeLabels(), (std::vector<QString>{"a", "  b", "Docs", "docs", "  img", "tools"}));
    // The archive's own item is selected at the open and lists the files that
    // no folder holds: the top-level readme and the folderless \readme.txt.
    EXPECT_EQ(Tree()->currentIndex(), Tree()->ArchiveItem());
    EXPECT_EQ(Column(0), (std::vector<QString>{"\\readme.txt", "readme.txt"}));
    EXPECT_EQ(Column(2), (std::vector<QString>{"", ""}));
    EXPECT_EQ(Column(4), (std::vector<QString>{"8", "0"}));
    QAbstractItemModelTester treeTester(Tree()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester listTester(List()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    Select("docs\\");
    EXPECT_EQ(Column(0), (std::vector<QString>{"A.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(Column(1), (std::vector<QString>{"1 KB", "2", "1.00 MB"}));
    EXPECT_EQ(Column(2), (std::vector<QString>{"docs\\", "docs\\", "docs\\"}));
    EXPECT_EQ(Column(3), (std::vector<QString>{"5", "3", "1030"}));
    EXPECT_EQ(Column(4), (std::vector<QString>{"2", "1", "3"}));
    const QModelIndex first = List()->model()->index(0, 0);
    EXPECT_EQ(first.data(FileListModel::KindRole).toInt(), 3);
    EXPECT_FALSE(first.data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(List()->model()->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
              Qt::AlignRight);

    Select("docs\\img\\");
    EXPECT_EQ(Column(0), (std::vector<QString>{"logo.png", "sound.mp3"}));
    EXPECT_EQ(Column(1), (std::vector<QString>{"1024", "1024 KB"}));
    EXPECT_EQ(List()->model()->index(1, 0).data(FileListModel::KindRole).toInt(), 4);

    Select("Docs\\"); // a folder of its own, told apart by letter case
    EXPECT_EQ(Column(0), (std::vector<QString>{"other.nfo"}));

    Select("a\\"); // holds only a subfolder
    EXPECT_TRUE(Column(0).empty());
    Select("a\\b\\");
    EXPECT_EQ(Column(0), (std::vector<QString>{"x.txt"}));

    // Neither the top-level readme nor the folderless \readme.txt shows in a folder.
    for (const std::string folder : {"docs\\", "docs\\img\\", "Docs\\", "a\\b\\", "tools\\"}) {
        Select(folder);
        for (const QString& name : Column(0))
            EXPECT_FALSE(name.contains("readme")) << folder;
    }
    // The keys walk the tree, and the list follows every step.
    Tree()->expandAll();
    Select("docs\\img\\");
    struct Step {
        Qt::Key key;
        const char* folder;
        std::vector<QString> listed;
    };
    const Step steps[] = {
        {Qt::Key_Home, "", {"\\readme.txt", "readme.txt"}},
        {Qt::Key_Down, "a\\", {}},
        {Qt::Key_Down, "a\\b\\", {"x.txt"}},
        {Qt::Key_Down, "Docs\\", {"other.nfo"}},
        {Qt::Key_Down, "docs\\", {"A.txt", "b.txt", "c.txt"}},
        {Qt::Key_Down, "docs\\img\\", {"logo.png", "sound.mp3"}},
        {Qt::Key_Down, "tools\\", {"setup.exe"}},
        {Qt::Key_Down, "tools\\", {"setup.exe"}}, // the last item stays
        {Qt::Key_Up, "docs\\img\\", {"logo.png", "sound.mp3"}},
        {Qt::Key_Up, "docs\\", {"A.txt", "b.txt", "c.txt"}},
        {Qt::Key_End, "tools\\", {"setup.exe"}},
        {Qt::Key_Home, "", {"\\readme.txt", "readme.txt"}},
    };
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        const Step& step = steps[k];
        SCOPED_TRACE("step " + std::to_string(k) + " to " + step.folder);
        QTest::keyClick(Tree(), step.key);
        EXPECT_EQ(Tree()->GetItemPath(Tree()->currentIndex(), ""), step.folder);
        EXPECT_EQ(Column(0), step.listed);
    }
}

TEST_F(BrowseTest, FolderSiblingsStandInNameOrderWithTheListsCollation)
{
    // Stored against name order, letter case and digit runs mixed, so that
    // neither the archive's order nor the disk's can pass for name order.
    const std::vector<std::string> top = {"gamma10", "Gamma2", "beta", "B", "alpha", "Alpha", "9", "10"};
    const std::vector<std::string> below = {"z", "Y", "x02", "x1"};
    std::vector<StoredFile> files;
    for (const std::string& name : top)
        files.push_back({name + "\\f.txt", "f"});
    for (const std::string& name : below)
        files.push_back({"alpha\\" + name + "\\f.txt", "f"});
    // The same names once more, as files of one folder, for the list.
    for (const std::string& name : top)
        files.push_back({"names\\" + name, "n"});
    Open(files);
    EXPECT_EQ(TreeLabels(), (std::vector<QString>{"9", "10", "Alpha", "alpha", "  x1", "  x02", "  Y", "  z", "B",
                                                  "beta", "Gamma2", "gamma10", "names"}));
    Select("names\\");
    std::vector<QString> topLevel;
    const QModelIndex archive = Tree()->ArchiveItem();
    for (int row = 0; row + 1 < Tree()->model()->rowCount(archive); ++row)
        topLevel.push_back(Tree()->model()->index(row, 0, archive).data().toString());
    EXPECT_EQ(Column(0), topLevel);
}

TEST_F(BrowseTest, WhatTheTreeHighlightsIsWhatTheListShows)
{
    // The current item is highlighted, shows the open folder and is the one listed;
    // without a current item nothing is highlighted and nothing listed.
    auto expectAgreement = [&](const std::vector<QString>& listed) {
        const QModelIndex current = Tree()->currentIndex();
        EXPECT_EQ(Column(0), listed);
        if (!current.isValid()) {
            EXPECT_TRUE(Tree()->selectionModel()->selectedIndexes().isEmpty());
            EXPECT_TRUE(listed.empty());
            return;
        }
        // Selected is what draws the highlight and the item's open-folder picture.
        EXPECT_EQ(Tree()->selectionModel()->selectedIndexes(), QModelIndexList{current});
    };
    // The frame gives the tree the focus at the start, the archive's item current.
    Open({{"b\\x.txt", "x"}, {"a\\y.txt", "y"}});
    ASSERT_EQ(QApplication::focusWidget(), Tree());
    ASSERT_TRUE(Tree()->currentIndex().isValid());
    EXPECT_EQ(Tree()->currentIndex(), Tree()->ArchiveItem());
    expectAgreement({});

    // The focus comes back into a tree just rebuilt for another archive.
    m_run->Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_run->Frame()));
    QTest::keyClick(Tree(), Qt::Key_F6);
    ASSERT_EQ(QApplication::focusWidget(), List());
    Open({{"d\\z.txt", "z"}, {"c\\w.txt", "w"}});
    EXPECT_EQ(Tree()->currentIndex(), Tree()->ArchiveItem());
    expectAgreement({});
    QTest::keyClick(List(), Qt::Key_F6);
    ASSERT_EQ(QApplication::focusWidget(), Tree());
    EXPECT_EQ(Tree()->currentIndex(), Tree()->ArchiveItem());
    expectAgreement({});
    QTest::keyClick(Tree(), Qt::Key_Down);
    EXPECT_EQ(Tree()->GetItemPath(Tree()->currentIndex(), ""), "c\\");
    expectAgreement({"w.txt"});

    // Ctrl+click on the listed folder leaves it highlighted.
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, Qt::ControlModifier, LabelOf("c\\"));
    expectAgreement({"w.txt"});
    Select("d\\");
    expectAgreement({"z.txt"});
}

TEST_F(BrowseTest, RowsShowSignedPositionsAndCarryWhatUnpackingNeeds)
{
    // Its data is not there: the open says so (OpenMessagesTest tells the words).
    const std::vector<test::SeenBox> boxes = test::CollectMessageBoxes([&] {
        OpenBytes(BuildRawArchive(3, {RawEntryFor("d\\big", INT32_MAX), RawEntryFor("d\\next", 5),
                                      RawEntryFor("d\\\xE9t\xE9.txt", 1)}));
    });
    EXPECT_EQ(boxes.size(), 1u);
    Select("d\\");
    // The accented name sorts with the plain e, as users read it.
    EXPECT_EQ(Column(0), (std::vector<QString>{"big", QString::fromUtf8("\xC3\xA9t\xC3\xA9.txt"), "next"}));
    EXPECT_EQ(Column(3), (std::vector<QString>{"0", "-2147483644", "2147483647"}));
    const QModelIndex accented = List()->model()->index(1, 0);
    EXPECT_EQ(accented.data(FileListModel::NameBytesRole).toByteArray(), QByteArray("\xE9t\xE9.txt"));
    EXPECT_EQ(accented.data(FileListModel::SizeRole).toInt(), 1);
    EXPECT_EQ(List()->model()->index(0, 1).data().toString(), "2048.00 MB");
}

TEST_F(BrowseTest, RightClickOnAFolderSelectsListsAndRemembersItOthersDoNot)
{
    Open({{"art\\maps\\town\\y.txt", "y"}, {"art\\maps\\w.txt", "w"}, {"zz\\z.txt", "z"}});
    Tree()->expandAll();
    Select("zz\\");
    theApp.m_strContextFolder = "unchanged";

    QStringList offered;
    const bool menu = test::WithPopupMenu(
        [&] { QTest::mouseClick(Tree()->viewport(), Qt::RightButton, {}, LabelOf("art\\maps\\")); },
        [&](QMenu* popup) {
            for (QAction* action : popup->actions())
                offered << action->text() + (action->isEnabled() ? "" : " (grayed)");
            popup->close();
        });
    ASSERT_TRUE(menu);
    EXPECT_EQ(offered, QStringList{"Unsnarv folder to..."});
    EXPECT_EQ(theApp.m_strContextFolder, "art\\maps\\");
    EXPECT_EQ(Tree()->currentIndex(), test::FindTreeItem(Tree(), "art\\maps\\"));
    EXPECT_EQ(Column(0), (std::vector<QString>{"w.txt"}));

    // Empty space below the items, the indentation left of an item, and the row
    // right of its label: no menu.
    const QPoint emptySpace(Tree()->viewport()->width() / 2, Tree()->viewport()->height() - 3);
    const QRect town = Tree()->visualRect(test::FindTreeItem(Tree(), "art\\maps\\town\\"));
    for (const QPoint& miss : {emptySpace, QPoint(town.left() - 4, town.center().y()),
                               QPoint(Tree()->viewport()->width() - 2, town.center().y())}) {
        const bool opened = test::WithPopupMenu(
            [&] {
                QTest::mouseClick(Tree()->viewport(), Qt::RightButton, {}, miss);
                test::ProcessEvents();
            },
            [](QMenu* popup) { popup->close(); });
        EXPECT_FALSE(opened) << miss.x() << "," << miss.y();
        EXPECT_EQ(theApp.m_strContextFolder, "art\\maps\\");
    }

    // From the keyboard the menu is the current folder's.
    Select("zz\\");
    Tree()->setFocus();
    EXPECT_TRUE(test::WithPopupMenu([&] { QTest::keyClick(Tree(), Qt::Key_F10, Qt::ShiftModifier); },
                                    [](QMenu* popup) { popup->close(); }));
    EXPECT_EQ(theApp.m_strContextFolder, "zz\\");
}

TEST_F(BrowseTest, AFolderDeeperOrLongerThanThePaneScrollsSidewaysIntoReach)
{
    // As in a desktop tree, the pane scrolls sideways instead of cutting items
    // off at its edge, where no click could reach them.
    std::string deep;
    for (int level = 0; level < 40; ++level)
        deep += "level" + std::to_string(level) + "\\";
    const std::string wide = std::string(200, 'w') + "\\";
    Open({{deep + "x.txt", "x"}, {wide + "y.txt", "y"}});
    Tree()->expandAll();
    test::ProcessEvents();
    EXPECT_GT(Tree()->horizontalScrollBar()->maximum(), 0);
    for (const std::string& folder : {deep, wide}) {
        SCOPED_TRACE(folder);
        ScrollToLabel(test::FindTreeItem(Tree(), folder));
        const QPoint label = LabelOf(folder);
        ASSERT_TRUE(Tree()->viewport()->rect().contains(label)) << label.x() << "," << label.y();
        const bool menu = test::WithPopupMenu(
            [&] { QTest::mouseClick(Tree()->viewport(), Qt::RightButton, {}, label); },
            [](QMenu* popup) { popup->close(); });
        EXPECT_TRUE(menu);
        EXPECT_EQ(theApp.m_strContextFolder, folder);
    }
}

TEST_F(BrowseTest, ListMenuIsGrayedWithoutSelectionAndOpensFromTheKeyboard)
{
    Open({{"d\\one.txt", "1"}, {"d\\two.txt", "2"}});
    Select("d\\");
    auto menuState = [&](const std::function<void()>& open) {
        QString state;
        const bool met = test::WithPopupMenu(open, [&](QMenu* popup) {
            QAction* action = popup->findChild<QAction*>("unsnarvFilesAction");
            state = action ? action->text() + (action->isEnabled() ? " enabled" : " grayed") : "none";
            popup->close();
        });
        return met ? state : QString("no menu");
    };
    List()->clearSelection();
    const QPoint row = List()->visualRect(List()->model()->index(1, 0)).center();
    auto rightClick = [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, row, List()->viewport()->mapToGlobal(row));
        QApplication::sendEvent(List()->viewport(), &event);
    };
    EXPECT_EQ(menuState(rightClick), "Unsnarv files to... grayed");

    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      List()->visualRect(List()->model()->index(0, 0)).center());
    EXPECT_EQ(List()->GetSelectedCount(), 2);
    EXPECT_EQ(List()->GetNextSelectedItem(-1), 0);
    EXPECT_EQ(List()->GetNextSelectedItem(0), 1);
    EXPECT_EQ(List()->GetNextSelectedItem(1), -1);
    EXPECT_EQ(menuState(rightClick), "Unsnarv files to... enabled");
    EXPECT_EQ(menuState([&] { QTest::keyClick(List(), Qt::Key_F10, Qt::ShiftModifier); }),
              "Unsnarv files to... enabled");
    EXPECT_EQ(menuState([&] {
                  QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), QPoint());
                  QApplication::sendEvent(List()->viewport(), &event);
              }),
              "Unsnarv files to... enabled");
    // Ctrl+A stays the list's own: it selects every row.
    List()->clearSelection();
    List()->setFocus();
    QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(List()->GetSelectedCount(), 2);
    EXPECT_FALSE(List()->model()->flags(List()->model()->index(0, 0)) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(List()->header()->sectionsClickable());
}

TEST_F(BrowseTest, ASecondArchiveRebuildsTheTreeEmptiesTheListAndKeepsColumnWidths)
{
    Open({{"d\\one.txt", "1"}});
    const int w = List()->contentsRect().width();
    EXPECT_GT(w, 500); // the real width of the pane, not a default
    EXPECT_EQ(List()->columnWidth(0), w / 2);
    // The Size column no narrower than its longest text (ListFitTest measures it as the rows do).
    EXPECT_GE(List()->columnWidth(1), w / 8);
    EXPECT_GT(List()->columnWidth(1), List()->fontMetrics().horizontalAdvance("-2147483648"));
    EXPECT_EQ(List()->columnWidth(2), w / 4);
    EXPECT_EQ(List()->columnWidth(3), w / 8);
    EXPECT_EQ(List()->columnWidth(4), w / 8);
    List()->setColumnWidth(0, 77);
    Select("d\\");
    EXPECT_EQ(Column(0).size(), 1u);

    // A stray file in the skeleton is gone when the tree is next built.
    const fs::path stray = fs::path(theApp.m_strScratchRoot) / "d" / "stray.txt";
    test::WriteBytes(stray, "x");
    Open({{"e\\two.txt", "2"}, {"e\\f\\three.txt", "3"}});
    EXPECT_TRUE(Column(0).empty());
    EXPECT_EQ(List()->columnWidth(0), 77);
    EXPECT_EQ(TreeLabels(), (std::vector<QString>{"e", "  f"}));
    EXPECT_FALSE(fs::exists(stray));

    test::WriteBytes(fs::path(theApp.m_strScratchRoot) / "e" / "planted", "x");
    Open({{"e\\two.txt", "2"}});
    EXPECT_FALSE(fs::exists(fs::path(theApp.m_strScratchRoot) / "e" / "planted"));
    // Everything at the top level: no folder below the archive's item, which lists it.
    Open({{"top.txt", "t"}});
    EXPECT_TRUE(TreeLabels().empty());
    EXPECT_EQ(Column(0), (std::vector<QString>{"top.txt"}));
}

} // namespace
} // namespace vantrel

namespace vantrel {
namespace {

// An entry whose name ends with a backslash stands for its folder, which the
// tree shows: it is no file, and no folder's list shows a row for it.
TEST_F(BrowseTest, AFolderEntryShowsAsItsFolderAndAsNoRow)
{
    Open({{"d\\", ""}, {"d\\a.txt", "a"}, {"e\\", ""}, {"e\\f\\", ""}, {"d\\b.txt", "b"}});
    EXPECT_EQ(TreeLabels(), (std::vector<QString>{"d", "e", "  f"}));
    Select("d\\");
    EXPECT_EQ(Column(0), (std::vector<QString>{"a.txt", "b.txt"}));
    EXPECT_EQ(Column(4), (std::vector<QString>{"1", "4"}));
    Select("e\\");
    EXPECT_TRUE(Column(0).empty());
    Select("e\\f\\");
    EXPECT_TRUE(Column(0).empty());
}

} // namespace
} // namespace vantrel

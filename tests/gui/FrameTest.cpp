// SPDX-License-Identifier: GPL-3.0-or-later
// The main frame: menus, keys, status bar, splitter, about box, accessibility.
#include <QAccessible>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include "ArchiveBuilder.h"
#include "AccessibleTexts.h"
#include "ExplorerHarness.h"
#include "QtPrinters.h"
#include "TestFiles.h"
#include "WindowParts.h"
#include "app/AboutDlg.h"
#include "unpackui/UnpackProgress.h"
#include "app/VantrelExplorerApp.h"
#include "views/LeftView.h"
#include "views/MainFrame.h"
#include "views/VantrelExplorerView.h"

namespace vantrel {
namespace {

using test::ExplorerRun;

// Drives the running program through simulated clicks, hovers and keys, and checks what the window
// then shows. SetUp starts an ExplorerRun on emptied settings and leaves its frame in m_frame;
// m_run owns the run, so a test that starts another one has to fetch m_frame again. Menus are
// looked up by object name and their items by position, which ties the tests to the order of the
// menus. Dialogs are read and closed from a callback while they are open. Most results arrive
// through the event loop, so the tests process events or poll before they compare.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings outlive a run, and the frame takes its size and splitter position from them.
        // They must be emptied before the run is built, or a test would start with the layout an
        // earlier one left behind.
        QSettings(QStringLiteral("Vantrel"), QStringLiteral("VantrelExplorer")).clear();
        m_run = std::make_unique<ExplorerRun>();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use m_frame
        // without checking it.
        ASSERT_TRUE(m_run->Started());
        m_frame = m_run->Frame();
        // The focus tests need an active window with settled focus: the F6 test asserts that the
        // tree has it from the start.
        m_frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame));
        test::ProcessEvents();
    }
    // The name is the menu's object name, not its title. An unknown name gives null, and Item and
    // OpenMenu use the result unchecked.
    QMenu* Menu(const char* name) const { return m_frame->findChild<QMenu*>(QString::fromLatin1(name)); }
    // The index counts separators too: in the File menu 2 is a separator and 5 is the exit item.
    // value() gives null for an index past the end.
    QAction* Item(const char* menu, int index) const { return Menu(menu)->actions().value(index); }
    // Clicks the title in the menu bar instead of popping the menu up directly, so that the bar
    // goes through the same states as under a user's hand. A failed wait leaves only this helper;
    // the calling test runs on.
    void OpenMenu(QMenu* menu)
    {
        QMenuBar* bar = m_frame->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    }
    /// Texts of the about box while it is open, then closes it with `close`.
    QStringList AboutBoxTexts(const std::function<void()>& trigger,
                              const std::function<void(QDialog*)>& close)
    {
        QStringList texts;
        // The result holds title, version text and contact text, in this order. It stays empty
        // when no about box appears, which the Ctrl+A test for the file list relies on.
        test::WithModalDialogs(trigger, [&](QWidget* modal) {
            auto* about = qobject_cast<CAboutDlg*>(modal);
            // Some other dialog is rejected so that the test does not hang on it. The list then
            // stays empty and `close` is not called.
            if (!about) {
                static_cast<QDialog*>(modal)->reject();
                return;
            }
            texts.append(about->windowTitle());
            for (const char* name : {"versionText", "contactText"})
                texts.append(about->findChild<QLabel*>(QString::fromLatin1(name))->text());
            close(about);
        });
        return texts;
    }

    std::unique_ptr<ExplorerRun> m_run;
    CMainFrame* m_frame = nullptr;
};

// Qt shows the part of a text after the tab in the shortcut column but makes no key of it. That is
// why an item's text and its shortcut are checked separately.
TEST_F(FrameTest, MenusHoldTheItemsWithTheirKeyHints)
{
    QMenuBar* bar = m_frame->menuBar();
    QStringList titles;
    for (QAction* action : bar->actions())
        titles.append(action->text());
    EXPECT_EQ(titles, (QStringList{"&File", "&View", "&Help"}));
    EXPECT_EQ(Item("fileMenu", 0)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(Item("fileMenu", 1)->text(), QStringLiteral("Unsnarv &all to...\tCtrl+U"));
    EXPECT_EQ(Item("fileMenu", 1)->shortcut(), QKeySequence(QStringLiteral("Ctrl+U")));
    EXPECT_EQ(Item("fileMenu", 5)->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    EXPECT_EQ(Item("viewMenu", 0)->text(), QStringLiteral("Status&bar"));
    EXPECT_TRUE(Item("viewMenu", 0)->isCheckable());
    // A checked item from the start matches the status bar, which is visible in a fresh run.
    EXPECT_TRUE(Item("viewMenu", 0)->isChecked());
    EXPECT_EQ(Item("helpMenu", 0)->text(), QStringLiteral("&About VantrelExplorer...\tCtrl+A"));
    EXPECT_EQ(Item("helpMenu", 0)->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
}

// Walks the File menu with the mouse and the other two with the keyboard, because both ways of
// highlighting an item have to set the prompt. After each menu closes, the pane must be back at
// "Ready".
TEST_F(FrameTest, StatusBarShowsThePromptOfTheHighlightedItemAndReadyAfter)
{
    EXPECT_EQ(test::StatusText(m_frame), QStringLiteral("Ready"));
    QMenu* file = Menu("fileMenu");
    OpenMenu(file);
    // Popup titles and the space between items show an empty pane.
    EXPECT_EQ(test::StatusText(m_frame), QString());
    struct Row {
        const char* menu;
        int index;
        const char* prompt;
    };
    for (const Row& row : {Row{"fileMenu", 0, "Opens a archive file."},
                           Row{"fileMenu", 1, "Unsnarv every file of the archive into a folder."},
                           Row{"fileMenu", 5, "Exit the application."}}) {
        SCOPED_TRACE(row.prompt);
        QMenu* menu = Menu(row.menu);
        // The item's rectangle is in the popup's own coordinates, which is what mouseMove expects.
        QTest::mouseMove(menu, menu->actionGeometry(menu->actions()[row.index]).center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return test::StatusText(m_frame) == QLatin1String(row.prompt); }))
            << test::StatusText(m_frame).toStdString();
    }
    // Escape goes to the popup first and then to the menu bar, where a title can stay highlighted
    // after its popup has closed. hide() covers a popup that is still up.
    QTest::keyClick(file, Qt::Key_Escape);
    QTest::keyClick(m_frame->menuBar(), Qt::Key_Escape);
    file->hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::StatusText(m_frame) == QLatin1String("Ready"); }))
        << test::StatusText(m_frame).toStdString();

    for (auto [menu, prompt] : {std::pair{"viewMenu", "Hide or show the statusbar."},
                                std::pair{"helpMenu", "Shows information about the application."}}) {
        SCOPED_TRACE(prompt);
        QMenu* popup = Menu(menu);
        OpenMenu(popup);
        // In a freshly opened popup the Down key highlights the first item, whatever the position
        // of the mouse.
        QTest::keyClick(popup, Qt::Key_Down);
        // prompt comes from a structured binding, which a lambda cannot capture in C++17, hence
        // the copy made by the init capture.
        EXPECT_TRUE(QTest::qWaitFor([&, prompt = prompt] { return test::StatusText(m_frame) == QLatin1String(prompt); }))
            << test::StatusText(m_frame).toStdString();
        popup->hide();
        // Compared without waiting, so "Ready" has to be back by the time hide() returns.
        EXPECT_EQ(test::StatusText(m_frame), QStringLiteral("Ready"));
    }
}

TEST_F(FrameTest, HoveringTheGrayedRecentFilePlaceholderShowsItsPrompt)
{
    // A menu takes no hover at the point where the mouse was when it opened.
    QTest::mouseMove(test::FileList(m_frame), QPoint(5, 5));
    QMenu* file = Menu("fileMenu");
    OpenMenu(file);
    // Found by object name, so the placeholder may move within the menu.
    QAction* place = file->findChild<QAction*>(QStringLiteral("recentFilePlace"));
    ASSERT_NE(place, nullptr);
    ASSERT_TRUE(place->isVisible());
    // Being disabled is the point of the test: an enabled item would get its prompt on the
    // ordinary path that the previous test covers.
    ASSERT_FALSE(place->isEnabled());
    auto hover = [&](QAction* action) { QTest::mouseMove(file, file->actionGeometry(action).center()); };
    struct Step {
        QAction* action;
        const char* status;
    };
    // Here too 0 is the open item, 2 a separator and 5 the exit item.
    const QList<QAction*> items = file->actions();
    // From nothing, from an enabled item and onto a separator again.
    for (const Step& step : {Step{place, "Open the archive."}, Step{items[0], "Opens a archive file."},
                             Step{place, "Open the archive."}, Step{items[2], ""}, Step{place, "Open the archive."},
                             Step{items[5], "Exit the application."}}) {
        SCOPED_TRACE(step.action->text().toStdString());
        hover(step.action);
        EXPECT_TRUE(QTest::qWaitFor([&] { return test::StatusText(m_frame) == QLatin1String(step.status); }))
            << test::StatusText(m_frame).toStdString();
    }
    // Puts the mouse back on the grayed item, so that the menu closes from there and its prompt
    // has to give way to "Ready".
    hover(place);
    file->hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::StatusText(m_frame) == QLatin1String("Ready"); }))
        << test::StatusText(m_frame).toStdString();
}

TEST_F(FrameTest, ViewStatusBarHidesAndShowsItAndTheSplitterTakesTheHeight)
{
    QStatusBar* bar = m_frame->statusBar();
    QAction* toggle = Item("viewMenu", 0);
    ASSERT_TRUE(bar->isVisible());
    // Taken while the bar is visible, as the height to which the splitter must return exactly at
    // the end.
    const int splitterHeight = test::Splitter(m_frame)->height();
    toggle->trigger();
    // The layout is redone in the event loop; read earlier, the splitter could still have its old
    // height.
    test::ProcessEvents();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(toggle->isChecked());
    // How much is gained depends on style and font, so only growth is asked for here.
    EXPECT_GT(test::Splitter(m_frame)->height(), splitterHeight);
    toggle->trigger();
    test::ProcessEvents();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(test::Splitter(m_frame)->height(), splitterHeight);
}

TEST_F(FrameTest, TheLeftPaneStartsTwoHundredPixelsWideAndKeepsItOnResize)
{
    QSplitter* splitter = test::Splitter(m_frame);
    EXPECT_EQ(splitter->sizes().value(0), 200);
    EXPECT_EQ(test::FolderTree(m_frame)->parentWidget(), splitter);
    // The cast gives both sides of the comparison the same pointer type.
    EXPECT_EQ(splitter->widget(0), static_cast<QWidget*>(test::FolderTree(m_frame)));
    // The right pane: the list, below the find field that shows only while it is used.
    EXPECT_EQ(splitter->widget(1), test::FileList(m_frame)->parentWidget());
    EXPECT_EQ(splitter->widget(1)->objectName(), QStringLiteral("filePane"));
    // The right pane has to give up all of the 100 pixels, since the tree is expected to stay at
    // 200.
    m_frame->resize(m_frame->width() - 100, m_frame->height());
    test::ProcessEvents();
    EXPECT_EQ(splitter->sizes().value(0), 200);
    // Equal heights show that the hidden find field takes no room above the list.
    EXPECT_EQ(test::FolderTree(m_frame)->height(), test::FileList(m_frame)->height());
}

// With two panes, forward and backward both lead to the other one, so two presses of either key
// come back to the tree. Each key is sent to the pane that should have the focus at that moment.
TEST_F(FrameTest, F6AndShiftF6MoveTheFocusBetweenThePanes)
{
    QWidget* tree = test::FolderTree(m_frame);
    QWidget* list = test::FileList(m_frame);
    ASSERT_EQ(QApplication::focusWidget(), tree);
    QTest::keyClick(tree, Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), tree);
    QTest::keyClick(tree, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), tree);
}

TEST_F(FrameTest, AboutBoxShowsItsTextsAndClosesWithOkOrEsc)
{
    // In the order in which AboutBoxTexts collects them: title, version, contact.
    const QStringList expected = {QStringLiteral("Info über VantrelExplorer"),
                                  QStringLiteral("VantrelExplorer Version 1.0"),
                                  QStringLiteral("Homepage:\t%1\nE-Mail:\t\t%2").arg(CAboutDlg::kHomepage, CAboutDlg::kEmail)};
    EXPECT_TRUE(CAboutDlg::kHomepage.contains(QStringLiteral("example.org")));
    EXPECT_TRUE(CAboutDlg::kEmail.endsWith(QStringLiteral("@example.org")));
    // Two ways in and two ways out: first the menu item and the OK button, then Ctrl+A from the
    // tree and Esc. Both must show the same texts.
    EXPECT_EQ(AboutBoxTexts([&] { Item("helpMenu", 0)->trigger(); },
                            [](QDialog* about) {
                                // Equal minimum and maximum sizes mean that the box cannot be
                                // resized.
                                EXPECT_EQ(about->minimumSize(), about->maximumSize());
                                about->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
                            }),
              expected);
    // The window manager gives the focus back after a dialog; the offscreen platform does not.
    m_frame->activateWindow();
    // A window shortcut such as Ctrl+A fires only in the active window, so going on without
    // activation would make the next check meaningless.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame));
    EXPECT_EQ(AboutBoxTexts([&] { QTest::keyClick(test::FolderTree(m_frame), Qt::Key_A, Qt::ControlModifier); },
                            [](QDialog* about) { QTest::keyClick(about, Qt::Key_Escape); }),
              expected);
}

// Ctrl+A is also the shortcut of the about item, so the list has to claim the key for itself while
// it has the focus.
TEST_F(FrameTest, CtrlAInTheFileListSelectsEveryRowInsteadOfOpeningTheAboutBox)
{
    CVantrelExplorerView* list = test::FileList(m_frame);
    // Three rows of one column: selectedRows() counts a row only if its every column is selected,
    // so 3 means the whole list.
    QStandardItemModel rows(3, 1);
    list->setModel(&rows);
    list->setFocus();
    const QStringList texts = AboutBoxTexts([&] { QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier); },
                                            [](QDialog* about) { about->reject(); });
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 3);
    // The list lives until m_run goes, longer than this local model, so the model is taken off it
    // first.
    list->setModel(nullptr);
}

TEST_F(FrameTest, CtrlEAndCtrlQCloseTheWindow)
{
    for (Qt::Key key : {Qt::Key_E, Qt::Key_Q}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        // Ends the old run before the next one is built. A plain assignment would build the new
        // one first, and two runs would exist at once. A fresh run is needed because the key
        // before has closed the window.
        m_run.reset();
        m_run = std::make_unique<ExplorerRun>();
        m_frame = m_run->Frame();
        m_frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame));
        QTest::keyClick(test::FolderTree(m_frame), key, Qt::ControlModifier);
        // Closing only hides the frame; the object can still be asked until m_run is reset.
        EXPECT_FALSE(m_frame->isVisible());
    }
}

TEST_F(FrameTest, TheFramesSizeAndTheSplitterAreKeptForTheNextRun)
{
    // Closed with Ctrl+E, and ended without closing, as on a signal.
    struct Case {
        const char* how;
        QSize size;
        int treeWidth;
        bool close;
    };
    // The second case starts from what the first one stored. Its size and tree width differ, so
    // values that were not written anew would show up.
    for (const Case& c : {Case{"closed", QSize(640, 480), 310, true}, Case{"ended", QSize(720, 520), 150, false}}) {
        SCOPED_TRACE(c.how);
        m_frame->resize(c.size);
        test::ProcessEvents();
        QSplitter* splitter = test::Splitter(m_frame);
        // The two widths and the handle add up to the splitter's width, because Qt would otherwise
        // scale them. With a splitter of 640 and a handle of 5, the tree gets 310 and the list
        // 325.
        splitter->setSizes({c.treeWidth, splitter->width() - c.treeWidth - splitter->handleWidth()});
        ASSERT_EQ(splitter->sizes().value(0), c.treeWidth);
        if (c.close)
            QTest::keyClick(test::FolderTree(m_frame), Qt::Key_E, Qt::ControlModifier);
        // In the "ended" case the window is still open here, so the layout must be stored without
        // a close.
        m_run.reset();

        m_run = std::make_unique<ExplorerRun>();
        m_frame = m_run->Frame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame));
        test::ProcessEvents();
        EXPECT_EQ(m_frame->size(), c.size);
        EXPECT_EQ(test::Splitter(m_frame)->sizes().value(0), c.treeWidth);
        // Kept beside the recent files, in the program's settings.
        QSettings settings(QStringLiteral("Vantrel"), QStringLiteral("VantrelExplorer"));
        EXPECT_EQ(settings.value(QStringLiteral("Settings/FrameSize")).toSize(), c.size);
    }
}

/// The texts a screen reader reads from the status bar: its own name (none, so
/// that nothing stands in for the text), then its children's that say something.
QStringList StatusBarReading(QStatusBar* bar)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar);
    // The bar's own name is kept even when empty, so the expected lists begin with "". Children
    // without a name are left out, which gives for example "", "Ready", "1 file, 1 byte".
    QStringList reading{accessible->text(QAccessible::Name)};
    for (int i = 0; i < accessible->childCount(); ++i)
        if (const QString name = accessible->child(i)->text(QAccessible::Name); !name.isEmpty())
            reading << name;
    return reading;
}

TEST_F(FrameTest, WhatAScreenReaderReadsIsWhatTheWindowShows)
{
    // The window is read by its caption, which names the open archive.
    test::ExpectNamesAreTheVisibleTexts(m_frame);
    EXPECT_EQ(test::AccessibleName(m_frame), QStringLiteral("Vantrel Explorer - Untitled"));
    test::TestDir dir;
    // One file of one byte in one folder, from which the "1 file, 1 byte" further down follows.
    test::WriteBytes(dir / "demo.snarv", test::BuildArchive({{"docs\\a.txt", "a"}}));
    ASSERT_NE(theApp.OpenDocumentFile(QString::fromStdString(dir / "demo.snarv")), nullptr);
    EXPECT_EQ(test::AccessibleName(m_frame), QStringLiteral("Vantrel Explorer - demo.snarv"));

    // The panes, which have no text of their own, are named and described.
    for (auto [widget, name] : {std::pair<QWidget*, const char*>{test::FolderTree(m_frame), "Folders"},
                                {test::FileList(m_frame), "Files"}, {test::Splitter(m_frame), "Folders and files"}}) {
        EXPECT_EQ(test::AccessibleName(widget), QLatin1String(name));
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description).isEmpty()) << name;
    }

    // The status bar reads "Ready" and each prompt, as it shows them, and
    // beside them what the list holds.
    QStatusBar* bar = m_frame->statusBar();
    const QString listed = QStringLiteral("1 file, 1 byte");
    // Selects the folder that holds a.txt, so that the list has its one file to count.
    test::FolderTree(m_frame)->setCurrentIndex(test::FindTreeItem(test::FolderTree(m_frame), "docs\\"));
    EXPECT_EQ(StatusBarReading(bar), (QStringList{"", "Ready", listed}));
    QMenu* file = Menu("fileMenu");
    OpenMenu(file);
    QTest::mouseMove(file, file->actionGeometry(file->actions()[0]).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return StatusBarReading(bar) == QStringList({"", "Opens a archive file.", listed}); }))
        << StatusBarReading(bar).join('|').toStdString();
    file->hide();
    EXPECT_EQ(StatusBarReading(bar), (QStringList{"", "Ready", listed}));

    // The about box and the framework's message box: captions, texts, buttons.
    int met = test::WithModalDialogs([&] { Item("helpMenu", 0)->trigger(); }, [&](QWidget* modal) {
        test::ExpectNamesAreTheVisibleTexts(modal);
        QStringList texts;
        for (const char* name : {"versionText", "contactText"})
            texts << test::AccessibleName(modal->findChild<QLabel*>(QString::fromLatin1(name)));
        EXPECT_EQ(texts, (QStringList{"VantrelExplorer Version 1.0",
                                      QStringLiteral("Homepage:\t%1\nE-Mail:\t\t%2").arg(CAboutDlg::kHomepage, CAboutDlg::kEmail)}));
        static_cast<QDialog*>(modal)->accept();
    });
    // The checks inside the callback run only if a dialog appears. The count makes sure that
    // exactly one did.
    EXPECT_EQ(met, 1);
    met = test::WithModalDialogs([&] { theApp.OpenDocumentFile(QString::fromStdString(dir / "missing.snarv")); },
                                 [&](QWidget* modal) {
                                     test::ExpectNamesAreTheVisibleTexts(modal);
                                     EXPECT_EQ(test::AccessibleName(modal), QStringLiteral("VantrelExplorer"));
                                     static_cast<QDialog*>(modal)->accept();
                                 });
    EXPECT_EQ(met, 1);

    // The unpack's progress window: its caption, its text and its button.
    UnpackProgress progress(m_frame, 3);
    auto* window = m_frame->findChild<QProgressDialog*>(QStringLiteral("unpackProgress"));
    ASSERT_NE(window, nullptr);
    test::ExpectNamesAreTheVisibleTexts(window);
    EXPECT_EQ(test::AccessibleName(window), QStringLiteral("VantrelExplorer"));
}

} // namespace
} // namespace vantrel

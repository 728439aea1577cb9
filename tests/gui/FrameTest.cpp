// The main frame: menus, keys, status bar, splitter, about box, accessibility.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include "ExplorerHarness.h"
#include "app/AboutDlg.h"
#include "app/VantrelExplorerApp.h"
#include "views/LeftView.h"
#include "views/MainFrame.h"
#include "views/VantrelExplorerView.h"

namespace vantrel {
namespace {

using test::ExplorerRun;

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_run = std::make_unique<ExplorerRun>();
        ASSERT_TRUE(m_run->Started());
        m_frame = m_run->Frame();
        m_frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame));
        test::ProcessEvents();
    }
    QMenu* Menu(const char* name) const { return m_frame->findChild<QMenu*>(QString::fromLatin1(name)); }
    QAction* Item(const char* menu, int index) const { return Menu(menu)->actions().value(index); }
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
        test::WithModalDialogs(trigger, [&](QWidget* modal) {
            auto* about = qobject_cast<CAboutDlg*>(modal);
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

TEST_F(FrameTest, MenusHoldTheItemsWithTheirKeyHints)
{
    QMenuBar* bar = m_frame->menuBar();
    QStringList titles;
    for (QAction* action : bar->actions())
        titles.append(action->text());
    EXPECT_EQ(titles, (QStringList{"&File", "&View", "&Help"}));
    EXPECT_EQ(Item("fileMenu", 0)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(Item("fileMenu", 4)->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    EXPECT_EQ(Item("viewMenu", 0)->text(), QStringLiteral("Status&bar"));
    EXPECT_TRUE(Item("viewMenu", 0)->isCheckable());
    EXPECT_TRUE(Item("viewMenu", 0)->isChecked());
    EXPECT_EQ(Item("helpMenu", 0)->text(), QStringLiteral("&About VantrelExplorer...\tCtrl+A"));
    EXPECT_EQ(Item("helpMenu", 0)->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
}

TEST_F(FrameTest, StatusBarShowsThePromptOfTheHighlightedItemAndReadyAfter)
{
    EXPECT_EQ(m_frame->StatusText(), QStringLiteral("Ready"));
    QMenu* file = Menu("fileMenu");
    OpenMenu(file);
    // Popup titles and the space between items show an empty pane.
    EXPECT_EQ(m_frame->StatusText(), QString());
    struct Row {
        const char* menu;
        int index;
        const char* prompt;
    };
    for (const Row& row : {Row{"fileMenu", 0, "Opens a archive file."}, Row{"fileMenu", 4, "Exit the application."}}) {
        SCOPED_TRACE(row.prompt);
        QMenu* menu = Menu(row.menu);
        QTest::mouseMove(menu, menu->actionGeometry(menu->actions()[row.index]).center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_frame->StatusText() == QLatin1String(row.prompt); }))
            << m_frame->StatusText().toStdString();
    }
    QTest::keyClick(file, Qt::Key_Escape);
    QTest::keyClick(m_frame->menuBar(), Qt::Key_Escape);
    file->hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_frame->StatusText() == QLatin1String("Ready"); }))
        << m_frame->StatusText().toStdString();

    for (auto [menu, prompt] : {std::pair{"viewMenu", "Hide or show the statusbar."},
                                std::pair{"helpMenu", "Shows information about the application."}}) {
        SCOPED_TRACE(prompt);
        QMenu* popup = Menu(menu);
        OpenMenu(popup);
        QTest::keyClick(popup, Qt::Key_Down);
        EXPECT_TRUE(QTest::qWaitFor([&, prompt = prompt] { return m_frame->StatusText() == QLatin1String(prompt); }))
            << m_frame->StatusText().toStdString();
        popup->hide();
        EXPECT_EQ(m_frame->StatusText(), QStringLiteral("Ready"));
    }
}

TEST_F(FrameTest, ViewStatusBarHidesAndShowsItAndTheSplitterTakesTheHeight)
{
    QStatusBar* bar = m_frame->statusBar();
    QAction* toggle = Item("viewMenu", 0);
    ASSERT_TRUE(bar->isVisible());
    const int splitterHeight = m_frame->GetSplitter()->height();
    toggle->trigger();
    test::ProcessEvents();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_GT(m_frame->GetSplitter()->height(), splitterHeight);
    toggle->trigger();
    test::ProcessEvents();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(m_frame->GetSplitter()->height(), splitterHeight);
}

TEST_F(FrameTest, TheLeftPaneStartsTwoHundredPixelsWideAndKeepsItOnResize)
{
    QSplitter* splitter = m_frame->GetSplitter();
    EXPECT_EQ(splitter->sizes().value(0), 200);
    EXPECT_EQ(m_frame->GetLeftPane()->parentWidget(), splitter);
    EXPECT_EQ(splitter->widget(0), static_cast<QWidget*>(m_frame->GetLeftPane()));
    EXPECT_EQ(splitter->widget(1), static_cast<QWidget*>(m_frame->GetRightPane()));
    m_frame->resize(m_frame->width() - 100, m_frame->height());
    test::ProcessEvents();
    EXPECT_EQ(splitter->sizes().value(0), 200);
    EXPECT_EQ(m_frame->GetLeftPane()->height(), m_frame->GetRightPane()->height());
}

TEST_F(FrameTest, F6AndShiftF6MoveTheFocusBetweenThePanes)
{
    QWidget* tree = m_frame->GetLeftPane();
    QWidget* list = m_frame->GetRightPane();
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
    const QStringList expected = {QStringLiteral("Info über VantrelExplorer"),
                                  QStringLiteral("VantrelExplorer Version 1.0"),
                                  QStringLiteral("Homepage:\t%1\nE-Mail:\t\t%2").arg(CAboutDlg::kHomepage, CAboutDlg::kEmail)};
    EXPECT_TRUE(CAboutDlg::kHomepage.contains(QStringLiteral("example.org")));
    EXPECT_TRUE(CAboutDlg::kEmail.endsWith(QStringLiteral("@example.org")));
    EXPECT_EQ(AboutBoxTexts([&] { Item("helpMenu", 0)->trigger(); },
                            [](QDialog* about) {
                                EXPECT_EQ(about->minimumSize(), about->maximumSize());
                                about->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
                            }),
              expected);
    // The window manager gives the focus back after a dialog; the offscreen platform does not.
    m_frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame));
    EXPECT_EQ(AboutBoxTexts([&] { QTest::keyClick(m_frame->GetLeftPane(), Qt::Key_A, Qt::ControlModifier); },
                            [](QDialog* about) { QTest::keyClick(about, Qt::Key_Escape); }),
              expected);
}

TEST_F(FrameTest, CtrlAInTheFileListSelectsEveryRowInsteadOfOpeningTheAboutBox)
{
    CVantrelExplorerView* list = m_frame->GetRightPane();
    QStandardItemModel rows(3, 1);
    list->setModel(&rows);
    list->setFocus();
    const QStringList texts = AboutBoxTexts([&] { QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier); },
                                            [](QDialog* about) { about->reject(); });
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 3);
    list->setModel(nullptr);
}

TEST_F(FrameTest, CtrlEClosesTheWindow)
{
    QTest::keyClick(m_frame->GetLeftPane(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_FALSE(m_frame->isVisible());
}

TEST_F(FrameTest, EveryWidgetMenuAndDialogHasAnAccessibleName)
{
    auto nameOf = [](QWidget* widget) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        return accessible ? accessible->text(QAccessible::Name) : QString();
    };
    QList<QWidget*> widgets = m_frame->findChildren<QWidget*>();
    widgets.prepend(m_frame);
    for (QWidget* widget : widgets) {
        // Qt's own parts of composite widgets (scroll bars, viewports, splitter handles)
        // are named by Qt's accessibility layer or not exposed.
        if (widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        EXPECT_FALSE(nameOf(widget).isEmpty()) << widget->objectName().toStdString();
    }
    for (QMenu* menu : m_frame->findChildren<QMenu*>())
        EXPECT_FALSE(menu->accessibleName().isEmpty()) << menu->title().toStdString();
    QStringList names;
    test::WithModalDialogs([&] { Item("helpMenu", 0)->trigger(); }, [&](QWidget* modal) {
        names.append(nameOf(modal));
        for (QWidget* child : modal->findChildren<QWidget*>())
            names.append(nameOf(child));
        static_cast<QDialog*>(modal)->accept();
    });
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names)
        EXPECT_FALSE(name.isEmpty());
}

} // namespace
} // namespace vantrel

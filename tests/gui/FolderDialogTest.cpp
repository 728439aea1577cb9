// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCompleter>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "AccessibleTexts.h"
#include "NamesWithControls.h"
#include "QtPrinters.h"
#include "SkipReasons.h"
#include "TestFiles.h"
#include "unpackui/FolderBrowserWindow.h"
#include "unpackui/FolderDialog.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::TestDir;

/// Waits for the folder dialog (or the dialog of another object name) to come
/// up modally and acts on it as a person would. Whatever the action does, the
/// dialog is closed afterwards, so a failing check never leaves Browse waiting.
class WhenDialogOpens {
public:
    // Has to be built before Browse is called, because Browse returns only once the dialog is
    // closed. It must also outlive that call, as the action runs from inside it. The default
    // object name is that of the folder dialog; other boxes are waited for by passing their own
    // name.
    explicit WhenDialogOpens(std::function<void(QDialog&)> act, QString name = QStringLiteral("folderDialog"))
        : m_act(std::move(act)), m_name(std::move(name))
    {
        // The lambda captures `this` with no context object. The sender is the member m_timer, so
        // destroying this object also ends the connection and Poll cannot run afterwards.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        // The timer repeats every 10 ms in whatever event loop is running, including the nested
        // one that a modal dialog starts inside Browse.
        m_timer.start(10);
    }
    bool Shown() const { return m_shown; }

private:
    // Runs on each timer tick until the awaited dialog is the active modal one, then acts on it
    // exactly once.
    void Poll()
    {
        // The most recent modal window counts. While a question box lies over the folder dialog,
        // the object name decides which of two waiting objects it belongs to.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != m_name)
            return;
        // Stopped before anything else happens: the wait below and the action itself both run
        // event loops, and a timer still ticking there would enter Poll again and act on the
        // dialog a second time.
        m_timer.stop();
        m_shown = true;
        // As a window manager would: the dialog that comes up is the active window,
        // so its keys and its focus work.
        dialog->activateWindow();
        // Waiting handles events until the window system has made the window active. An EXPECT is
        // used so that the action and the closing below still run when it fails.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        // An ASSERT inside the action returns only from the action, not from here, so the check
        // below still closes the dialog.
        m_act(*dialog);
        // A dialog that was accepted or cancelled by the action is hidden by now. One still
        // visible is rejected, and this is why tests whose action leaves the dialog open expect
        // Browse to give false.
        if (dialog->isVisible())
            dialog->reject();
    }

    std::function<void(QDialog&)> m_act;
    QString m_name;
    QTimer m_timer;
    // Tells a Browse that showed the dialog from one that returned without it. A test checks it
    // after Browse, since checks inside an action that did not run would go unnoticed.
    bool m_shown = false;
};

// These lookups go by object name and refer straight to the result, so they need the folder dialog
// itself; in a question box findChild would find no such child and give null.
QTreeWidget& TreeOf(QDialog& dialog) { return *dialog.findChild<QTreeWidget*>("folderTree"); }
QPushButton& OkOf(QDialog& dialog) { return *dialog.findChild<QPushButton*>("okButton"); }
QString TextOf(QDialog& dialog, const char* label) { return dialog.findChild<QLabel*>(label)->text(); }
QLineEdit& LocationOf(QDialog& dialog) { return *dialog.findChild<QLineEdit*>("locationEdit"); }
// The path is taken from the item's data as bytes, not from its label. A label can differ from the
// real name, for instance where control characters are shown as marks.
std::string PathOf(const QTreeWidgetItem* item) { return item->data(0, Qt::UserRole).toByteArray().toStdString(); }

/// The two ways to choose what the location field says: Enter in it, or OK.
const struct TypedChoice {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing; all they need
    // comes in through the dialog.
    void (*choose)(QDialog&);
} kTypedChoices[] = {
    {"Enter", [](QDialog& dialog) { QTest::keyClick(&LocationOf(dialog), Qt::Key_Return); }},
    {"OK", [](QDialog& dialog) { QTest::mouseClick(&OkOf(dialog), Qt::LeftButton); }},
};

/// The labels of the children of `item`, in the order shown.
QStringList ChildLabels(const QTreeWidgetItem* item)
{
    // Reads only the children the item holds at this moment; it neither expands the item nor
    // scrolls to it.
    QStringList labels;
    for (int i = 0; i < item->childCount(); ++i)
        labels << item->child(i)->text(0);
    return labels;
}

/// True when the row of `item` lies wholly inside the tree's visible area.
bool InView(QTreeWidget& tree, QTreeWidgetItem* item)
{
    // The rectangle is in viewport coordinates, so it can be compared with the viewport's own. An
    // item below a collapsed parent has an empty one, which has to count as out of view and is
    // tested first.
    const QRect row = tree.visualItemRect(item);
    return !row.isEmpty() && tree.viewport()->rect().contains(row);
}

/// Replaces what the location field says, as typing would.
void TypeLocation(QDialog& dialog, const QString& text)
{
    QLineEdit& location = LocationOf(dialog);
    location.setFocus();
    // Select all and Backspace empty the field through key events, so the dialog sees an ordinary
    // edit. With an empty `text` no further key is sent and the field stays empty, which the tests
    // that paste rely on.
    location.selectAll();
    QTest::keyClick(&location, Qt::Key_Backspace);
    // Every character is an edit of its own. Typing "beta" passes through "b", "be" and "bet", and
    // the dialog reacts to those as well before the final text stands.
    QTest::keyClicks(&location, text);
}

void Click(QTreeWidget& tree, QTreeWidgetItem* item)
{
    // Scrolling comes first, because the click goes to a point in the viewport: a row out of sight
    // has no point there, and a rectangle taken before the scroll would be out of date.
    tree.scrollToItem(item);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(item).center());
}

/// The child of `parent` shown as `label`, opening `parent` first as a person
/// would, with a click and the Right key.
QTreeWidgetItem* Open(QTreeWidget& tree, QTreeWidgetItem* parent, const QString& label)
{
    // The click makes `parent` the current item, which is the one the Right key acts on. If
    // `parent` is open already, Right may move the current item to a child instead; that does no
    // harm, as the search below starts from `parent` itself.
    Click(tree, parent);
    QTest::keyClick(&tree, Qt::Key_Right);
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == label)
            return parent->child(i);
    // Records the failure without leaving the test. The null that follows makes Walk pass over the
    // remaining pieces and hand null to its caller.
    ADD_FAILURE() << "no folder " << label.toStdString() << " below " << parent->text(0).toStdString();
    return nullptr;
}

/// Clicks its way down from `from` along the pieces of `relative`, then selects the last.
QTreeWidgetItem* Walk(QTreeWidget& tree, QTreeWidgetItem* from, const fs::path& relative)
{
    // For "alpha/beta" the loop opens `from` and finds alpha, opens alpha and finds beta, and the
    // final click selects beta. An empty `relative` has no pieces, so Walk only clicks `from`
    // itself.
    QTreeWidgetItem* item = from;
    for (const fs::path& piece : relative) {
        // A null item means an earlier piece was not found. Empty pieces come from a trailing
        // slash and "/" from an absolute path; neither names a folder to open.
        if (!item || piece.empty() || piece == "/")
            continue;
        item = Open(tree, item, QString::fromStdString(piece.string()));
    }
    if (item)
        Click(tree, item);
    return item;
}

// For pickers without m_strRoot, whose first top-level item is the computer with places such as
// "Home" and "File System" below it. With a root set, that item is the root folder instead. Gives
// null when no place has the label.
QTreeWidgetItem* Place(QTreeWidget& tree, const QString& label)
{
    QTreeWidgetItem* computer = tree.topLevelItem(0);
    for (int i = 0; i < computer->childCount(); ++i)
        if (computer->child(i)->text(0) == label)
            return computer->child(i);
    return nullptr;
}

/// Where a typed path lands: "~" is `home`, a relative path lies below `base`.
std::string CleanTyped(const std::string& typed, const std::string& home, const std::string& base)
{
    // With home "/h" and base "/t/alpha", "~/out/new" becomes "/h/out/new" and "made/here" becomes
    // "/t/alpha/made/here". Trailing slashes are left as they are.
    if (typed.starts_with("~"))
        return home + typed.substr(1);
    return typed.starts_with('/') ? typed : base + "/" + typed;
}

// GoogleTest builds a new fixture object for each test, so every test has a directory of its own
// with the same four small trees. The settings and the home directory are not part of the fixture
// and outlast a test.
class FolderDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Both levels are needed: the nested folders give the tree something to expand, and
        // .hidden lets the tests see whether folders with a leading dot are listed.
        for (const char* sub : {"alpha/beta", "gamma", "zeta", ".hidden/inner"})
            fs::create_directories(m_dir.Path() / sub);
        // Every test starts as a new user would, whatever the one before left remembered.
        QSettings().remove(QLatin1String(FolderBrowserWindow::kShowHiddenKey));
    }
    // Joining with `m_dir / "x"` gives a string, ready to compare with the picker's paths or to
    // extend with +; `m_dir.Path() / "x"` gives a filesystem path.
    TestDir m_dir;
};

TEST_F(FolderDialogTest, ChoosingAFolderBelowTheRootGivesItsFullPath)
{
    CFolderDialog picker;
    picker.m_strRoot = m_dir.Path().string();
    WhenDialogOpens act([&](QDialog& dialog) {
        QTreeWidget& tree = TreeOf(dialog);
        // With a root set, the root folder is the only top-level item, and the computer with its
        // places does not appear.
        ASSERT_EQ(tree.topLevelItemCount(), 1);
        QTreeWidgetItem* top = tree.topLevelItem(0);
        // Hidden folders are not offered.
        QStringList names;
        for (int i = 0; i < top->childCount(); ++i)
            names << top->child(i)->text(0);
        // The order matters as well as the names: the folders are listed alphabetically, whatever
        // order the file system returns them in.
        EXPECT_EQ(names, QStringList({"alpha", "gamma", "zeta"}));
        ASSERT_NE(Walk(tree, top, "alpha/beta"), nullptr);
        QTest::mouseClick(&OkOf(dialog), Qt::LeftButton);
    });
    EXPECT_TRUE(picker.Browse(nullptr));
    EXPECT_TRUE(act.Shown());
    EXPECT_EQ(picker.m_strPath, m_dir / "alpha/beta");
    // The image index is set to the folder image when a folder is chosen; after a cancelled Browse
    // it is -1, as the test of Cancel checks.
    EXPECT_EQ(picker.m_nImage, CFolderDialog::kFolderImage);
}

TEST_F(FolderDialogTest, TheComputerHoldsHomeAndTheWholeFileSystem)
{
    fs::create_directories(fs::path(qgetenv("HOME").toStdString()) / "docs");
    struct Case {
        const char* what;
        // Hands back the item that was clicked, so that a place or folder missing from the tree
        // shows up as null before OK is pressed.
        std::function<QTreeWidgetItem*(QTreeWidget&)> choose;
        bool result;
        std::string path;
    };
    // Read from the environment, where the dialog's "Home" is expected to lead as well. The folder
    // made above gives that place a child to choose.
    const std::string home = qgetenv("HOME").toStdString();
    const Case cases[] = {
        {"a folder in the home", [](QTreeWidget& t) { return Walk(t, Place(t, "Home"), "docs"); }, true,
         home + "/docs"},
        {"the home itself", [](QTreeWidget& t) { return Walk(t, Place(t, "Home"), ""); }, true, home},
        {"the root directory", [](QTreeWidget& t) { return Walk(t, Place(t, "File System"), ""); }, true, "/"},
        {"a folder down from the root",
         [&](QTreeWidget& t) { return Walk(t, Place(t, "File System"), (m_dir.Path() / "gamma").relative_path()); },
         true, m_dir / "gamma"},
        // The computer is no directory: false, and its name where a path would be.
        {"the computer", [](QTreeWidget& t) { return Walk(t, t.topLevelItem(0), ""); }, false, "Computer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Looks for a dot right after a slash anywhere in the expected path, so a home or test
        // directory that itself lies below a hidden folder leaves its rows out instead of failing
        // them.
        if (c.path.find("/.") != std::string::npos) {
            // Hidden folders are not listed, so no click leads there.
            std::cerr << "skipped: " << c.path << " lies in a hidden folder\n";
            continue;
        }
        CFolderDialog picker;
        WhenDialogOpens act([&](QDialog& dialog) {
            ASSERT_NE(c.choose(TreeOf(dialog)), nullptr);
            // OK is enabled for the computer too. Only the result of Browse tells it from a
            // folder, so a false result does not by itself mean that the path was left unchanged.
            EXPECT_TRUE(OkOf(dialog).isEnabled());
            QTest::mouseClick(&OkOf(dialog), Qt::LeftButton);
        });
        EXPECT_EQ(picker.Browse(nullptr), c.result);
        EXPECT_TRUE(act.Shown());
        EXPECT_EQ(picker.m_strPath, c.path);
    }
}

TEST_F(FolderDialogTest, PromptAndCaptionHaveDefaultsAndCancelKeepsThePath)
{
    // Empty strings for prompt and title ask for the defaults, which the first row expects as
    // "Open" and "Browse for Folder". The second row mixes a given prompt with the default title,
    // so each falls back separately.
    struct Case {
        std::string prompt, title;
        QString shownPrompt, shownTitle;
        std::string pathBefore;
    };
    const Case cases[] = {
        {"", "", "Open", "Browse for Folder", ""},
        {"Select a folder. The files will be unsnarved there.", "", "Select a folder. The files will be unsnarved there.",
         "Browse for Folder", "/earlier"},
        {"Pick one", "Target", "Pick one", "Target", "/earlier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownPrompt.toStdString());
        CFolderDialog picker;
        picker.m_strPrompt = c.prompt;
        picker.m_strTitle = c.title;
        picker.m_strPath = c.pathBefore;
        WhenDialogOpens act([&](QDialog& dialog) {
            EXPECT_EQ(TextOf(dialog, "promptLabel"), c.shownPrompt);
            EXPECT_EQ(dialog.windowTitle(), c.shownTitle);
            // m_bStatusText is left off here, and without it the status line stays hidden until
            // the picker has a message of its own to show.
            EXPECT_FALSE(dialog.findChild<QLabel*>("statusLabel")->isVisible());
            // Without an initial folder the computer is selected and nothing below it.
            EXPECT_EQ(TreeOf(dialog).currentItem(), TreeOf(dialog).topLevelItem(0));
            // The selection is moved before cancelling. Otherwise an unchanged path afterwards
            // would not show that Cancel discards what was selected.
            Click(TreeOf(dialog), Place(TreeOf(dialog), "File System"));
            QTest::mouseClick(dialog.findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
        });
        EXPECT_FALSE(picker.Browse(nullptr));
        EXPECT_TRUE(act.Shown());
        EXPECT_EQ(picker.m_strPath, c.pathBefore);
        EXPECT_EQ(picker.m_nImage, -1);
    }
}

TEST_F(FolderDialogTest, EscapeCancels)
{
    CFolderDialog picker;
    picker.m_strPath = "/earlier";
    // The key goes to the tree rather than to the dialog, so it has to pass through the widget
    // that holds the tree before it can cancel.
    WhenDialogOpens act([&](QDialog& dialog) { QTest::keyClick(&TreeOf(dialog), Qt::Key_Escape); });
    EXPECT_FALSE(picker.Browse(nullptr));
    EXPECT_TRUE(act.Shown());
    EXPECT_EQ(picker.m_strPath, "/earlier");
}

TEST_F(FolderDialogTest, RootThatIsNoDirectoryShowsNothing)
{
    test::WriteBytes(m_dir / "file", "x");
    for (const std::string& root : {m_dir / "missing", m_dir / "file"}) {
        SCOPED_TRACE(root);
        CFolderDialog picker;
        picker.m_strRoot = root;
        picker.m_strPath = "/earlier";
        // The action is empty, as no dialog is expected. Should one come up after all, it is
        // closed at once and Shown() reports it, so the test fails rather than hangs.
        WhenDialogOpens act([](QDialog&) {});
        EXPECT_FALSE(picker.Browse(nullptr));
        // Browse has returned already. These 30 ms leave room for about three ticks of the 10 ms
        // timer, so a dialog shown late would still be noticed.
        QTest::qWait(30);
        EXPECT_FALSE(act.Shown());
        EXPECT_EQ(picker.m_strPath, "/earlier");
    }
}

TEST_F(FolderDialogTest, InitialFolderLosesTrailingBlanksAndOneSlashAndIsSelected)
{
    const std::string alpha = m_dir / "alpha";
    struct Case {
        // `normalised` is what m_strInitialFolder holds after Browse, and `selected` is the path
        // of the tree's current item, empty for the computer.
        std::string given, normalised, selected;
    };
    // Blanks go first, then a single slash: "alpha/ \t" becomes "alpha/" and then "alpha", while
    // "alpha//" loses one slash and stays "alpha/", which still selects alpha. "/  " ends as "/",
    // because the root keeps its only slash.
    const Case cases[] = {
        {alpha + "/ \t", alpha, alpha},
        {alpha + "/", alpha, alpha},
        {alpha, alpha, alpha},
        {alpha + "//", alpha + "/", alpha},
        {m_dir / ".hidden/inner", m_dir / ".hidden/inner", m_dir / ".hidden/inner"},
        {"/  ", "/", "/"},
        {"/", "/", "/"},
        {m_dir / "missing", m_dir / "missing", ""}, // nothing to select: the computer stays selected
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        CFolderDialog picker;
        picker.m_strInitialFolder = c.given;
        // A value that no row expects. If the action does not run, the comparison below fails even
        // for the row whose expected selection is empty.
        std::string selected = "(not shown)";
        WhenDialogOpens act([&](QDialog& dialog) {
            QTreeWidgetItem* current = TreeOf(dialog).currentItem();
            ASSERT_NE(current, nullptr);
            selected = current->data(0, Qt::UserRole).toString().toStdString();
            QTest::mouseClick(&OkOf(dialog), Qt::LeftButton);
        });
        // OK on the computer gives false, so the row with the missing folder expects false
        // although OK was clicked. The path it leaves behind is the computer's name, which is why
        // the path is compared only for the other rows.
        EXPECT_EQ(picker.Browse(nullptr), !c.selected.empty());
        EXPECT_EQ(picker.m_strInitialFolder, c.normalised);
        EXPECT_EQ(selected, c.selected);
        if (!c.selected.empty()) {
            EXPECT_EQ(picker.m_strPath, c.selected);
        }
    }
}

/// Takes only folders named gamma, and says why in the status line.
class GammaOnlyPicker : public CFolderDialog {
public:
    // Called by the picker when the selection changes, and once for the selection it opens with.
    // The return value decides whether OK is enabled, and `status` carries the text for the status
    // line back to the dialog.
    bool OnSelChanged(const std::string& path, std::string& status) override
    {
        // The text has to arrive empty on each call, so nothing from the previous folder is left
        // in the status line when a hook sets no text.
        EXPECT_EQ(status, "");
        seen.push_back(path);
        const bool ok = path.ends_with("/gamma");
        // An empty path stands for the computer and gives "Not this."; a refused folder is named
        // in full, such as "Not /t/alpha.".
        status = ok ? "Fine." : "Not " + (path.empty() ? std::string("this") : path) + ".";
        return ok;
    }
    // The paths in the order the hook was asked about them, starting with the initial selection.
    std::vector<std::string> seen;
};

TEST_F(FolderDialogTest, HookDecidesOkAndFillsTheStatusLine)
{
    GammaOnlyPicker picker;
    picker.m_bStatusText = true;
    picker.m_strRoot = m_dir.Path().string();
    WhenDialogOpens act([&](QDialog& dialog) {
        QTreeWidget& tree = TreeOf(dialog);
        QPushButton& ok = OkOf(dialog);
        EXPECT_TRUE(dialog.findChild<QLabel*>("statusLabel")->isVisible());
        // The hook has judged the root before the action begins, so OK is disabled and the reason
        // is shown without any click.
        EXPECT_FALSE(ok.isEnabled());
        EXPECT_EQ(TextOf(dialog, "statusLabel").toStdString(), "Not " + m_dir.Path().string() + ".");

        Walk(tree, tree.topLevelItem(0), "alpha");
        EXPECT_FALSE(ok.isEnabled());
        EXPECT_EQ(TextOf(dialog, "statusLabel").toStdString(), "Not " + (m_dir / "alpha") + ".");
        // A disabled OK takes no click.
        QTest::mouseClick(&ok, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());

        Walk(tree, tree.topLevelItem(0), "gamma");
        EXPECT_TRUE(ok.isEnabled());
        EXPECT_EQ(TextOf(dialog, "statusLabel"), "Fine.");
        QTest::mouseClick(&ok, Qt::LeftButton);
    });
    EXPECT_TRUE(picker.Browse(nullptr));
    EXPECT_EQ(picker.m_strPath, m_dir / "gamma");
    // Only the first and last entries are compared. Walk also clicks the root and presses Right on
    // its way down, so the number of calls in between depends on how the tree moves.
    ASSERT_FALSE(picker.seen.empty());
    EXPECT_EQ(picker.seen.front(), m_dir.Path().string());
    EXPECT_EQ(picker.seen.back(), m_dir / "gamma");
}

TEST_F(FolderDialogTest, HookHearsAnEmptyPathForTheComputer)
{
    GammaOnlyPicker picker;
    WhenDialogOpens act([&](QDialog& dialog) {
        EXPECT_FALSE(OkOf(dialog).isEnabled());
        // The hook filled in "Not this.", but m_bStatusText is off: text that comes from the hook
        // does not bring the status line up by itself.
        EXPECT_FALSE(dialog.findChild<QLabel*>("statusLabel")->isVisible());
    });
    EXPECT_FALSE(picker.Browse(nullptr));
    // Exactly one call: opening the dialog asks about the starting selection once, and closing it
    // does not ask again.
    ASSERT_EQ(picker.seen.size(), 1u);
    EXPECT_EQ(picker.seen[0], "");
}

TEST_F(FolderDialogTest, NextResultForTestingIsTakenOnceInsteadOfTheDialog)
{
    struct Case {
        // A path stands for choosing that folder, and no value stands for Cancel, which keeps the
        // earlier path. "Computer" gives false but still replaces the path, just as OK on the
        // computer does in the dialog.
        std::optional<std::string> next;
        bool result;
        std::string path;
    };
    const Case cases[] = {
        {m_dir / "gamma", true, m_dir / "gamma"},
        {std::nullopt, false, "/earlier"},
        {"Computer", false, "Computer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CFolderDialog picker;
        picker.m_strPath = "/earlier";
        // The trailing blank and slash are there to show that the initial folder is tidied to "/x"
        // even when no dialog is shown.
        picker.m_strInitialFolder = "/x/ ";
        CFolderDialog::SetNextResultForTesting(c.next);
        {
            // The inner scope ends this object before the second Browse. Left alive, its timer
            // would still be running and would compete with the next one for the dialog.
            WhenDialogOpens act([](QDialog&) {});
            EXPECT_EQ(picker.Browse(nullptr), c.result);
            QTest::qWait(30);
            EXPECT_FALSE(act.Shown());
        }
        EXPECT_EQ(picker.m_strPath, c.path);
        EXPECT_EQ(picker.m_strInitialFolder, "/x");
        // Consumed: the next Browse shows the dialog again.
        WhenDialogOpens act([](QDialog&) {});
        EXPECT_FALSE(picker.Browse(nullptr));
        EXPECT_TRUE(act.Shown());
    }
}

TEST_F(FolderDialogTest, TheLocationFieldFollowsTheSelectionAndEnterOrOkChoosesWhatItSays)
{
    const std::string home = qgetenv("HOME").toStdString();
    fs::create_directories(home + "/maps/town");
    test::WriteBytes(m_dir / "file", "x");
    struct Case {
        const char* what;
        QString typed;
        std::string chosen;  ///< "" when the picker has to stay open
        QString status;      ///< what the status line then says
    };
    const Case cases[] = {
        {"an absolute path", QString::fromStdString(m_dir / "zeta"), m_dir / "zeta", ""},
        {"a trailing slash", QString::fromStdString(m_dir / "alpha/beta/"), m_dir / "alpha/beta", ""},
        {"the home as ~", "~/maps/town", home + "/maps/town", ""},
        {"relative to the selection", "beta", m_dir / "alpha/beta", ""},
        {"a hidden folder by name", QString::fromStdString(m_dir / ".hidden/inner"), m_dir / ".hidden/inner", ""},
        {"below a file", QString::fromStdString(m_dir / "file/sub"), "",
         QString::fromStdString("The folder \"" + (m_dir / "file/sub") + "\" does not exist.")},
        {"a file", QString::fromStdString(m_dir / "file"), "",
         QString::fromStdString("\"" + (m_dir / "file") + "\" is not a folder.")},
    };
    // OK after typing means what Enter means: not the folder still highlighted.
    for (const TypedChoice& way : kTypedChoices) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", then " + way.what);
            CFolderDialog picker;
            picker.m_strInitialFolder = m_dir / "alpha";
            WhenDialogOpens act([&](QDialog& dialog) {
                EXPECT_EQ(LocationOf(dialog).text().toStdString(), m_dir / "alpha");
                // An empty path makes Walk click the item that is already current, so alpha is a
                // folder picked in the tree and not just the starting one. The row "beta" is
                // resolved against it.
                Walk(TreeOf(dialog), TreeOf(dialog).currentItem(), "");
                TypeLocation(dialog, c.typed);
                way.choose(dialog);
                if (c.chosen.empty()) {
                    // Still open, saying why, and the tree's selection did not go in its place.
                    EXPECT_TRUE(dialog.isVisible());
                    // The message appears although m_bStatusText is off: a reason from the picker
                    // itself makes the hidden status line visible.
                    EXPECT_EQ(TextOf(dialog, "statusLabel"), c.status);
                    EXPECT_TRUE(dialog.findChild<QLabel*>("statusLabel")->isVisible());
                    // Moving in the tree clears the message and puts the selection back.
                    Click(TreeOf(dialog), Place(TreeOf(dialog), "Home"));
                    EXPECT_EQ(TextOf(dialog, "statusLabel"), "");
                    EXPECT_EQ(LocationOf(dialog).text().toStdString(), home);
                    QTest::mouseClick(dialog.findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
                }
            });
            EXPECT_EQ(picker.Browse(nullptr), !c.chosen.empty());
            EXPECT_TRUE(act.Shown());
            // m_strPath starts out empty, so for the rows that stay open an empty `chosen` also
            // checks that the refused text and the Cancel after it wrote nothing.
            EXPECT_EQ(picker.m_strPath, c.chosen);
        }
    }
}

TEST_F(FolderDialogTest, OkIsOfferedForATypedPathAndTheHookJudgesIt)
{
    struct Case {
        const char* what;
        std::string initial; ///< "" starts on the computer, which is no folder
        QString typed;
        // Whether OK is enabled once the whole path has been typed. The hook accepts gamma only,
        // so zeta expects false even though the folder exists.
        bool okWhenTyped;
        std::string chosen; ///< "" when the picker has to stay open
        QString status;
    };
    const Case cases[] = {
        {"typed while the computer is selected", "", QString::fromStdString(m_dir / "gamma"), true, m_dir / "gamma",
         ""},
        {"typed while a refused folder is selected", m_dir / "alpha", QString::fromStdString(m_dir / "gamma"), true,
         m_dir / "gamma", ""},
        // The tree follows to it, and the hook's verdict on it is shown at once.
        {"a typed folder the hook refuses", m_dir / "gamma", QString::fromStdString(m_dir / "zeta"), false, "",
         QString::fromStdString("Not " + (m_dir / "zeta") + ".")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GammaOnlyPicker picker;
        picker.m_bStatusText = true;
        picker.m_strInitialFolder = c.initial;
        WhenDialogOpens act([&](QDialog& dialog) {
            QPushButton& ok = OkOf(dialog);
            // Both values are taken before the first edit, as they are what the field and OK have
            // to return to when the selection's own text is typed again.
            const bool selectionOk = ok.isEnabled();
            const QString selectionText = LocationOf(dialog).text();
            TypeLocation(dialog, c.typed);
            EXPECT_EQ(ok.isEnabled(), c.okWhenTyped);
            // The selection's own text back: OK is the selection's again.
            TypeLocation(dialog, selectionText);
            EXPECT_EQ(ok.isEnabled(), selectionOk);
            TypeLocation(dialog, c.typed);
            // For the refused folder OK is disabled, so this click does nothing and the dialog is
            // still open for the checks below.
            QTest::mouseClick(&ok, Qt::LeftButton);
            if (c.chosen.empty()) {
                EXPECT_TRUE(dialog.isVisible());
                EXPECT_EQ(TextOf(dialog, "statusLabel"), c.status);
            }
        });
        EXPECT_EQ(picker.Browse(nullptr), !c.chosen.empty());
        EXPECT_TRUE(act.Shown());
        EXPECT_EQ(picker.m_strPath, c.chosen);
    }
}

TEST_F(FolderDialogTest, AFolderTypedThatDoesNotExistIsMadeAfterAsking)
{
    const std::string home = qgetenv("HOME").toStdString();
    // The home outlasts a single test, so a folder left there earlier has to go; otherwise it
    // would exist already and no question would be asked.
    fs::remove_all(home + "/out");
    fs::create_directories(m_dir / "locked");
    struct Case {
        const char* what;
        std::string typed; ///< what the user types
        const char* answer; ///< the button pressed in the question: "create", "cancel" or "escape"
        QString question;
        std::string chosen; ///< "" when the picker stays open
        QString status;     ///< what the status line says then
        bool needsModes = false; ///< the failure comes from the folder's mode, which root must be bound by
    };
    const Case cases[] = {
        {"two new folders below the home, named with ~", "~/out/new", "create", "Create folder ~/out/new?",
         home + "/out/new", ""},
        {"refused", "~/out/new", "cancel", "Create folder ~/out/new?", "", ""},
        {"refused with Escape", "~/out/new", "escape", "Create folder ~/out/new?", "", ""},
        {"outside the home, named in full", m_dir / "alpha/new", "create",
         QString::fromStdString("Create folder " + (m_dir / "alpha/new") + "?"), m_dir / "alpha/new", ""},
        {"relative to the selection", "made/here", "create",
         QString::fromStdString("Create folder " + (m_dir / "alpha/made/here") + "?"), m_dir / "alpha/made/here", ""},
        {"in a folder that takes no new ones", m_dir / "locked/new", "create",
         QString::fromStdString("Create folder " + (m_dir / "locked/new") + "?"), "",
         QString::fromStdString("The folder \"" + (m_dir / "locked/new") + "\" could not be made: Permission denied."),
         true},
    };
    // Collects the rows that could not run, so that the others are all checked first and the skip
    // is reported once at the very end.
    test::RowsLeftOut left;
    for (const TypedChoice& way : kTypedChoices) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", then " + way.what);
            // The same rows run for Enter and again for OK, and a row that creates its folder
            // comes before rows that expect the question for the same path. The parent "made" goes
            // as a whole, since "made/here" creates two levels.
            fs::remove_all(home + "/out");
            fs::remove_all(m_dir / "alpha/new");
            fs::remove_all(m_dir / "alpha/made");
            // For a refused row `chosen` is empty, so the path is worked out from the typed text.
            // The checks need it to prove that nothing was created there.
            const std::string made = c.chosen.empty() ? CleanTyped(c.typed, home, m_dir / "alpha") : c.chosen;
            std::optional<test::ScopedFileModesBind> modes;
            // File modes do not hold back a root user, so this row runs only where they can be
            // made to count; otherwise `continue` leaves it out before the folder's mode is
            // touched.
            if (c.needsModes) {
                modes.emplace();
                if (!left.Runs(c.what, modes->Why()))
                    continue;
                // Read and execute without write: the folder can be looked into, so the missing
                // name is noticed and the question asked, but creating something inside fails with
                // "Permission denied".
                fs::permissions(m_dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
            }
            CFolderDialog picker;
            picker.m_strInitialFolder = m_dir / "alpha";
            QString asked;
            WhenDialogOpens act([&](QDialog& dialog) {
                TypeLocation(dialog, QString::fromStdString(c.typed));
                // Set up inside the outer action, because choosing blocks until the question is
                // answered. The outer timer has stopped by then, and this one ticks in the
                // question box's own event loop, passing over the folder dialog until the box is
                // on top.
                WhenDialogOpens answer(
                    [&](QDialog& box) {
                        asked = static_cast<QMessageBox&>(box).text();
                        // Nothing is made before the answer.
                        EXPECT_FALSE(fs::exists(made));
                        if (std::string_view(c.answer) == "create")
                            QTest::mouseClick(box.findChild<QPushButton*>("createFolderButton"), Qt::LeftButton);
                        else if (std::string_view(c.answer) == "escape")
                            QTest::keyClick(&box, Qt::Key_Escape);
                        else
                            QTest::mouseClick(static_cast<QMessageBox&>(box).button(QMessageBox::Cancel),
                                              Qt::LeftButton);
                    },
                    QStringLiteral("createFolderBox"));
                way.choose(dialog);
                EXPECT_TRUE(answer.Shown());
                if (c.chosen.empty()) {
                    // Still open, with what was typed, to be mended or chosen again.
                    EXPECT_TRUE(dialog.isVisible());
                    EXPECT_EQ(LocationOf(dialog).text().toStdString(), c.typed);
                    EXPECT_EQ(TextOf(dialog, "statusLabel"), c.status);
                    // m_bStatusText is off, so the line is visible only when there is a failure to
                    // explain; refusing the question leaves it hidden.
                    EXPECT_EQ(dialog.findChild<QLabel*>("statusLabel")->isVisible(), !c.status.isEmpty());
                    QTest::mouseClick(dialog.findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
                }
            });
            EXPECT_EQ(picker.Browse(nullptr), !c.chosen.empty());
            // Ends the special handling of file modes before the folder gets its full permissions
            // back. Both steps run for each row that reaches Browse, so "locked" does not stay
            // unwritable for the next one.
            modes.reset();
            fs::permissions(m_dir / "locked", fs::perms::owner_all);
            EXPECT_TRUE(act.Shown());
            // `asked` stays empty when the question box does not come up, so this also fails if
            // the folder was made without asking.
            EXPECT_EQ(asked, c.question);
            EXPECT_EQ(picker.m_strPath, c.chosen);
            EXPECT_EQ(fs::is_directory(made), !c.chosen.empty());
        }
    }
    VANTREL_SKIP_WHEN(left.Why());
}

TEST_F(FolderDialogTest, AFolderMadeOnAskingThatTheHookRefusesIsShownInTheTree)
{
    GammaOnlyPicker picker;
    picker.m_bStatusText = true;
    picker.m_strRoot = m_dir.Path().string();
    const std::string made = m_dir / "zeta/sub";
    WhenDialogOpens act([&](QDialog& dialog) {
        TypeLocation(dialog, QString::fromStdString(made));
        // Waits for the question under its own object name. It must exist before the Return below,
        // which does not come back until the box has been answered.
        WhenDialogOpens answer([](QDialog& box) {
            QTest::mouseClick(box.findChild<QPushButton*>("createFolderButton"), Qt::LeftButton);
        }, QStringLiteral("createFolderBox"));
        QTest::keyClick(&LocationOf(dialog), Qt::Key_Return);
        EXPECT_TRUE(answer.Shown());
        EXPECT_TRUE(fs::is_directory(made));
        EXPECT_TRUE(dialog.isVisible());
        // The folder now exists, but the hook accepts only names ending in "/gamma". The dialog
        // therefore stays open with the hook's reason, and the new folder remains on disk.
        EXPECT_EQ(TextOf(dialog, "statusLabel").toStdString(), "Not " + made + ".");
        QTreeWidget& tree = TreeOf(dialog);
        ASSERT_NE(tree.currentItem(), nullptr);
        EXPECT_EQ(PathOf(tree.currentItem()), made);
        EXPECT_TRUE(InView(tree, tree.currentItem()));
    });
    EXPECT_FALSE(picker.Browse(nullptr));
    EXPECT_TRUE(act.Shown());
}

TEST_F(FolderDialogTest, ShowHiddenFoldersIsRememberedForTheNextPicker)
{
    const QStringList plain({"alpha", "gamma", "zeta"});
    const QStringList all({".hidden", "alpha", "gamma", "zeta"});
    struct Step {
        const char* what;
        bool checkedAtStart;
        QStringList listedAtStart;
        bool click; ///< the box is clicked before the picker closes
        bool cancel; ///< closed with Cancel rather than OK
    };
    // The order is essential, as each step starts from what the one before left. The first click
    // turns the setting on, the second picker only reads it, the third turns it off and is
    // cancelled, and the fourth finds it off: Cancel does not undo the choice.
    const Step steps[] = {
        {"the first picker", false, plain, true, false},
        {"the next one, after OK", true, all, false, true},
        {"the next one, after Cancel", true, all, true, true},
        {"the one after that", false, plain, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        CFolderDialog picker;
        picker.m_strRoot = m_dir.Path().string();
        WhenDialogOpens act([&](QDialog& dialog) {
            auto* check = dialog.findChild<QCheckBox*>("showHiddenCheck");
            ASSERT_NE(check, nullptr);
            EXPECT_EQ(check->isChecked(), step.checkedAtStart);
            EXPECT_EQ(ChildLabels(TreeOf(dialog).topLevelItem(0)), step.listedAtStart);
            if (step.click)
                QTest::mouseClick(check, Qt::LeftButton);
            QTest::mouseClick(step.cancel ? dialog.findChild<QPushButton*>("cancelButton") : &OkOf(dialog),
                              Qt::LeftButton);
        });
        // The result is not checked because the steps differ in how they close; only what the next
        // picker shows matters.
        picker.Browse(nullptr);
        EXPECT_TRUE(act.Shown());
    }
    // Kept in the settings below the test's own home, nowhere else.
    const fs::path config = qgetenv("XDG_CONFIG_HOME").toStdString();
    // Guards the person running the tests: if the settings lay elsewhere, the steps above would
    // have changed their real preferences.
    EXPECT_TRUE(QSettings().fileName().startsWith(QString::fromStdString(config.string()))) << QSettings().fileName().toStdString();
}

TEST_F(FolderDialogTest, TheTreeFollowsATypedOrPastedPath)
{
    const std::string home = qgetenv("HOME").toStdString();
    fs::create_directories(home + "/maps/town");
    // Enough folders that one far down lies out of sight until the tree follows it.
    for (int i = 0; i < 60; ++i)
        fs::create_directories(m_dir / ("f" + std::to_string(100 + i)));
    struct Case {
        const char* what;
        QString typed;
        std::string selected; ///< the folder the tree then shows selected
        bool paste = false;
    };
    // The tree goes to the deepest folder that exists: "alpha/be" selects alpha, and
    // "alpha/beta/not/yet" selects alpha/beta. A relative name is resolved against the folder
    // chosen before typing, not the one the tree has moved to meanwhile, and emptying the field
    // goes back to that folder.
    const Case cases[] = {
        {"a folder far down", QString::fromStdString(m_dir / "f158"), m_dir / "f158"},
        {"a deeper folder", QString::fromStdString(m_dir / "alpha/beta"), m_dir / "alpha/beta"},
        {"half a name", QString::fromStdString(m_dir / "alpha/be"), m_dir / "alpha"},
        {"as far as it exists", QString::fromStdString(m_dir / "alpha/beta/not/yet"), m_dir / "alpha/beta"},
        {"a trailing slash", QString::fromStdString(m_dir / "zeta/"), m_dir / "zeta"},
        {"the home as ~", "~/maps/town", home + "/maps/town"},
        {"relative to the folder chosen in the tree", "beta", m_dir / "alpha/beta"},
        {"pasted", QString::fromStdString(m_dir / "f150"), m_dir / "f150", true},
        {"emptied: the folder chosen before", "", m_dir / "alpha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFolderDialog picker;
        picker.m_strInitialFolder = m_dir / "alpha";
        WhenDialogOpens act([&](QDialog& dialog) {
            QTreeWidget& tree = TreeOf(dialog);
            if (c.paste) {
                QGuiApplication::clipboard()->setText(c.typed);
                // Only empties the field and gives it the focus. Ctrl+V then brings the whole path
                // in as one edit, unlike typing, where the tree can follow step by step.
                TypeLocation(dialog, "");
                QTest::keyClick(&LocationOf(dialog), Qt::Key_V, Qt::ControlModifier);
            } else {
                TypeLocation(dialog, c.typed);
            }
            ASSERT_NE(tree.currentItem(), nullptr);
            EXPECT_EQ(PathOf(tree.currentItem()), c.selected);
            EXPECT_TRUE(InView(tree, tree.currentItem()));
            // The field keeps what was typed, and the focus stays there for more.
            EXPECT_EQ(LocationOf(dialog).text(), c.typed);
            EXPECT_TRUE(LocationOf(dialog).hasFocus());
        });
        // The action leaves the dialog open, so it is rejected afterwards: following a path only
        // moves the selection and chooses nothing.
        EXPECT_FALSE(picker.Browse(nullptr));
        EXPECT_TRUE(act.Shown());
    }
}

TEST_F(FolderDialogTest, TheStartingFolderIsInTheMiddleOfTheView)
{
    // Three-digit numbers make the alphabetical order the numeric one, f100 to f159 between alpha
    // and gamma. Both starting folders below have many rows before and after them, so the view has
    // something to scroll on either side.
    for (int i = 0; i < 60; ++i)
        fs::create_directories(m_dir / ("f" + std::to_string(100 + i)));
    for (const char* start : {"f130", "f150"}) {
        SCOPED_TRACE(start);
        CFolderDialog picker;
        picker.m_strRoot = m_dir.Path().string();
        picker.m_strInitialFolder = m_dir / start;
        WhenDialogOpens act([&](QDialog& dialog) {
            QTreeWidget& tree = TreeOf(dialog);
            ASSERT_EQ(PathOf(tree.currentItem()), m_dir / start);
            const QRect row = tree.visualItemRect(tree.currentItem());
            // A distance of up to one row height is accepted, since the middle of a row need not
            // fall exactly on the middle of the viewport.
            EXPECT_LE(std::abs(row.center().y() - tree.viewport()->rect().center().y()), row.height())
                << "row at " << row.top() << " of " << tree.viewport()->height();
        });
        EXPECT_FALSE(picker.Browse(nullptr));
        EXPECT_TRUE(act.Shown());
    }
}

TEST_F(FolderDialogTest, TheLocationFieldCompletesFolderNames)
{
    // Gives "al" two folders to match, next to a file that matches as well and must not be
    // offered.
    fs::create_directories(m_dir / "alphabet");
    test::WriteBytes(m_dir / "alpine.txt", "not a folder");
    CFolderDialog picker;
    picker.m_strInitialFolder = m_dir.Path().string();
    WhenDialogOpens act([&](QDialog& dialog) {
        TypeLocation(dialog, QString::fromStdString(m_dir / "al"));
        QCompleter* completer = LocationOf(dialog).completer();
        ASSERT_NE(completer, nullptr);
        QStringList offered;
        // completionModel() holds only the entries that match the current text, so this lists
        // exactly what the popup offers.
        for (int row = 0; row < completer->completionModel()->rowCount(); ++row)
            offered << completer->completionModel()->index(row, 0).data().toString();
        EXPECT_EQ(offered, QStringList({QString::fromStdString(m_dir / "alpha"), QString::fromStdString(m_dir / "alphabet")}));
        ASSERT_TRUE(completer->popup()->isVisible());
        // The first offer taken from the popup, then Enter chooses it.
        QTest::keyClick(completer->popup(), Qt::Key_Down);
        // This Return belongs to the popup: it puts the offer into the field and leaves the dialog
        // open. A second Return, sent to the field, makes the choice.
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        EXPECT_EQ(LocationOf(dialog).text().toStdString(), m_dir / "alpha");
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClick(&LocationOf(dialog), Qt::Key_Return);
    });
    EXPECT_TRUE(picker.Browse(nullptr));
    EXPECT_EQ(picker.m_strPath, m_dir / "alpha");
}

TEST_F(FolderDialogTest, NewFolderIsMadeBelowTheSelectedOneAndNamedInPlace)
{
    fs::create_directories(m_dir / "gamma/taken");
    struct Case {
        const char* what;
        // Acts on the inline editor of the new folder with its text already selected, so typed
        // characters replace "New Folder".
        std::function<void(QWidget* editor)> name;
        std::string chosen;
        QString status;
    };
    // The first row renames the folder. The other three end as "New Folder": Escape keeps the
    // given name without a message, while a taken name or one with a slash is refused with a
    // reason.
    const Case cases[] = {
        {"named", [](QWidget* editor) {
             QTest::keyClicks(editor, "maps");
             QTest::keyClick(editor, Qt::Key_Return);
         }, m_dir / "gamma/maps", ""},
        {"left as it came", [](QWidget* editor) { QTest::keyClick(editor, Qt::Key_Escape); },
         m_dir / "gamma/New Folder", ""},
        {"a name that is taken", [](QWidget* editor) {
             QTest::keyClicks(editor, "taken");
             QTest::keyClick(editor, Qt::Key_Return);
         }, m_dir / "gamma/New Folder", "\"taken\" exists already."},
        {"a name with a slash", [](QWidget* editor) {
             QTest::keyClicks(editor, "a/b");
             QTest::keyClick(editor, Qt::Key_Return);
         }, m_dir / "gamma/New Folder", "\"a/b\" cannot be a folder's name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows leave "New Folder" or "maps" behind. Each has to start without them, or the new
        // folder and its new name would meet one that exists.
        fs::remove_all(m_dir / "gamma/New Folder");
        fs::remove_all(m_dir / "gamma/maps");
        CFolderDialog picker;
        picker.m_strRoot = m_dir.Path().string();
        WhenDialogOpens act([&](QDialog& dialog) {
            QTreeWidget& tree = TreeOf(dialog);
            QPushButton* newFolder = dialog.findChild<QPushButton*>("newFolderButton");
            ASSERT_NE(newFolder, nullptr);
            ASSERT_NE(Walk(tree, tree.topLevelItem(0), "gamma"), nullptr);
            QTest::mouseClick(newFolder, Qt::LeftButton);
            // The folder is on disk as soon as the button is clicked, before it has been named.
            // That is why giving up on the name still leaves a folder to choose.
            EXPECT_TRUE(fs::is_directory(m_dir / "gamma/New Folder"));
            QTreeWidgetItem* made = tree.currentItem();
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->parent()->text(0), "gamma");
            EXPECT_TRUE(InView(tree, made));
            // Naming in place puts the focus into a line edit inside the tree. Any other focused
            // widget gives null here and ends the action.
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr) << "the new folder is not being named";
            EXPECT_EQ(editor->text(), "New Folder");
            editor->selectAll();
            c.name(editor);
            // The editor hands its text over once the key has been dealt with.
            QCoreApplication::processEvents();
            // Return and Escape were meant for the editor. Had either reached the dialog, it would
            // have chosen or cancelled and be closed by now.
            EXPECT_TRUE(dialog.isVisible());
            // The rename changes the existing item and does not rebuild the list, so the pointer
            // taken earlier is still the current one, with label, path and location field all
            // agreeing.
            EXPECT_EQ(tree.currentItem(), made);
            EXPECT_EQ(made->text(0).toStdString(), fs::path(c.chosen).filename().string());
            EXPECT_EQ(PathOf(made), c.chosen);
            EXPECT_EQ(LocationOf(dialog).text().toStdString(), c.chosen);
            EXPECT_EQ(TextOf(dialog, "statusLabel"), c.status);
            QTest::mouseClick(&OkOf(dialog), Qt::LeftButton);
        });
        EXPECT_TRUE(picker.Browse(nullptr));
        EXPECT_EQ(picker.m_strPath, c.chosen);
        EXPECT_TRUE(fs::is_directory(c.chosen));
        // The folder whose name was asked for is neither replaced nor removed by the refused
        // rename.
        EXPECT_TRUE(fs::is_directory(m_dir / "gamma/taken"));
    }
    // The computer is no folder to make one in.
    CFolderDialog picker;
    WhenDialogOpens act([&](QDialog& dialog) {
        EXPECT_EQ(TreeOf(dialog).currentItem(), TreeOf(dialog).topLevelItem(0));
        EXPECT_FALSE(dialog.findChild<QPushButton*>("newFolderButton")->isEnabled());
    });
    EXPECT_FALSE(picker.Browse(nullptr));
}

TEST_F(FolderDialogTest, HiddenFoldersShowWithTheCheckBoxOrCtrlH)
{
    CFolderDialog picker;
    picker.m_strRoot = m_dir.Path().string();
    picker.m_strInitialFolder = m_dir / "gamma";
    WhenDialogOpens act([&](QDialog& dialog) {
        QTreeWidget& tree = TreeOf(dialog);
        auto* check = dialog.findChild<QCheckBox*>("showHiddenCheck");
        ASSERT_NE(check, nullptr);
        // Depends on SetUp having removed the remembered setting; a test before this one may have
        // left it on.
        EXPECT_FALSE(check->isChecked());
        EXPECT_EQ(ChildLabels(tree.topLevelItem(0)), QStringList({"alpha", "gamma", "zeta"}));
        QTest::mouseClick(check, Qt::LeftButton);
        EXPECT_EQ(ChildLabels(tree.topLevelItem(0)), QStringList({".hidden", "alpha", "gamma", "zeta"}));
        // The selection stays where it was.
        EXPECT_EQ(PathOf(tree.currentItem()), m_dir / "gamma");
        // The shortcut goes through the check box: its state changes along with the list, so the
        // two cannot show different things.
        QTest::keyClick(&tree, Qt::Key_H, Qt::ControlModifier);
        EXPECT_FALSE(check->isChecked());
        EXPECT_EQ(ChildLabels(tree.topLevelItem(0)), QStringList({"alpha", "gamma", "zeta"}));
        QTest::keyClick(&tree, Qt::Key_H, Qt::ControlModifier);
        EXPECT_TRUE(check->isChecked());
        ASSERT_NE(Walk(tree, tree.topLevelItem(0), ".hidden/inner"), nullptr);
        QTest::mouseClick(&OkOf(dialog), Qt::LeftButton);
    });
    EXPECT_TRUE(picker.Browse(nullptr));
    EXPECT_EQ(picker.m_strPath, m_dir / ".hidden/inner");
}

TEST_F(FolderDialogTest, FoldersWhoseNamesAreNoUtf8AreListedAndChosenByteForByte)
{
    // Latin-1 and a stray lead byte, as old archives and old disks leave them.
    const std::string latin1 = m_dir / "caf\xE9";
    // The literal is split after \xFE on purpose. A hex escape takes as many hex digits as follow,
    // so the "dee" of "deep" would otherwise become part of it.
    const std::string stray = latin1 + "/\xFF\xFE" "deep";
    fs::create_directories(stray);
    // The bytes EF BF BD are U+FFFD in UTF-8, the character shown in place of the single byte E9,
    // which is not valid UTF-8 at that spot.
    const QString replaced = QString::fromUtf8("caf\xEF\xBF\xBD");
    struct Case {
        const char* what;
        std::string initial;
        std::function<void(QDialog&)> choose;
        std::string chosen;
    };
    const Case cases[] = {
        {"clicked in the tree", "", [&](QDialog& dialog) {
             QTreeWidget& tree = TreeOf(dialog);
             QTreeWidgetItem* top = tree.topLevelItem(0);
             EXPECT_EQ(ChildLabels(top), QStringList({"alpha", replaced, "gamma", "zeta"}));
             // Taken by position, as the list checked above puts it second. A label cannot stand
             // for the folder, since different broken names can look the same once replaced.
             QTreeWidgetItem* cafe = top->child(1);
             Click(tree, cafe);
             QTest::keyClick(&tree, Qt::Key_Right);
             ASSERT_EQ(cafe->childCount(), 1);
             Click(tree, cafe->child(0));
             QTest::mouseClick(&OkOf(dialog), Qt::LeftButton);
         }, stray},
        {"selected at the start", stray, [](QDialog& dialog) { QTest::mouseClick(&OkOf(dialog), Qt::LeftButton); },
         stray},
        {"Enter in the untouched location field", latin1, [](QDialog& dialog) {
             EXPECT_EQ(LocationOf(dialog).text().right(4), QString::fromUtf8("caf\xEF\xBF\xBD").right(4));
             // The field shows the replacement character, and a folder of that literal name does
             // not exist. Enter on text nobody edited must therefore use the real path behind it
             // and not read the text back.
             QTest::keyClick(&LocationOf(dialog), Qt::Key_Return);
         }, latin1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFolderDialog picker;
        picker.m_strRoot = m_dir.Path().string();
        picker.m_strInitialFolder = c.initial;
        WhenDialogOpens act([&](QDialog& dialog) { c.choose(dialog); });
        EXPECT_TRUE(picker.Browse(nullptr));
        EXPECT_EQ(picker.m_strPath, c.chosen);
    }
}

TEST_F(FolderDialogTest, FoldersNamedWithControlsShowMarksAndAreChosenByTheirRealNames)
{
    // Folders an unpacked archive or another user may have named.
    for (const test::NameWithControls& name : test::NamesWithControls()) {
        SCOPED_TRACE(name.what);
        fs::create_directories(m_dir / name.raw);
        // The marks are expected only in the last piece; the test directory above it is shown as
        // it is.
        const QString shownPath = QString::fromStdString(m_dir.Path().string() + "/") + name.shown;
        // Declared inside the loop because the lambdas refer to the current `name` and
        // `shownPath`, which last for one round only.
        const struct Way {
            const char* what;
            bool startsThere; ///< the picker opens on the folder
            std::function<void(QDialog&)> choose;
        } ways[] = {
            {"a click and OK", false, [&](QDialog& dialog) {
                 QTreeWidget& tree = TreeOf(dialog);
                 QTreeWidgetItem* top = tree.topLevelItem(0);
                 QTreeWidgetItem* item = nullptr;
                 // The search compares real paths and not labels, because the label is the very
                 // thing being checked afterwards.
                 for (int i = 0; i < top->childCount(); ++i)
                     if (PathOf(top->child(i)) == m_dir / name.raw)
                         item = top->child(i);
                 ASSERT_NE(item, nullptr);
                 EXPECT_EQ(item->text(0), name.shown);
                 EXPECT_EQ(item->toolTip(0), shownPath);
                 EXPECT_EQ(test::AccessibleName(&tree), QStringLiteral("Folders"));
                 Click(tree, item);
                 EXPECT_EQ(LocationOf(dialog).text(), shownPath);
                 QTest::mouseClick(&OkOf(dialog), Qt::LeftButton);
             }},
            {"Enter in the untouched location field", true, [&](QDialog& dialog) {
                 EXPECT_EQ(LocationOf(dialog).text(), shownPath);
                 QTest::keyClick(&LocationOf(dialog), Qt::Key_Return);
             }},
        };
        for (const Way& way : ways) {
            SCOPED_TRACE(way.what);
            CFolderDialog picker;
            picker.m_strRoot = m_dir.Path().string();
            if (way.startsThere)
                picker.m_strInitialFolder = m_dir / name.raw;
            WhenDialogOpens act([&](QDialog& dialog) { way.choose(dialog); });
            EXPECT_TRUE(picker.Browse(nullptr));
            EXPECT_EQ(picker.m_strPath, m_dir / name.raw);
        }
        // Both ways need the folder, so it goes only after the second. Removing it leaves the
        // directory with its usual folders for the next name.
        fs::remove(m_dir / name.raw);
    }

    // A file's path pasted into the field (an override cannot be typed): the
    // reason names it with the mark.
    test::WriteBytes(m_dir / "note\xE2\x80\xAEtxt.exe", "x");
    CFolderDialog picker;
    picker.m_strInitialFolder = m_dir.Path().string();
    WhenDialogOpens act([&](QDialog& dialog) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(m_dir / "note\xE2\x80\xAEtxt.exe"));
        // Clears the field and focuses it, so that the paste replaces the starting path instead of
        // being added to it.
        TypeLocation(dialog, "");
        QTest::keyClick(&LocationOf(dialog), Qt::Key_V, Qt::ControlModifier);
        // The field keeps the pasted text unchanged, with the override character in it; only the
        // message below shows "?" in its place.
        EXPECT_EQ(LocationOf(dialog).text(), QString::fromStdString(m_dir / "note\xE2\x80\xAEtxt.exe"));
        QTest::mouseClick(&OkOf(dialog), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(TextOf(dialog, "statusLabel"),
                  "\"" + QString::fromStdString(m_dir.Path().string() + "/") + "note?txt.exe\" is not a folder.");
    });
    EXPECT_FALSE(picker.Browse(nullptr));
}

TEST_F(FolderDialogTest, TheStartingFolderAndAnOpenedFoldersChildrenComeIntoView)
{
    // Enough folders that the last ones lie below the tree's visible rows.
    for (int i = 0; i < 60; ++i)
        fs::create_directories(m_dir / ("f" + std::to_string(100 + i)));
    // "zz" sorts after "zeta", which makes it the last child of the root and lets the test below
    // find it by position.
    for (int i = 0; i < 5; ++i)
        fs::create_directories(m_dir / ("zz/child" + std::to_string(i)));
    CFolderDialog picker;
    picker.m_strRoot = m_dir.Path().string();
    picker.m_strInitialFolder = m_dir / "f150";
    WhenDialogOpens act([&](QDialog& dialog) {
        QTreeWidget& tree = TreeOf(dialog);
        ASSERT_EQ(PathOf(tree.currentItem()), m_dir / "f150");
        EXPECT_TRUE(InView(tree, tree.currentItem()));
        EXPECT_TRUE(OkOf(dialog).isEnabled());

        QTreeWidgetItem* top = tree.topLevelItem(0);
        QTreeWidgetItem* zz = top->child(top->childCount() - 1);
        ASSERT_EQ(zz->text(0), "zz");
        // Puts zz on the last visible row, so its children would open below the edge. They can
        // come into view only if the tree scrolls by itself.
        tree.scrollToItem(zz, QAbstractItemView::PositionAtBottom);
        tree.setCurrentItem(zz);
        ASSERT_TRUE(InView(tree, zz));
        // Right expands a closed item but can move into an open one, so the key press below tests
        // the opening only if zz starts closed.
        ASSERT_FALSE(zz->isExpanded());
        QTest::keyClick(&tree, Qt::Key_Right);
        ASSERT_EQ(zz->childCount(), 5);
        for (int i = 0; i < zz->childCount(); ++i)
            EXPECT_TRUE(InView(tree, zz->child(i))) << i;
        // Scrolling for the children must not push their parent out at the top; all six rows have
        // to be visible together.
        EXPECT_TRUE(InView(tree, zz));
    });
    EXPECT_FALSE(picker.Browse(nullptr));
}

TEST_F(FolderDialogTest, AScreenReaderReadsTheCaptionThePromptAndTheStatusLine)
{
    GammaOnlyPicker picker;
    picker.m_bStatusText = true;
    picker.m_strRoot = m_dir.Path().string();
    picker.m_strPrompt = "Select a folder. The files will be unsnarved there.";
    WhenDialogOpens act([&](QDialog& dialog) {
        test::ExpectNamesAreTheVisibleTexts(&dialog);
        EXPECT_EQ(test::AccessibleName(&dialog), "Browse for Folder");
        EXPECT_EQ(test::AccessibleName(dialog.findChild<QLabel*>("promptLabel")),
                  "Select a folder. The files will be unsnarved there.");
        // The accessible name has to follow the label's changing text: first the hook's reason for
        // the root, and later the picker's own message.
        EXPECT_EQ(test::AccessibleName(dialog.findChild<QLabel*>("statusLabel")).toStdString(),
                  "Not " + m_dir.Path().string() + ".");
        EXPECT_EQ(test::AccessibleName(&TreeOf(dialog)), "Folders");
        // The location field is named by the label beside it.
        EXPECT_EQ(test::AccessibleName(&LocationOf(dialog)), "Folder:");
        // The picker's own message is read as it is shown.
        test::WriteBytes(m_dir / "file", "x");
        TypeLocation(dialog, QString::fromStdString(m_dir / "file"));
        QTest::keyClick(&LocationOf(dialog), Qt::Key_Return);
        EXPECT_EQ(test::AccessibleName(dialog.findChild<QLabel*>("statusLabel")).toStdString(),
                  "\"" + (m_dir / "file") + "\" is not a folder.");
        // Checked a second time because the status line has changed since the first check, and a
        // name set only once at the start would no longer match.
        test::ExpectNamesAreTheVisibleTexts(&dialog);
    });
    EXPECT_FALSE(picker.Browse(nullptr));
}

} // namespace
} // namespace vantrel

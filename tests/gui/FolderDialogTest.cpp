#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "TestFiles.h"
#include "unpackui/FolderDialog.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::TestDir;

/// Waits for the folder dialog to come up modally and acts on it as a person
/// would. Whatever the action does, the dialog is closed afterwards, so a
/// failing check never leaves Browse waiting.
class WhenDialogOpens {
public:
    explicit WhenDialogOpens(std::function<void(QDialog&)> act) : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(10);
    }
    bool Shown() const { return m_shown; }

private:
    void Poll()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != "folderDialog")
            return;
        m_timer.stop();
        m_shown = true;
        m_act(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    }

    std::function<void(QDialog&)> m_act;
    QTimer m_timer;
    bool m_shown = false;
};

QTreeWidget& TreeOf(QDialog& dialog) { return *dialog.findChild<QTreeWidget*>("folderTree"); }
QPushButton& OkOf(QDialog& dialog) { return *dialog.findChild<QPushButton*>("okButton"); }
QString TextOf(QDialog& dialog, const char* label) { return dialog.findChild<QLabel*>(label)->text(); }

void Click(QTreeWidget& tree, QTreeWidgetItem* item)
{
    tree.scrollToItem(item);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(item).center());
}

/// The child of `parent` shown as `label`, opening `parent` first as a person
/// would, with a click and the Right key.
QTreeWidgetItem* Open(QTreeWidget& tree, QTreeWidgetItem* parent, const QString& label)
{
    Click(tree, parent);
    QTest::keyClick(&tree, Qt::Key_Right);
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == label)
            return parent->child(i);
    ADD_FAILURE() << "no folder " << label.toStdString() << " below " << parent->text(0).toStdString();
    return nullptr;
}

/// Clicks its way down from `from` along the pieces of `relative`, then selects the last.
QTreeWidgetItem* Walk(QTreeWidget& tree, QTreeWidgetItem* from, const fs::path& relative)
{
    QTreeWidgetItem* item = from;
    for (const fs::path& piece : relative) {
        if (!item || piece.empty() || piece == "/")
            continue;
        item = Open(tree, item, QString::fromStdString(piece.string()));
    }
    if (item)
        Click(tree, item);
    return item;
}

QTreeWidgetItem* Place(QTreeWidget& tree, const QString& label)
{
    QTreeWidgetItem* computer = tree.topLevelItem(0);
    for (int i = 0; i < computer->childCount(); ++i)
        if (computer->child(i)->text(0) == label)
            return computer->child(i);
    return nullptr;
}

class FolderDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* sub : {"alpha/beta", "gamma", "zeta", ".hidden/inner"})
            fs::create_directories(m_dir.Path() / sub);
    }
    TestDir m_dir;
};

TEST_F(FolderDialogTest, ChoosingAFolderBelowTheRootGivesItsFullPath)
{
    CFolderDialog picker;
    picker.m_strRoot = m_dir.Path().string();
    WhenDialogOpens act([&](QDialog& dialog) {
        QTreeWidget& tree = TreeOf(dialog);
        ASSERT_EQ(tree.topLevelItemCount(), 1);
        QTreeWidgetItem* top = tree.topLevelItem(0);
        // Hidden folders are not offered.
        QStringList names;
        for (int i = 0; i < top->childCount(); ++i)
            names << top->child(i)->text(0);
        EXPECT_EQ(names, QStringList({"alpha", "gamma", "zeta"}));
        ASSERT_NE(Walk(tree, top, "alpha/beta"), nullptr);
        QTest::mouseClick(&OkOf(dialog), Qt::LeftButton);
    });
    EXPECT_TRUE(picker.Browse(nullptr));
    EXPECT_TRUE(act.Shown());
    EXPECT_EQ(picker.m_strPath, m_dir / "alpha/beta");
    EXPECT_EQ(picker.m_nImage, CFolderDialog::kFolderImage);
}

TEST_F(FolderDialogTest, TheComputerHoldsHomeAndTheWholeFileSystem)
{
    fs::create_directories(fs::path(qgetenv("HOME").toStdString()) / "docs");
    struct Case {
        const char* what;
        std::function<QTreeWidgetItem*(QTreeWidget&)> choose;
        bool result;
        std::string path;
    };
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
        if (c.path.find("/.") != std::string::npos) {
            // Hidden folders are not listed, so no click leads there.
            std::cerr << "skipped: " << c.path << " lies in a hidden folder\n";
            continue;
        }
        CFolderDialog picker;
        WhenDialogOpens act([&](QDialog& dialog) {
            ASSERT_NE(c.choose(TreeOf(dialog)), nullptr);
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
            EXPECT_FALSE(dialog.findChild<QLabel*>("statusLabel")->isVisible());
            // Without an initial folder the computer is selected and nothing below it.
            EXPECT_EQ(TreeOf(dialog).currentItem(), TreeOf(dialog).topLevelItem(0));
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
        WhenDialogOpens act([](QDialog&) {});
        EXPECT_FALSE(picker.Browse(nullptr));
        QTest::qWait(30);
        EXPECT_FALSE(act.Shown());
        EXPECT_EQ(picker.m_strPath, "/earlier");
    }
}

TEST_F(FolderDialogTest, InitialFolderLosesTrailingBlanksAndOneSlashAndIsSelected)
{
    const std::string alpha = m_dir / "alpha";
    struct Case {
        std::string given, normalised, selected;
    };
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
        std::string selected = "(not shown)";
        WhenDialogOpens act([&](QDialog& dialog) {
            QTreeWidgetItem* current = TreeOf(dialog).currentItem();
            ASSERT_NE(current, nullptr);
            selected = current->data(0, Qt::UserRole).toString().toStdString();
            QTest::mouseClick(&OkOf(dialog), Qt::LeftButton);
        });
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
    bool OnSelChanged(const std::string& path, std::string& status) override
    {
        EXPECT_EQ(status, "");
        seen.push_back(path);
        const bool ok = path.ends_with("/gamma");
        status = ok ? "Fine." : "Not " + (path.empty() ? std::string("this") : path) + ".";
        return ok;
    }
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
    ASSERT_FALSE(picker.seen.empty());
    EXPECT_EQ(picker.seen.front(), m_dir.Path().string());
    EXPECT_EQ(picker.seen.back(), m_dir / "gamma");
}

TEST_F(FolderDialogTest, HookHearsAnEmptyPathForTheComputer)
{
    GammaOnlyPicker picker;
    WhenDialogOpens act([&](QDialog& dialog) {
        EXPECT_FALSE(OkOf(dialog).isEnabled());
        EXPECT_FALSE(dialog.findChild<QLabel*>("statusLabel")->isVisible());
    });
    EXPECT_FALSE(picker.Browse(nullptr));
    ASSERT_EQ(picker.seen.size(), 1u);
    EXPECT_EQ(picker.seen[0], "");
}

TEST_F(FolderDialogTest, NextResultForTestingIsTakenOnceInsteadOfTheDialog)
{
    struct Case {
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
        picker.m_strInitialFolder = "/x/ ";
        CFolderDialog::SetNextResultForTesting(c.next);
        {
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

} // namespace
} // namespace vantrel

// SPDX-License-Identifier: GPL-3.0-or-later
// Every dialog of the program on a small screen at scale factor 2: Xvfb with
// a 1280x800 screen, Qt's xcb platform with QT_SCALE_FACTOR=2, so that the
// widgets have 640x400 to live in. Each dialog is opened as a person opens it,
// and every button it shows must lie on the screen and inside the dialog.
// Skipped only where Xvfb is missing.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "ArchiveBuilder.h"
#include "ExplorerHarness.h"
#include "QtPrinters.h"
#include "TestFiles.h"
#include "TestHome.h"
#include "WindowParts.h"
#include "XvfbApplication.h"
#include "app/Resource.h"
#include "app/VantrelExplorerApp.h"
#include "framework/CommandIds.h"
#include "unpackui/FolderDialog.h"
#include "unpackui/UnpackTarget.h"
#include "unpackui/UnpackProgress.h"
#include "views/LeftView.h"
#include "views/MainFrame.h"
#include "views/VantrelExplorerView.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

/// Xvfb's screen in real pixels, and what the widgets see of it at scale 2.
constexpr const char* kScreen = "1280x800x24";
const QRect kScaledScreen(0, 0, 640, 400);

std::string Text(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
           std::to_string(r.y());
}

/// `part` of `dialog` as the window system places it.
QRect OnScreen(const QWidget* part)
{
    return QRect(part->mapToGlobal(QPoint(0, 0)), part->size());
}

/// Checks that `dialog`, once on the screen, lies within the screen's available
/// area, and that each of its buttons lies there and inside the dialog.
void ExpectWithinScreen(QWidget* dialog)
{
    SCOPED_TRACE("dialog " + dialog->objectName().toStdString() + " \"" + dialog->windowTitle().toStdString() + "\"");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    const QRect available = dialog->screen()->availableGeometry();
    EXPECT_EQ(available, kScaledScreen);
    EXPECT_TRUE(available.contains(dialog->frameGeometry())) << Text(dialog->frameGeometry());
    const QRect inside = OnScreen(dialog);
    int buttons = 0;
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(dialog))
            continue;
        ++buttons;
        const QRect where = OnScreen(button);
        EXPECT_TRUE(available.contains(where)) << button->text().toStdString() << " at " << Text(where);
        EXPECT_TRUE(inside.contains(where)) << button->text().toStdString() << " at " << Text(where) << " in " << Text(inside);
    }
    EXPECT_GT(buttons, 0);
}

class DialogFitTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!test::XvfbApplication::SkipReason().empty())
            GTEST_SKIP() << test::XvfbApplication::SkipReason();
        std::vector<test::StoredFile> entries{{"docs\\manual.txt", "m"}};
        // Enough programs that a box naming them all is taller than the screen.
        for (int i = 0; i < 40; ++i)
            entries.push_back({"tools\\setup-step-" + std::to_string(i) + ".sh", "#!/bin/sh\n"});
        // Enough files below one folder that the box of those left out is long.
        for (int i = 0; i < 15; ++i)
            entries.push_back({"maps\\level-" + std::to_string(i) + ".txt", "x"});
        m_archive = m_dir / "demo.snarv";
        test::WriteBytes(m_archive, test::BuildArchive(entries));
    }

    /// Runs `trigger`; the first dialog it shows is checked and then handed to
    /// `close`, by default rejected. Fails when none came up.
    static void CheckFirstDialog(const std::function<void()>& trigger,
                                 const std::function<void(QDialog&)>& close = [](QDialog& d) { d.reject(); })
    {
        bool met = false;
        test::WithModalDialogs(trigger, [&](QWidget* modal) {
            auto* dialog = qobject_cast<QDialog*>(modal);
            if (!dialog) {
                ADD_FAILURE() << "a modal window that is no dialog";
                modal->close();
                return;
            }
            if (met) {
                dialog->reject();
                return;
            }
            met = true;
            ExpectWithinScreen(dialog);
            close(*dialog);
        });
        EXPECT_TRUE(met) << "no dialog came up";
    }

    void ShowFolder(CMainFrame* frame, const std::string& folderPath)
    {
        CLeftView* tree = test::FolderTree(frame);
        tree->expandAll();
        const QModelIndex item = test::FindTreeItem(tree, folderPath);
        ASSERT_TRUE(item.isValid());
        tree->scrollTo(item);
        tree->setCurrentIndex(item);
        test::ProcessEvents();
    }

    test::TestDir m_dir;
    std::string m_archive;
};

TEST_F(DialogFitTest, EveryDialogsButtonsLieWithinTheScreen)
{
    test::ExplorerRun run({QString::fromStdString(m_archive)});
    ASSERT_TRUE(run.Started());
    CMainFrame* frame = run.Frame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    const auto unsnarvFolder = [&] {
        theApp.m_strContextFolder = "docs\\";
        theApp.ExecuteCommand(ID_UNSNARV_FOLDER, test::FolderTree(frame));
    };

    {
        SCOPED_TRACE("the folder picker, on the folder last unpacked into");
        for (int i = 0; i < 60; ++i)
            fs::create_directories(m_dir / ("many/f" + std::to_string(100 + i)));
        RememberUnpackFolder(m_dir / "many/f150");
        CheckFirstDialog(unsnarvFolder, [&](QDialog& picker) {
            // In the middle of the tree as fitted to the screen.
            auto* tree = picker.findChild<QTreeWidget*>("folderTree");
            ASSERT_NE(tree, nullptr);
            ASSERT_NE(tree->currentItem(), nullptr);
            EXPECT_EQ(tree->currentItem()->data(0, Qt::UserRole).toByteArray().toStdString(), m_dir / "many/f150");
            const QRect row = tree->visualItemRect(tree->currentItem());
            EXPECT_LE(std::abs(row.center().y() - tree->viewport()->rect().center().y()), row.height());
            picker.reject();
        });
    }
    {
        SCOPED_TRACE("the picker's question whether to make a folder");
        CheckFirstDialog(unsnarvFolder, [&](QDialog& picker) {
            auto* location = picker.findChild<QLineEdit*>("locationEdit");
            ASSERT_NE(location, nullptr);
            location->setFocus();
            location->selectAll();
            QTest::keyClicks(location, QString::fromStdString(m_dir / "not/yet"));
            bool asked = false;
            test::WithModalDialogs([&] { QTest::keyClick(location, Qt::Key_Return); },
                                   [&](QWidget* question) {
                                       asked = true;
                                       EXPECT_EQ(question->objectName(), "createFolderBox");
                                       ExpectWithinScreen(question);
                                       static_cast<QDialog*>(question)->reject();
                                   });
            EXPECT_TRUE(asked);
            picker.reject();
        });
    }
    {
        SCOPED_TRACE("the box for a choice that is no folder");
        CFolderDialog::SetNextResultForTesting(std::string("Computer"));
        CheckFirstDialog(unsnarvFolder);
    }
    {
        SCOPED_TRACE("the error box");
        CheckFirstDialog([&] { theApp.OpenDocumentFile(QString::fromStdString(m_dir / "missing.snarv")); });
    }
    {
        SCOPED_TRACE("the about box");
        CheckFirstDialog([&] { theApp.ExecuteCommand(ID_APP_ABOUT); });
    }
    {
        SCOPED_TRACE("File > Open");
        CheckFirstDialog([&] { theApp.ExecuteCommand(ID_FILE_OPEN); });
    }
    {
        SCOPED_TRACE("the box of the files left out");
        // A link where the folder would be: every file below it is left out.
        const std::string target = m_dir / "target";
        fs::create_directories(m_dir / "elsewhere");
        fs::create_directories(target);
        fs::create_directory_symlink(m_dir / "elsewhere", target + "/maps");
        theApp.m_strContextFolder = "maps\\";
        CFolderDialog::SetNextResultForTesting(target);
        CheckFirstDialog([&] { theApp.ExecuteCommand(ID_UNSNARV_FOLDER, test::FolderTree(frame)); });
    }
    {
        SCOPED_TRACE("the question before a file is replaced, six buttons wide");
        const std::string target = m_dir / "replacing";
        fs::create_directories(target + "/docs");
        test::WriteBytes(target + "/docs/manual.txt", "the user's");
        CFolderDialog::SetNextResultForTesting(target);
        bool asked = false;
        test::WithModalDialogs(unsnarvFolder, [&](QWidget* modal) {
            if (modal->objectName() == QLatin1String("unpackProgress"))
                return;
            asked = modal->objectName() == QLatin1String("replacePrompt");
            EXPECT_TRUE(asked) << modal->objectName().toStdString();
            ExpectWithinScreen(modal);
            static_cast<QDialog*>(modal)->reject(); // Escape: Cancel
        });
        EXPECT_TRUE(asked);
        EXPECT_EQ(test::ReadBytes(target + "/docs/manual.txt"), "the user's");
    }
    {
        SCOPED_TRACE("opening many files, and the box that names the programs among them");
        ShowFolder(frame, "tools\\");
        CVantrelExplorerView* list = test::FileList(frame);
        ASSERT_EQ(list->model()->rowCount(), 40);
        list->setFocus();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        int shown = 0;
        test::WithModalDialogs([&] { QTest::keyClick(list, Qt::Key_Return); },
                               [&](QWidget* modal) {
                                   ++shown;
                                   ExpectWithinScreen(modal);
                                   auto* box = qobject_cast<QMessageBox*>(modal);
                                   // Yes to "Open 40 files?", then away with the box that follows.
                                   if (box && box->button(QMessageBox::Yes))
                                       box->button(QMessageBox::Yes)->click();
                                   else
                                       static_cast<QDialog*>(modal)->reject();
                               });
        EXPECT_EQ(shown, 2);
    }
    {
        SCOPED_TRACE("the progress window");
        UnpackProgress progress(frame, 10);
        auto* window = frame->findChild<QProgressDialog*>(QStringLiteral("unpackProgress"));
        ASSERT_NE(window, nullptr);
        window->show();
        ExpectWithinScreen(window);
        // It grows with what it tells, such as the name of the file being written.
        window->setLabelText(QStringLiteral("Unsnarving ") + QString(120, QLatin1Char('n')) + QStringLiteral(".txt"));
        test::ProcessEvents();
        ExpectWithinScreen(window);
    }
}

} // namespace
} // namespace vantrel

int main(int argc, char** argv)
{
    return vantrel::test::RunTestsWith(argc, argv, [](int& args, char** arguments) {
        return new vantrel::test::XvfbApplication(args, arguments, vantrel::kScreen, "2");
    });
}

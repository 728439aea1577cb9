// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A window test that runs "Unsnarv files to..." and "Unsnarv folder to..."
// through the real context menus, with the folder picker answered through its
// test seam.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "ArchiveWindowTest.h"
#include "WindowParts.h"
#include "unpackui/FolderDialog.h"

namespace vantrel::test {

class UnpackWindowTest : public ArchiveWindowTest {
protected:
    /// A question an unpack asked, and the button clicked to answer it.
    struct Asked {
        QString box;         ///< "replacePrompt" or "writeFailedPrompt"
        QString text;        ///< "Replace "a.txt"?"
        QString details;     ///< the lines below it
        QString progress;    ///< what the progress window said meanwhile
        std::string clicked; ///< the button's object name
    };

    /// Runs `trigger` and answers the unpack's questions with the buttons
    /// `m_answers` names, in turn, recording each in `m_asked`; a question
    /// beyond them is answered Cancel (Stop) and fails the test. Every other
    /// message box is answered with OK and returned, as CollectMessageBoxes does.
    std::vector<SeenBox> Collect(const std::function<void()>& trigger)
    {
        return CollectMessageBoxes(trigger, [&](QMessageBox* box) {
            const QString name = box->objectName();
            if (name != QLatin1String("replacePrompt") && name != QLatin1String("writeFailedPrompt"))
                return false;
            Asked asked{name, box->text(), box->informativeText(), {}, {}};
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == QLatin1String("unpackProgress"))
                    if (auto* label = widget->findChild<QLabel*>("unpackProgressText"))
                        asked.progress = label->text();
            if (m_answered < m_answers.size()) {
                asked.clicked = m_answers[m_answered++];
            } else {
                ADD_FAILURE() << "an unexpected question: " << box->text().toStdString();
                asked.clicked = name == QLatin1String("replacePrompt") ? "cancelButton" : "stopButton";
            }
            auto* button = box->findChild<QAbstractButton*>(QString::fromStdString(asked.clicked));
            m_asked.push_back(asked);
            if (m_onQuestion)
                m_onQuestion(asked);
            if (!button) {
                ADD_FAILURE() << "no button " << asked.clicked;
                box->reject();
                return true;
            }
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        });
    }

    /// From here on the unpack's questions are answered with `answers`, in
    /// turn, and m_asked records them afresh.
    void Answer(std::vector<std::string> answers)
    {
        m_answers = std::move(answers);
        m_answered = 0;
        m_asked.clear();
    }

    /// Clicks the unpack command of the popup that `open` shows.
    static void ChooseFromMenu(const std::function<void()>& open)
    {
        const bool met = WithPopupMenu(open, [](QMenu* menu) {
            QAction* action = menu->findChild<QAction*>("unsnarvFilesAction");
            if (!action)
                action = menu->findChild<QAction*>("unsnarvFolderAction");
            ASSERT_NE(action, nullptr);
            ASSERT_TRUE(action->isEnabled());
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        });
        ASSERT_TRUE(met);
    }
    /// Right-clicks the folder's label and chooses "Unsnarv folder to..."; the
    /// picker answers `choice`. Returns the message boxes shown.
    std::vector<SeenBox> UnsnarvFolder(const std::string& folderPath, std::optional<std::string> choice)
    {
        Tree()->expandAll();
        ScrollToLabel(test::FindTreeItem(Tree(), folderPath));
        CFolderDialog::SetNextResultForTesting(std::move(choice));
        return Collect([&] {
            ChooseFromMenu([&] {
                QTest::mouseClick(Tree()->viewport(), Qt::RightButton, {}, LabelOf(folderPath));
            });
        });
    }
    /// Selects the list's rows `rows` (none for an empty list) and chooses
    /// "Unsnarv files to..." from the list's menu.
    std::vector<SeenBox> UnsnarvFiles(const std::vector<int>& rows, std::optional<std::string> choice)
    {
        List()->clearSelection();
        for (int row : rows)
            List()->selectionModel()->select(List()->model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        CFolderDialog::SetNextResultForTesting(std::move(choice));
        return Collect([&] {
            ChooseFromMenu([&] {
                QTest::keyClick(List(), Qt::Key_F10, Qt::ShiftModifier);
            });
        });
    }
    /// A directory below the test's own, created.
    std::string Target(const std::string& name) const
    {
        const std::string path = m_dir / name;
        std::filesystem::create_directories(path);
        return path;
    }

    std::vector<std::string> m_answers; ///< the buttons that answer the unpack's questions, in turn
    std::size_t m_answered = 0;
    std::vector<Asked> m_asked;
    std::function<void(const Asked&)> m_onQuestion; ///< while each question shows, before it is answered
};

} // namespace vantrel::test

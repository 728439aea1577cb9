#pragma once

// A window test that runs "Unsnarv files to..." and "Unsnarv folder to..."
// through the real context menus, with the folder picker answered through its
// test seam.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "ArchiveWindowTest.h"
#include "WindowParts.h"
#include "unpackui/FolderDialog.h"

namespace vantrel::test {

class UnpackWindowTest : public ArchiveWindowTest {
protected:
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
        return CollectMessageBoxes([&] {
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
        return CollectMessageBoxes([&] {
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
};

} // namespace vantrel::test

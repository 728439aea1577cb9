// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/ContextMenus.h"

#include <QAction>
#include <QMenu>

#include "app/Resource.h"

namespace vantrel {

// Builds one of two menus on the stack, runs it until the user picks or dismisses it, and hands
// back the command number stored in the chosen action. The caller carries the command out; nothing
// is triggered here. Since 0 stands for no choice, a command's number must not be 0.
int TrackContextMenu(ContextMenu which, QWidget* owner, const QPoint& globalPos, bool enabled)
{
    const bool list = which == ContextMenu::ListView;
    QMenu menu(owner);
    menu.setObjectName(list ? "fileListContextMenu" : "folderTreeContextMenu");
    const QString title = list ? QStringLiteral("Context ListView") : QStringLiteral("Context TreeView");
    menu.setTitle(title);
    menu.setAccessibleName(title);
    // Each command passes through here, so graying, object name and number are set alike for all.
    const auto add = [&](const QString& text, const char* objectName, int command) {
        QAction* action = menu.addAction(text);
        action->setObjectName(objectName);
        action->setEnabled(enabled);
        action->setData(command);
        return action;
    };
    if (list) {
        // What a double-click does, shown as the menu's default, as file managers show it.
        menu.setDefaultAction(add(QStringLiteral("Open"), "openFilesAction", ID_OPEN_FILES));
        add(QStringLiteral("Open With..."), "openWithAction", ID_OPEN_WITH);
        menu.addSeparator();
        add(QStringLiteral("Unsnarv files to..."), "unsnarvFilesAction", ID_UNSNARV_FILES);
    } else {
        add(QStringLiteral("Unsnarv folder to..."), "unsnarvFolderAction", ID_UNSNARV_FOLDER);
    }
    // The action belongs to `menu`, so its number is read before the menu goes away on return.
    const QAction* chosen = menu.exec(globalPos);
    return chosen ? chosen->data().toInt() : 0;
}

} // namespace vantrel

#include "views/ContextMenus.h"

#include <QAction>
#include <QMenu>

namespace vantrel {

bool TrackContextMenu(ContextMenu which, QWidget* owner, const QPoint& globalPos, bool enabled)
{
    const bool list = which == ContextMenu::ListView;
    QMenu menu(owner);
    menu.setObjectName(list ? "fileListContextMenu" : "folderTreeContextMenu");
    const QString title = list ? QStringLiteral("Context ListView") : QStringLiteral("Context TreeView");
    menu.setTitle(title);
    menu.setAccessibleName(title);
    QAction* command =
        menu.addAction(list ? QStringLiteral("Unsnarv files to...") : QStringLiteral("Unsnarv folder to..."));
    command->setObjectName(list ? "unsnarvFilesAction" : "unsnarvFolderAction");
    command->setEnabled(enabled);
    return menu.exec(globalPos) == command;
}

} // namespace vantrel

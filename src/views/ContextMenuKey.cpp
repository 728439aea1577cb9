// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/ContextMenuKey.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QKeyEvent>

namespace vantrel {

bool OpenContextMenuForKey(QAbstractScrollArea* pane, QKeyEvent* event)
{
    if (event->key() != Qt::Key_F10 || event->modifiers() != Qt::ShiftModifier)
        return false;
    // The viewport hands a context menu event to the pane's contextMenuEvent.
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QCoreApplication::sendEvent(pane->viewport(), &menuEvent);
    return true;
}

} // namespace vantrel

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAbstractScrollArea;
class QKeyEvent;

namespace vantrel {

/// Shift+F10 opens a pane's context menu, as the Menu key does. True when
/// `event` was that key and the pane was asked for its menu.
bool OpenContextMenuForKey(QAbstractScrollArea* pane, QKeyEvent* event);

} // namespace vantrel

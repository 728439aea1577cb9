// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QPoint;
class QWidget;

namespace vantrel {

/// The panes' context menus.
enum class ContextMenu {
    ListView, ///< "Context ListView": "Open", "Open With...", then "Unsnarv files to..."
    TreeView, ///< "Context TreeView": "Unsnarv folder to..."
};

/// Shows `which` at `globalPos`, owned by `owner`, with its commands grayed
/// unless `enabled`, and returns the command chosen (ID_OPEN_FILES,
/// ID_OPEN_WITH, ID_UNSNARV_FILES, ID_UNSNARV_FOLDER), 0 for none. The menu is
/// made anew every time, so a graying never outlives one menu.
int TrackContextMenu(ContextMenu which, QWidget* owner, const QPoint& globalPos, bool enabled = true);

} // namespace vantrel

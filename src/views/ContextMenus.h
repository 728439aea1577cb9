#pragma once

class QPoint;
class QWidget;

namespace vantrel {

/// The panes' context menus, each holding its one unpack command.
enum class ContextMenu {
    ListView, ///< "Context ListView": "Unsnarv files to..."
    TreeView, ///< "Context TreeView": "Unsnarv folder to..."
};

/// Shows `which` at `globalPos`, owned by `owner`, with its command grayed
/// unless `enabled`, and returns whether the command was chosen. The menu is
/// made anew every time, so a graying never outlives one menu.
bool TrackContextMenu(ContextMenu which, QWidget* owner, const QPoint& globalPos, bool enabled = true);

} // namespace vantrel

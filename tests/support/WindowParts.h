// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include <QModelIndex>
#include <QString>

class QMenu;
class QSplitter;

namespace vantrel {
class CLeftView;
class CMainFrame;
class CVantrelExplorerView;
} // namespace vantrel

namespace vantrel::test {

// The parts of the main window as a test finds them: by their object names,
// below the frame, as the widgets stand. Each throws when the part is missing.

/// The folder tree ("folderTree").
CLeftView* FolderTree(const CMainFrame* frame);
/// The file list ("fileList").
CVantrelExplorerView* FileList(const CMainFrame* frame);
/// The splitter between them ("splitter").
QSplitter* Splitter(const CMainFrame* frame);
/// The File menu ("fileMenu").
QMenu* FileMenu(const CMainFrame* frame);
/// What the status bar's one pane ("statusText") shows now.
QString StatusText(const CMainFrame* frame);

/// The tree's item whose folder path (as GetItemPath forms it) is `folderPath`,
/// or an invalid index.
QModelIndex FindTreeItem(const CLeftView* tree, const std::string& folderPath);

} // namespace vantrel::test

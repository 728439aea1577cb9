// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowParts.h"

#include <stdexcept>

#include <QLabel>
#include <QMenu>
#include <QSplitter>

#include "views/LeftView.h"
#include "views/MainFrame.h"
#include "views/VantrelExplorerView.h"

namespace vantrel::test {

namespace {

// Finds the main window's widgets by type and object name, and a folder tree item by its path. The
// one-line finders go through PartOf, which turns a null frame, a missing name or a widget of
// another class into an exception naming the part. FindTreeItem instead reports a miss through its
// return value.
template <typename Part>
Part* PartOf(const CMainFrame* frame, const char* name)
{
    Part* part = frame ? frame->findChild<Part*>(QString::fromLatin1(name)) : nullptr;
    if (!part)
        throw std::logic_error(std::string("the main window has no ") + name);
    return part;
}

} // namespace

CLeftView* FolderTree(const CMainFrame* frame) { return PartOf<CLeftView>(frame, "folderTree"); }

CVantrelExplorerView* FileList(const CMainFrame* frame) { return PartOf<CVantrelExplorerView>(frame, "fileList"); }

QSplitter* Splitter(const CMainFrame* frame) { return PartOf<QSplitter>(frame, "splitter"); }

QMenu* FileMenu(const CMainFrame* frame) { return PartOf<QMenu>(frame, "fileMenu"); }

QString StatusText(const CMainFrame* frame) { return PartOf<QLabel>(frame, "statusText")->text(); }

QModelIndex FindTreeItem(const CLeftView* tree, const std::string& folderPath)
{
    // Down the items whose paths begin the one sought; paths, not cut names, are
    // compared, since a double-byte name may hold the value of a backslash.
    const QAbstractItemModel* model = tree->model();
    // An invalid parent stands for the model's root, so the first round goes over the top-level
    // rows.
    QModelIndex parent;
    for (;;) {
        QModelIndex next;
        for (int row = 0; row < model->rowCount(parent) && !next.isValid(); ++row) {
            const QModelIndex child = model->index(row, 0, parent);
            const std::string path = tree->GetItemPath(child, "");
            if (path == folderPath)
                return child;
            // A prefix test: "d\" would begin "d\e\", while a path longer than the one sought
            // never matches. The first such row ends the scan, and the search goes down into it
            // without coming back to its siblings.
            if (folderPath.compare(0, path.size(), path) == 0)
                next = child;
        }
        if (!next.isValid())
            return {};
        parent = next;
    }
}

} // namespace vantrel::test

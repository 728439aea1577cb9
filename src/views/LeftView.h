// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include <QStandardItemModel>
#include <QTreeView>

#include "framework/View.h"

namespace vantrel {

class CVantrelExplorerDoc;

/// The left pane: the archive's folders as a tree, built from the scratch
/// folder's skeleton at every initial update. An item is tied to the catalog
/// only by its folder path, formed from the names of the item and its parents.
class CLeftView : public QTreeView, public View {
    Q_OBJECT
public:
    /// Item data: the directory's name as the file system holds it (QByteArray).
    static constexpr int RawNameRole = Qt::UserRole + 1;
    /// Item data: true on the one top item, which stands for the archive itself.
    static constexpr int ArchiveItemRole = Qt::UserRole + 2;

    CLeftView(CVantrelExplorerDoc& document, QWidget* parent = nullptr);
    ~CLeftView() override;

    CVantrelExplorerDoc* GetDocument() const;

    /// Rebuilds the tree: one top item for the open archive, named after its
    /// file, with the archive's folders below it.
    void OnInitialUpdate() override;
    QWidget* Widget() override { return this; }

    /// The top item of the open archive, or an invalid index without one.
    QModelIndex ArchiveItem() const;

    /// Adds one item below `parent` (the top level when invalid) for every
    /// directory below `path`, each subtree before the next sibling.
    void FillTree(const std::string& path, QStandardItem* parent);

    /// The folder path of `item` (docs\img\ for img below docs) followed by
    /// `path`; the archive's top item has the top level's, "".
    std::string GetItemPath(const QModelIndex& item, std::string path) const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnTvnSelChanged(const QModelIndex& current);
    /// Once every view shows the new document: the archive's item selected, its files listed.
    void SelectArchiveItem();
    /// Selects the current item when it is not selected, so that what the tree
    /// highlights is always the folder the list shows.
    void KeepCurrentSelected();
    void OnRButtonDown(const QPoint& point);
    /// True when `point` lies on the icon or the label of the item at `index`.
    bool HitsIconOrLabel(const QModelIndex& index, const QPoint& point) const;
    void ShowContextMenu(const QModelIndex& item, const QPoint& globalPos);

    QStandardItemModel m_model;
    QIcon m_folderIcon; ///< closed folder, open folder while selected
    QIcon m_archiveIcon;
    bool m_bInitialized = false;
};

} // namespace vantrel

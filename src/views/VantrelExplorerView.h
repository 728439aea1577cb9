#pragma once

#include <vector>

#include <QTreeView>

#include "app/FileListView.h"
#include "catalog/FileRecord.h"
#include "framework/View.h"
#include "views/FileListModel.h"

namespace vantrel {

class CVantrelExplorerDoc;

/// The right pane: the files of the folder selected in the tree, as a report
/// list. Registers itself with the document as m_pListView at every initial
/// update.
class CVantrelExplorerView : public QTreeView, public View, public FileListView {
    Q_OBJECT
public:
    CVantrelExplorerView(CVantrelExplorerDoc& document, QWidget* parent = nullptr);
    ~CVantrelExplorerView() override;

    CVantrelExplorerDoc* GetDocument() const;

    void OnInitialUpdate() override;
    QWidget* Widget() override { return this; }

    /// Lists every file of the folder at `folder` (nothing for an empty
    /// position), ordered by name.
    void ListFolder(FolderPos folder) override;

    int GetSelectedCount() const override;
    int GetNextSelectedItem(int item) const override;
    std::string GetItemName(int item) const override;
    QString GetItemText(int item, int column) const override;
    std::int32_t GetItemData(int item) const override;
    void SelectItems(const std::vector<int>& items) override;

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowContextMenu(const QPoint& globalPos);

    FileListModel m_model;
    bool m_bInitialized = false;
};

} // namespace vantrel

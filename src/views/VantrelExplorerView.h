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

    /// What the status bar tells of the list, as file managers do: "3 files,
    /// 1.13 MB" for the rows listed, "1 of 3 selected (10 KB)" while rows are
    /// selected; empty while nothing is listed.
    QString SelectionSummary() const;

signals:
    /// The rows or their selection changed, and with them SelectionSummary().
    void summaryChanged();

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowContextMenu(const QPoint& globalPos);
    /// How wide the Size column must be for its longest text and its header.
    int SizeColumnWidth() const;
    /// Adds up the rows' sizes again after the rows changed.
    void SumRowSizes();
    /// The sizes of the rows from `first` to `last` together.
    std::int64_t SizeOfRows(int first, int last) const;

    FileListModel m_model;
    /// m_sizeSums[k]: the sizes of the rows before row k, so that a selection
    /// of a million rows is added up range by range, not row by row. A negative
    /// size (a damaged directory) counts as nothing.
    std::vector<std::int64_t> m_sizeSums{0};
    bool m_bInitialized = false;
};

} // namespace vantrel

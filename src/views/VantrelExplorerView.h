// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QTreeView>

#include "app/FileListView.h"
#include "catalog/FileRecord.h"
#include "framework/View.h"
#include "views/FileListModel.h"

class QLabel;

namespace vantrel {

class CVantrelExplorerDoc;
class NameFinder;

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
    /// position), ordered by name; ends a search.
    void ListFolder(FolderPos folder, int subfolders) override;
    void ListTopLevel(int subfolders) override;
    void ListNothing() override;

    /// Lists every stored file of the whole archive whose name holds `text`,
    /// letter case aside, each with its own folder; an empty text lists the
    /// folder that was listed before the search again.
    void FindFiles(const QString& text);
    /// Reads every name of the archive for searching, once per archive, so
    /// that the keystrokes after it only search.
    void PrepareFind();
    /// Lists the folder that was listed before the search.
    void EndFind();
    bool IsFinding() const { return m_bFinding; }

    /// What the empty list says in place of rows ("No files here; 3 folders
    /// below"), or nothing.
    QString PlaceholderText() const;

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
    /// The search ended from the list's side: Escape in the list, a folder
    /// chosen in the tree, another archive.
    void findEnded();
    /// The rows or their selection changed, and with them SelectionSummary().
    void summaryChanged();

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// What the tree has chosen, listed again when a search ends.
    struct Listed {
        enum class What { Nothing, Folder, TopLevel } what = What::Nothing;
        FolderPos folder;
        int subfolders = 0;
    };
    void ShowContextMenu(const QPoint& globalPos);
    void List(const Listed& listed);
    /// Ends a search without listing anything, and says so.
    void StopFinding();
    void ShowPlaceholder(const QString& text);
    /// The finder of the catalog as it is now; made when there is none yet.
    const std::shared_ptr<const NameFinder>& Finder();
    /// Lays out as many rows as the finder has files (up to
    /// kMostRowsLaidOutAhead) once in the view's life, while the names are read
    /// anyway: the tree view keeps a record per row it lays out, and the first
    /// key that finds a million files would otherwise allocate them (40 MB) and
    /// fault them in page by page, half again of what the key costs.
    void LayOutFoundRowsAhead();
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
    Listed m_listed;
    bool m_bFinding = false;
    std::shared_ptr<const NameFinder> m_finder; ///< made at the first search in an archive
    std::string m_lastFolded; ///< the text last searched for, folded; what it found is the model's
    QLabel* m_pPlaceholder = nullptr;
    /// The most rows laid out ahead: beyond them a key that finds every file
    /// is slow for the search and the layout alone, and the records held for
    /// the window's life would weigh more than they save.
    static constexpr std::size_t kMostRowsLaidOutAhead = 2'000'000;
    std::size_t m_rowsLaidOutAhead = 0; ///< the most laid out ahead so far, whose records the view keeps
};

} // namespace vantrel

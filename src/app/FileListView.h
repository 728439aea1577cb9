// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/FileRecord.h"

class QString;

namespace vantrel {

/// The file list's columns, in the order it shows them.
enum FileListColumn : int { kColumnName, kColumnSize, kColumnPath, kColumnPosition, kColumnNumber, kColumnCount };

/// The file list as the document and the tree see it: the listing procedure,
/// and the rows that "Unsnarv files to..." reads back. The list view of the
/// frame implements it; the document reaches it as m_pListView.
class FileListView {
public:
    virtual ~FileListView() = default;

    /// Lists every file of the folder at `folder` (nothing for an empty
    /// position: a folder that holds only folders); `subfolders`, the folders
    /// the tree shows below it, is what an empty list tells instead of showing nothing.
    virtual void ListFolder(FolderPos folder, int subfolders) = 0;
    /// Shows no rows and says nothing: no folder is chosen.
    virtual void ListNothing() = 0;
    /// Lists the files at the archive's top level (Catalog::IsTopLevel).
    virtual void ListTopLevel(int subfolders) = 0;

    /// The number of selected rows.
    virtual int GetSelectedCount() const = 0;
    /// The first selected row after `item` in the list's order (-1 starts at the
    /// top), or -1 when there is none.
    virtual int GetNextSelectedItem(int item) const = 0;
    /// Column 0 of a row: the file's name as stored (bytes).
    virtual std::string GetItemName(int item) const = 0;
    /// The text of a row's column as the list shows it.
    virtual QString GetItemText(int item, int column) const = 0;
    /// The row's item data: the file's size in bytes.
    virtual std::int32_t GetItemData(int item) const = 0;
    /// Makes exactly these rows the selection.
    virtual void SelectItems(const std::vector<int>& items) = 0;
};

} // namespace vantrel

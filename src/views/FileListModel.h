// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QIcon>

#include "app/FileListView.h"
#include "catalog/FileKind.h"
#include "encodings/CodePage.h"

namespace vantrel {

class NameFinder;

/// The rows of the file list: one per file of the selected folder, ordered by
/// name, in the columns of FileListColumn. Each row keeps its own copy of what
/// it shows, as a list control keeps its items, so the list stays valid while
/// the catalog is being reloaded. Or the files a search found in the whole
/// archive, each with its own folder in the "Path" column: those rows, up to a
/// million, are positions of the finder and read the catalog through it, which
/// gives them nothing to show once the catalog holds another archive.
class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        /// Column 0: the stored name's bytes (QByteArray), for unpacking.
        NameBytesRole = Qt::UserRole + 1,
        /// Column 0: the file's size in bytes (int), the row's item data.
        SizeRole,
        /// Column 0: the kind of file (FileKind, as int).
        KindRole,
    };

    struct Row {
        std::string name; ///< stored bytes
        std::int32_t size = 0;
        std::int32_t position = 0;
        std::int32_t number = 0;
    };

    explicit FileListModel(QObject* parent = nullptr);

    /// The icons of the five file kinds, by kind.
    void SetKindIcons(std::vector<QIcon> icons);

    /// Replaces every row in one reset. `folderPath` (bytes) is what the "Path"
    /// column shows on each row; the names and the path are read in `codePage`,
    /// the page of the catalog they come from, which the rows keep with them.
    void SetRows(std::vector<Row> rows, const std::string& folderPath, const CodePage& codePage);
    /// Replaces every row in one reset by the files at `found`, positions of
    /// `finder` in name order.
    void SetFound(std::shared_ptr<const NameFinder> finder, std::vector<std::uint32_t> found);
    /// Whether the rows are the files at `found` of `finder` already.
    bool ShowsFound(const std::shared_ptr<const NameFinder>& finder, const std::vector<std::uint32_t>& found) const
    {
        return m_finder && m_finder == finder && m_found == found;
    }
    /// Adds `count` blank rows after the rows while `meanwhile` runs, and
    /// takes them away again (also when `meanwhile` throws). The rows before
    /// them, and the selection, current row and anchor that a view keeps of
    /// them, stay as they are; what the view lays out for the blank rows (its
    /// records per row) it keeps allocated for later.
    void AddBlankRowsWhile(int count, const std::function<void()>& meanwhile);
    void Clear();

    /// What a row shows and unpacks; an empty row for a found file whose catalog is gone.
    Row RowAt(int row) const;
    /// The sizes of the rows before each row, and of all of them at the end
    /// (rowCount() + 1 sums), a negative size (a damaged directory) counted as
    /// nothing, for the status bar after every keystroke of a search: in one
    /// pass over the sizes alone, never a row copied, for a million found rows.
    void SumSizes(std::vector<std::int64_t>& sums) const;

    /// The found files' positions, while the rows are found files.
    const std::vector<std::uint32_t>& Found() const { return m_found; }

    /// Without the two virtual calls of QAbstractTableModel's: the tree view
    /// asks for every row's index when it lays a million found rows out.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Entry {
        Row row;
        FileKind kind = kKindPlain;
    };
    /// A found row as it is read from the catalog, with its folder's path (bytes);
    /// false when the catalog holds another archive now.
    bool FoundAt(int row, Entry& entry, std::string& folderPath) const;

    /// The rows that are the folder's files or the files found, without blank ones.
    int FilledRowCount() const { return static_cast<int>(m_finder ? m_found.size() : m_rows.size()); }

    std::vector<Entry> m_rows;
    int m_blankRows = 0; ///< after the filled rows, while AddBlankRowsWhile runs
    std::shared_ptr<const NameFinder> m_finder; ///< set while the rows are found files
    std::vector<std::uint32_t> m_found;
    CodePage m_codePage = CodePage::Auto(); ///< the page m_rows' names are read in
    QString m_folderText;
    std::vector<QIcon> m_kindIcons;
};

} // namespace vantrel

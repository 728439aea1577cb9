// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/FileListModel.h"

#include <algorithm>

#include "catalog/FileKind.h"
#include "catalog/SizeText.h"
#include "encodings/CodePage.h"
#include "framework/NameCollation.h"
#include "framework/ShownText.h"
#include "views/NameFinder.h"

namespace vantrel {

namespace {

/// The name as it is, for ordering the rows.
QString Decoded(const std::string& bytes, const CodePage& codePage)
{
    // The length is passed along, so a zero byte in the name does not cut it short.
    const std::string utf8 = codePage.ToUtf8(bytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

/// The name as a person and a screen reader are given it.
QString Shown(const std::string& bytes, const CodePage& codePage) { return ShownText(codePage.ToUtf8(bytes)); }

} // namespace

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent) {}

// A row's file kind is the index into `icons`; a kind past the end gets no icon.
void FileListModel::SetKindIcons(std::vector<QIcon> icons) { m_kindIcons = std::move(icons); }

// Sorts the rows by name before the reset begins, then moves them into place in that order. Leaves
// any search result shown before.
void FileListModel::SetRows(std::vector<Row> rows, const std::string& folderPath, const CodePage& codePage)
{
    m_codePage = codePage;
    std::vector<QString> shown;
    // These view the names inside `rows`, so no row may be moved until the order is known.
    std::vector<std::string_view> bytes;
    shown.reserve(rows.size());
    bytes.reserve(rows.size());
    for (const Row& row : rows) {
        shown.push_back(Decoded(row.name, m_codePage));
        bytes.push_back(row.name);
    }
    const std::vector<std::size_t> order = NameCollation().Order(shown, bytes);

    beginResetModel();
    // Without a finder, the other methods read from m_rows again.
    m_finder.reset();
    m_found.clear();
    m_rows.clear();
    m_rows.reserve(rows.size());
    for (std::size_t i : order) {
        Entry entry;
        // The kind is taken before the next line moves the name out of `rows`.
        entry.kind = GetFileKind(rows[i].name, m_codePage);
        entry.row = std::move(rows[i]);
        m_rows.push_back(std::move(entry));
    }
    m_folderText = Shown(folderPath, m_codePage);
    endResetModel();
}

// Switches the model to search results: only record indexes are kept, and each row is made from
// the catalog when asked for. The shared finder is held as long as they are shown.
void FileListModel::SetFound(std::shared_ptr<const NameFinder> finder, std::vector<std::uint32_t> found)
{
    beginResetModel();
    m_rows.clear();
    // Found rows may come from different folders, so each looks up its own.
    m_folderText.clear();
    m_finder = std::move(finder);
    m_found = std::move(found);
    // Found names are decoded with the code page of the catalog they come from.
    if (m_finder)
        m_codePage = m_finder->GetCatalog().m_codePage;
    endResetModel();
}

void FileListModel::AddBlankRowsWhile(int count, const std::function<void()>& meanwhile)
{
    // An insertion of no rows would have its last row before its first, which Qt does not allow;
    // the work still runs.
    if (count <= 0) {
        meanwhile();
        return;
    }
    // With 10 filled rows and a count of 3, the blank ones are 10 to 12. The same numbers are used
    // to remove them, so `meanwhile` must not change the filled rows.
    const int filled = FilledRowCount();
    beginInsertRows({}, filled, filled + count - 1);
    m_blankRows = count;
    endInsertRows();
    const auto takeAway = [&] {
        beginRemoveRows({}, filled, filled + count - 1);
        m_blankRows = 0;
        endRemoveRows();
    };
    // The blank rows go away even when `meanwhile` throws, and the exception then goes on to the
    // caller.
    try {
        meanwhile();
    } catch (...) {
        takeAway();
        throw;
    }
    takeAway();
}

// The icons and the code page stay for the next rows.
void FileListModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    m_finder.reset();
    m_found.clear();
    m_folderText.clear();
    endResetModel();
}

// Makes the entry for a search result. Needs a finder and a row within m_found, neither of which
// is checked; false when the finder has no record for it, and the outputs are then untouched.
bool FileListModel::FoundAt(int row, Entry& entry, std::string& folderPath) const
{
    const FileRecord* record = m_finder->RecordAt(m_found[static_cast<std::size_t>(row)]);
    if (!record)
        return false;
    const Catalog& catalog = m_finder->GetCatalog();
    entry.row = {std::string(catalog.NameOf(*record)), record->nSize, record->nPosition, catalog.NumberOf(*record)};
    entry.kind = GetFileKind(entry.row.name, m_codePage);
    const std::string* folder = catalog.FolderPathOf(*record);
    folderPath = folder ? *folder : std::string();
    return true;
}

// Returns a copy, as a found row exists only for the moment. `row` must be a filled one, not
// blank; a found row without a record gives a default Row.
FileListModel::Row FileListModel::RowAt(int row) const
{
    if (!m_finder)
        return m_rows[static_cast<std::size_t>(row)].row;
    Entry entry;
    std::string folderPath;
    return FoundAt(row, entry, folderPath) ? entry.row : Row{};
}

// Running totals: sums[i] is the size of the rows before i, so sums[b] - sums[a] covers rows a to
// b - 1. Sizes 5, -1 and 7 with one blank row give 0, 5, 5, 12, 12.
void FileListModel::SumSizes(std::vector<std::int64_t>& sums) const
{
    // A negative size counts as nothing, and 64 bits keep the sum of many 32-bit sizes from
    // overflowing.
    const auto counted = [](std::int32_t size) { return std::max<std::int64_t>(0, size); };
    sums.assign(static_cast<std::size_t>(rowCount()) + 1, 0);
    std::int64_t sum = 0;
    std::size_t row = 0;
    if (!m_finder) {
        for (; row < m_rows.size(); ++row)
            sums[row + 1] = sum += counted(m_rows[row].row.size);
    } else if (m_finder->IsFor(m_finder->GetCatalog())) { // else another archive's records: every found row is empty
        for (; row < m_found.size(); ++row)
            sums[row + 1] = sum += counted(m_finder->SizeAt(m_found[row]));
    }
    std::fill(sums.begin() + static_cast<std::ptrdiff_t>(row) + 1, sums.end(), sum); // a blank row adds nothing
}

QModelIndex FileListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || column >= kColumnCount || row >= FilledRowCount() + m_blankRows)
        return {};
    return createIndex(row, column);
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so below a valid parent there are no rows.
    if (parent.isValid())
        return 0;
    return FilledRowCount() + m_blankRows;
}

int FileListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    // The model's own check accepts blank rows, since rowCount() includes them; the second test
    // stops them before they index past the stored rows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        index.row() >= FilledRowCount())
        return {}; // a blank row shows nothing
    Entry found;
    std::string foundFolder;
    if (m_finder && !FoundAt(index.row(), found, foundFolder))
        return {};
    const Entry& entry = m_finder ? found : m_rows[static_cast<std::size_t>(index.row())];
    const Row& row = entry.row;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        case kColumnName: return Shown(row.name, m_codePage);
        case kColumnSize: return QString::fromStdString(GetSizeText(row.size));
        case kColumnPath: return m_finder ? Shown(foundFolder, m_codePage) : m_folderText;
        case kColumnPosition: return QString::number(row.position);
        case kColumnNumber: return QString::number(row.number);
        }
        break;
    case Qt::DecorationRole:
        // Kinds without an icon fall through to an empty value.
        if (index.column() == kColumnName && entry.kind < static_cast<int>(m_kindIcons.size()))
            return m_kindIcons[static_cast<std::size_t>(entry.kind)];
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == kColumnSize)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case NameBytesRole:
        // The raw values are given on the name column alone; other columns answer with an empty
        // value. The bytes are undecoded, so they still match the archive's.
        if (index.column() == kColumnName)
            return QByteArray(row.name.data(), static_cast<qsizetype>(row.name.size()));
        break;
    case SizeRole:
        if (index.column() == kColumnName)
            return row.size;
        break;
    case KindRole:
        if (index.column() == kColumnName)
            return static_cast<int>(entry.kind);
        break;
    }
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Rows get no header text, not even the numbers Qt would supply by default.
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case kColumnName: return QStringLiteral("File Name");
        case kColumnSize: return QStringLiteral("Size");
        case kColumnPath: return QStringLiteral("Path");
        case kColumnPosition: return QStringLiteral("Position");
        case kColumnNumber: return QStringLiteral("File Number");
        }
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue((section == kColumnSize ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Selectable, never dragged: dragging rows starts nothing.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace vantrel

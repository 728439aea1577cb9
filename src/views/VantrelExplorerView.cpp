#include "views/VantrelExplorerView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <cstdint>

#include "app/AppIcons.h"
#include "app/Resource.h"
#include "app/VantrelExplorerApp.h"
#include "app/VantrelExplorerDoc.h"
#include "catalog/SizeText.h"
#include "views/ContextMenuKey.h"
#include "views/ContextMenus.h"
#include "views/UpdateLock.h"

namespace vantrel {

CVantrelExplorerView::CVantrelExplorerView(CVantrelExplorerDoc& document, QWidget* parent)
    : QTreeView(parent), View(document)
{
    setObjectName("fileList");
    setAccessibleName(QStringLiteral("Files"));
    setAccessibleDescription(QStringLiteral("The files of the selected folder"));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setSortingEnabled(false);
    setAllColumnsShowFocus(true);
    setIconSize(theApp.m_imlSmall.ImageSize());
    setModel(&m_model);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    // A double-click, or Enter, on a row opens the selected files; a row that
    // Enter reaches while nothing is selected opens by itself.
    connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (GetSelectedCount() == 0)
            SelectItems({index.row()});
        theApp.ExecuteCommand(ID_OPEN_FILES, this);
    });
    connect(&m_model, &QAbstractItemModel::modelReset, this, &CVantrelExplorerView::SumRowSizes);
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, &CVantrelExplorerView::SumRowSizes);
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, &CVantrelExplorerView::SumRowSizes);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &CVantrelExplorerView::summaryChanged);
}

int CVantrelExplorerView::SizeColumnWidth() const
{
    // The longest texts the column can show, laid out as the rows lay them out.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    int widest = header()->sectionSizeHint(kColumnSize);
    for (const std::int32_t size : {INT32_MAX, INT32_MIN}) {
        option.text = QString::fromStdString(GetSizeText(size));
        widest = std::max(widest, style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width());
    }
    return widest;
}

void CVantrelExplorerView::SumRowSizes()
{
    const int rows = m_model.rowCount();
    m_sizeSums.assign(static_cast<std::size_t>(rows) + 1, 0);
    for (int row = 0; row < rows; ++row)
        m_sizeSums[static_cast<std::size_t>(row) + 1] =
            m_sizeSums[static_cast<std::size_t>(row)] + std::max<std::int64_t>(0, m_model.RowAt(row).size);
    emit summaryChanged();
}

std::int64_t CVantrelExplorerView::SizeOfRows(int first, int last) const
{
    return m_sizeSums[static_cast<std::size_t>(last) + 1] - m_sizeSums[static_cast<std::size_t>(first)];
}

QString CVantrelExplorerView::SelectionSummary() const
{
    const int rows = m_model.rowCount();
    if (rows == 0 || m_sizeSums.size() != static_cast<std::size_t>(rows) + 1)
        return {};
    // The selection's ranges, merged where they overlap, so that no row counts twice.
    std::vector<std::pair<int, int>> ranges;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        if (range.isValid() && !range.parent().isValid())
            ranges.emplace_back(std::max(range.top(), 0), std::min(range.bottom(), rows - 1));
    std::sort(ranges.begin(), ranges.end());
    int selected = 0;
    std::int64_t selectedSize = 0;
    int next = 0; // the first row not counted yet
    for (auto [top, bottom] : ranges) {
        top = std::max(top, next);
        if (top > bottom)
            continue;
        selected += bottom - top + 1;
        selectedSize += SizeOfRows(top, bottom);
        next = bottom + 1;
    }
    if (selected > 0)
        return QStringLiteral("%1 of %2 selected (%3)")
            .arg(selected)
            .arg(rows)
            .arg(QString::fromStdString(GetTotalSizeText(selectedSize)));
    return QStringLiteral("%1 %2, %3")
        .arg(rows)
        .arg(rows == 1 ? QStringLiteral("file") : QStringLiteral("files"))
        .arg(QString::fromStdString(GetTotalSizeText(SizeOfRows(0, rows - 1))));
}

CVantrelExplorerView::~CVantrelExplorerView()
{
    if (CVantrelExplorerDoc* document = GetDocument(); document && document->m_pListView == this)
        document->m_pListView = nullptr;
}

CVantrelExplorerDoc* CVantrelExplorerView::GetDocument() const
{
    return static_cast<CVantrelExplorerDoc*>(View::GetDocument());
}

void CVantrelExplorerView::OnInitialUpdate()
{
    if (!m_bInitialized) {
        // The widths come from the list's width when it first shows a document;
        // later archives keep whatever the user has made of them.
        // The client width: what lies inside the frame (the list is empty, so no scroll bar).
        const int w = contentsRect().width();
        // A narrow window (a small screen, a scale factor of 2) would cut the sizes short.
        const int widths[kColumnCount] = {w / 2, std::max(w / 8, SizeColumnWidth()), w / 4, w / 8, w / 8};
        for (int column = 0; column < kColumnCount; ++column)
            setColumnWidth(column, widths[column]);
        std::vector<QIcon> icons;
        for (int kind = 0; kind < kFileKindCount; ++kind)
            icons.push_back(theApp.m_imlSmall.Icon(ImageOfKind(static_cast<FileKind>(kind))));
        m_model.SetKindIcons(std::move(icons));
        m_bInitialized = true;
    }
    GetDocument()->m_pListView = this;
    m_model.Clear();
}

void CVantrelExplorerView::ListFolder(FolderPos folder)
{
    m_model.Clear();
    repaint(); // shows the emptied list before the (possibly long) walk
    UpdateLock lock(this);
    if (!folder)
        return;
    const Catalog& catalog = theApp.m_catalog;
    std::vector<FileListModel::Row> rows;
    for (const FileRecord& record : catalog.m_fileList)
        if (record.posFolder == folder)
            rows.push_back({std::string(catalog.NameOf(record)), record.nSize, record.nPosition, record.nFileNumber});
    m_model.SetRows(std::move(rows), catalog.m_folderList[*folder], catalog.m_codePage);
}

int CVantrelExplorerView::GetSelectedCount() const
{
    return static_cast<int>(selectionModel()->selectedRows().size());
}

int CVantrelExplorerView::GetNextSelectedItem(int item) const
{
    for (int row = std::max(item + 1, 0); row < m_model.rowCount(); ++row)
        if (selectionModel()->isRowSelected(row, QModelIndex()))
            return row;
    return -1;
}

std::string CVantrelExplorerView::GetItemName(int item) const { return m_model.RowAt(item).name; }

QString CVantrelExplorerView::GetItemText(int item, int column) const
{
    return m_model.index(item, column).data().toString();
}

std::int32_t CVantrelExplorerView::GetItemData(int item) const { return m_model.RowAt(item).size; }

void CVantrelExplorerView::SelectItems(const std::vector<int>& items)
{
    QItemSelection selection;
    for (const int item : items)
        selection.select(m_model.index(item, 0), m_model.index(item, kColumnCount - 1));
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!items.empty())
        selectionModel()->setCurrentIndex(m_model.index(items.front(), 0), QItemSelectionModel::NoUpdate);
}

bool CVantrelExplorerView::event(QEvent* event)
{
    // Ctrl+A is also the about box's key: in the list it keeps selecting every row.
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll)) {
        event->accept();
        return true;
    }
    return QTreeView::event(event);
}

void CVantrelExplorerView::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // From the keyboard the menu opens at the current row, not at the mouse.
        const QRect row = visualRect(currentIndex());
        at = viewport()->mapToGlobal(row.isValid() ? row.center() : QPoint(0, 0));
    }
    ShowContextMenu(at);
    event->accept();
}

void CVantrelExplorerView::keyPressEvent(QKeyEvent* event)
{
    if (!OpenContextMenuForKey(this, event))
        QTreeView::keyPressEvent(event);
}

void CVantrelExplorerView::ShowContextMenu(const QPoint& globalPos)
{
    if (TrackContextMenu(ContextMenu::ListView, this, globalPos, GetSelectedCount() > 0))
        theApp.ExecuteCommand(ID_UNSNARV_FILES, this);
}

} // namespace vantrel

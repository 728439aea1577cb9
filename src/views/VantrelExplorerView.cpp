// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/VantrelExplorerView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "app/AppIcons.h"
#include "app/Resource.h"
#include "app/VantrelExplorerApp.h"
#include "app/VantrelExplorerDoc.h"
#include "framework/ErrorGuard.h"
#include "framework/ShownText.h"
#include "framework/WaitCursor.h"
#include "catalog/SizeText.h"
#include "views/ContextMenuKey.h"
#include "views/ContextMenus.h"
#include "views/NameFinder.h"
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

    // An empty list says why it is empty, in a label that a screen reader reads
    // and the mouse goes through.
    m_pPlaceholder = new QLabel(viewport());
    m_pPlaceholder->setObjectName("listPlaceholder");
    m_pPlaceholder->setTextFormat(Qt::PlainText);
    m_pPlaceholder->setAlignment(Qt::AlignCenter);
    m_pPlaceholder->setWordWrap(true);
    m_pPlaceholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pPlaceholder->setForegroundRole(QPalette::PlaceholderText);
    m_pPlaceholder->hide();
    auto* placeholderLayout = new QVBoxLayout(viewport());
    placeholderLayout->addWidget(m_pPlaceholder);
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
    m_model.SumSizes(m_sizeSums);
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
    StopFinding();
    m_finder.reset(); // another archive, or the same read anew
    m_listed = {};
    m_model.Clear();
    ShowPlaceholder({});
}

void CVantrelExplorerView::ListFolder(FolderPos folder, int subfolders)
{
    StopFinding();
    List({Listed::What::Folder, folder, subfolders});
}

void CVantrelExplorerView::ListNothing()
{
    StopFinding();
    List({});
}

void CVantrelExplorerView::ListTopLevel(int subfolders)
{
    StopFinding();
    List({Listed::What::TopLevel, {}, subfolders});
}

void CVantrelExplorerView::List(const Listed& listed)
{
    m_listed = listed;
    m_model.Clear();
    ShowPlaceholder({});
    repaint(); // shows the emptied list before the (possibly long) walk
    UpdateLock lock(this);
    if (listed.what == Listed::What::Nothing)
        return;
    const Catalog& catalog = theApp.m_catalog;
    const bool top = listed.what == Listed::What::TopLevel;
    std::vector<FileListModel::Row> rows;
    // A name that ends with a backslash (an empty name in a folder) is a folder
    // entry: the tree shows its folder, and it is no file to list.
    const bool folderEntriesHere = !top && listed.folder && !catalog.m_folderList[*listed.folder].empty();
    for (const FileRecord& record : catalog.m_fileList)
        if ((top ? catalog.IsTopLevel(record) : listed.folder && record.posFolder == listed.folder) &&
            !(folderEntriesHere && catalog.NameOf(record).empty()))
            rows.push_back({std::string(catalog.NameOf(record)), record.nSize, record.nPosition, catalog.NumberOf(record)});
    const bool empty = rows.empty();
    m_model.SetRows(std::move(rows), listed.folder ? catalog.m_folderList[*listed.folder] : std::string(),
                    catalog.m_codePage);
    if (!empty)
        return;
    if (listed.subfolders == 0)
        ShowPlaceholder(QStringLiteral("No files here"));
    else if (listed.subfolders == 1)
        ShowPlaceholder(QStringLiteral("No files here; 1 folder below"));
    else
        ShowPlaceholder(QStringLiteral("No files here; %1 folders below").arg(listed.subfolders));
}

void CVantrelExplorerView::FindFiles(const QString& text)
{
    const std::string folded = NameFinder::Folded(text);
    if (folded.empty()) {
        EndFind();
        return;
    }
    RunGuarded(window(), GuardContext::Command, [&] {
        const NameFinder& finder = *Finder();
        // A text that holds the last one can only narrow what that found; but
        // one call per name costs more than the one scan of all once the last
        // text found more than an eighth of them (measured on a million names).
        const bool narrows = m_bFinding && !m_lastFolded.empty() && folded.find(m_lastFolded) != std::string::npos &&
                             m_model.Found().size() < finder.FileCount() / 8;
        std::vector<std::uint32_t> found = narrows ? finder.Find(folded, m_model.Found()) : finder.Find(folded);
        m_bFinding = true;
        m_lastFolded = folded;
        // A key that leaves the same files found (every name that holds "fil"
        // holds "file" too) changes no row: the selection and the current row
        // stay, and the view does not lay out its rows, a million perhaps, again.
        std::optional<UpdateLock> lock;
        if (!m_model.ShowsFound(m_finder, found)) {
            lock.emplace(this);
            m_model.SetFound(m_finder, std::move(found));
        }
        if (m_model.rowCount() == 0)
            ShowPlaceholder(QStringLiteral("No file names contain \"%1\"").arg(ShownText(text)));
        else
            ShowPlaceholder({});
    });
}

const std::shared_ptr<const NameFinder>& CVantrelExplorerView::Finder()
{
    const Catalog& catalog = theApp.m_catalog;
    if (!m_finder || !m_finder->IsFor(catalog)) {
        WaitCursor wait; // once per archive: every name is read and ordered
        m_lastFolded.clear();
        m_bFinding = false; // nothing found before this catalog can be narrowed
        m_finder = std::make_shared<const NameFinder>(catalog);
    }
    return m_finder;
}

void CVantrelExplorerView::PrepareFind()
{
    RunGuarded(window(), GuardContext::Command, [this] {
        Finder();
        LayOutFoundRowsAhead();
    });
}

void CVantrelExplorerView::LayOutFoundRowsAhead()
{
    const std::size_t count = std::min(m_finder->FileCount(), kMostRowsLaidOutAhead);
    if (count <= m_rowsLaidOutAhead)
        return;
    // Blank rows after the list's own, not other rows: what a person sees of
    // the list stays, its rows, the chosen ones, the current one, where a
    // choice with Shift goes on from, and where it is scrolled to.
    const int rows = m_model.rowCount();
    if (static_cast<std::size_t>(rows) < count) {
        WaitCursor wait;
        UpdateLock lock(this);
        m_model.AddBlankRowsWhile(static_cast<int>(count) - rows, [this] { doItemsLayout(); });
    }
    m_rowsLaidOutAhead = count;
}

void CVantrelExplorerView::EndFind()
{
    if (!m_bFinding)
        return;
    m_bFinding = false;
    m_lastFolded.clear();
    List(m_listed);
}

void CVantrelExplorerView::StopFinding()
{
    if (!m_bFinding)
        return;
    m_bFinding = false;
    m_lastFolded.clear();
    emit findEnded();
}

QString CVantrelExplorerView::PlaceholderText() const
{
    return m_pPlaceholder->isHidden() ? QString() : m_pPlaceholder->text();
}

void CVantrelExplorerView::ShowPlaceholder(const QString& text)
{
    m_pPlaceholder->setText(text);
    m_pPlaceholder->setVisible(!text.isEmpty());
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
    if (m_bFinding && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        StopFinding();
        List(m_listed);
        event->accept();
        return;
    }
    if (!OpenContextMenuForKey(this, event))
        QTreeView::keyPressEvent(event);
}

void CVantrelExplorerView::ShowContextMenu(const QPoint& globalPos)
{
    if (const int command = TrackContextMenu(ContextMenu::ListView, this, globalPos, GetSelectedCount() > 0))
        theApp.ExecuteCommand(command, this);
}

} // namespace vantrel

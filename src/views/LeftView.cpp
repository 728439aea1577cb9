// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/LeftView.h"

#include <vector>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "app/Resource.h"
#include "app/VantrelExplorerApp.h"
#include "app/VantrelExplorerDoc.h"
#include "encodings/CodePage.h"
#include "framework/ImageList.h"
#include "framework/NameCollation.h"
#include "framework/ShownText.h"
#include "scratch/ScratchFolder.h"
#include "views/ContextMenuKey.h"
#include "views/ContextMenus.h"
#include "views/UpdateLock.h"
#include "views/VantrelExplorerView.h"

namespace vantrel {

namespace {

/// One icon that shows the closed folder normally and the open one while selected.
QIcon FolderIcon()
{
    QIcon icon;
    const QIcon closed = theApp.m_imlSmall.Icon(kImageFolderClosed);
    const QIcon open = theApp.m_imlSmall.Icon(kImageFolderOpen);
    for (const QSize& size : {theApp.m_imlSmall.ImageSize(), theApp.m_imlLarge.ImageSize()}) {
        icon.addPixmap(closed.pixmap(size), QIcon::Normal);
        icon.addPixmap(open.pixmap(size), QIcon::Selected);
    }
    return icon;
}

/// The picture of an archive: the desktop's for our type, else the program's own.
QIcon ArchiveIcon()
{
    return QIcon::fromTheme(QStringLiteral("application-x-snarv"), QApplication::windowIcon());
}

} // namespace

CLeftView::CLeftView(CVantrelExplorerDoc& document, QWidget* parent) : QTreeView(parent), View(document)
{
    setObjectName("folderTree");
    setAccessibleName(QStringLiteral("Folders"));
    setAccessibleDescription(QStringLiteral("The folders of the open archive"));
    setHeaderHidden(true);
    // The hidden header still has an accessible column, which would be read by its number.
    m_model.setHorizontalHeaderLabels({QStringLiteral("Folders")});
    setUniformRowHeights(true);
    setIconSize(theApp.m_imlSmall.ImageSize());
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setRootIsDecorated(true); // buttons and lines at the root level too
    // The column is as wide as its widest item, so a deep or long folder gets a
    // horizontal scroll bar instead of being cut off at the pane's edge.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setModel(&m_model);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OnTvnSelChanged(current); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &CLeftView::KeepCurrentSelected);
    connect(&document, &Document::viewsInitialised, this, &CLeftView::SelectArchiveItem);
}

CLeftView::~CLeftView() = default;

CVantrelExplorerDoc* CLeftView::GetDocument() const
{
    return static_cast<CVantrelExplorerDoc*>(View::GetDocument());
}

void CLeftView::OnInitialUpdate()
{
    m_model.removeRows(0, m_model.rowCount());
    UpdateLock lock(this);
    if (!m_bInitialized) {
        m_folderIcon = FolderIcon();
        m_archiveIcon = ArchiveIcon();
        m_bInitialized = true;
    }
    // Without an archive there is nothing to name the top item after; whatever
    // the scratch folder holds then stands at the top, as it is.
    const CVantrelExplorerDoc* document = GetDocument();
    if (document->GetPath().empty()) {
        FillTree(theApp.m_strScratchRoot, nullptr);
        return;
    }
    auto* archive = new QStandardItem(m_archiveIcon, ShownText(document->GetTitle()));
    archive->setData(true, ArchiveItemRole);
    archive->setEditable(false);
    m_model.appendRow(archive);
    FillTree(theApp.m_strScratchRoot, archive);
    expand(archive->index());
}

QModelIndex CLeftView::ArchiveItem() const
{
    const QModelIndex top = m_model.index(0, 0);
    return top.data(ArchiveItemRole).toBool() ? top : QModelIndex();
}

void CLeftView::SelectArchiveItem()
{
    const QModelIndex archive = ArchiveItem();
    if (!archive.isValid())
        return;
    if (currentIndex() == archive)
        OnTvnSelChanged(archive); // already current (kept through the rebuild): listed anew all the same
    else
        setCurrentIndex(archive);
    scrollTo(archive);
}

void CLeftView::FillTree(const std::string& path, QStandardItem* parent)
{
    // The skeleton lists its directories in whatever order the file system
    // keeps; the tree shows siblings in name order, with the file list's
    // collation. The items are made detached and joined to the model at the
    // end, so that ten thousand folders cost one insertion, not ten thousand.
    struct Node {
        QStandardItem* item = nullptr;
        std::string name;
        QString decoded; ///< the name as it is, for the order; the item shows it made visible
        std::vector<std::size_t> children;
    };
    std::vector<Node> nodes(1); // node 0 stands for `parent`
    const CodePage& page = theApp.m_catalog.m_codePage; // the skeleton was made of its folders
    WalkSkeleton(path, [&](std::size_t parentHandle, std::string_view name) {
        const std::string utf8 = page.ToUtf8(name);
        auto* item = new QStandardItem(m_folderIcon, ShownText(utf8));
        item->setData(QByteArray(name.data(), static_cast<qsizetype>(name.size())), RawNameRole);
        item->setEditable(false);
        nodes[parentHandle].children.push_back(nodes.size());
        nodes.push_back({item, std::string(name), QString::fromStdString(utf8), {}});
        return nodes.size() - 1;
    });
    const NameCollation collation;
    // The detached subtrees first, the model's own item last.
    for (std::size_t n = nodes.size(); n-- > 0;) {
        const Node& node = nodes[n];
        if (node.children.empty())
            continue;
        std::vector<QString> decoded;
        std::vector<std::string_view> bytes;
        for (std::size_t child : node.children) {
            decoded.push_back(nodes[child].decoded);
            bytes.push_back(nodes[child].name);
        }
        QList<QStandardItem*> row;
        for (std::size_t k : collation.Order(decoded, bytes))
            row.append(nodes[node.children[k]].item);
        QStandardItem* into = n > 0 ? node.item : (parent ? parent : m_model.invisibleRootItem());
        into->appendRows(row);
    }
}

std::string CLeftView::GetItemPath(const QModelIndex& item, std::string path) const
{
    for (QModelIndex at = item; at.isValid() && !at.data(ArchiveItemRole).toBool(); at = at.parent()) {
        const QByteArray name = at.data(RawNameRole).toByteArray();
        path.insert(0, std::string(name.constData(), static_cast<std::size_t>(name.size())) + '\\');
    }
    return path;
}

void CLeftView::OnTvnSelChanged(const QModelIndex& current)
{
    FileListView* list = GetDocument()->m_pListView;
    if (!list)
        return;
    if (!current.isValid()) {
        list->ListNothing(); // the tree is being emptied
        return;
    }
    const int subfolders = m_model.itemFromIndex(current)->rowCount();
    if (current.data(ArchiveItemRole).toBool())
        list->ListTopLevel(subfolders);
    else // a folder that holds only folders has no entry: no files, and the word on what is below
        list->ListFolder(theApp.m_catalog.FindFolder(GetItemPath(current, "")), subfolders);
}

void CLeftView::KeepCurrentSelected()
{
    // The list shows the current item's files, so the current item is the one
    // highlighted, with the open folder: Qt would otherwise make the first item
    // current, unselected, when the focus comes into a tree that has none, and
    // Ctrl+click would take the highlight off the folder that stays listed.
    const QModelIndex current = currentIndex();
    if (current.isValid() && !selectionModel()->isSelected(current))
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
}

void CLeftView::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    KeepCurrentSelected();
}

void CLeftView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        OnRButtonDown(event->position().toPoint());
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void CLeftView::OnRButtonDown(const QPoint& point)
{
    const QModelIndex item = indexAt(point);
    if (!item.isValid() || !HitsIconOrLabel(item, point))
        return;
    // Selecting first lists the folder's files before the menu opens.
    setCurrentIndex(item);
    ShowContextMenu(item, QCursor::pos());
}

bool CLeftView::HitsIconOrLabel(const QModelIndex& index, const QPoint& point) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.index = index;
    option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.text = index.data(Qt::DisplayRole).toString();
    option.icon = index.data(Qt::DecorationRole).value<QIcon>();
    option.decorationSize = iconSize();
    const QRect icon = style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
    QRect label = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    // The text's cell runs to the column's edge; the label is only as wide as the text.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, this) + 1;
    label.setWidth(std::min(label.width(), fontMetrics().horizontalAdvance(option.text) + 2 * margin));
    return icon.contains(point) || label.contains(point);
}

void CLeftView::contextMenuEvent(QContextMenuEvent* event)
{
    // The mouse's menu comes from the button-down; this is the keyboard's.
    if (event->reason() == QContextMenuEvent::Keyboard && currentIndex().isValid()) {
        const QRect row = visualRect(currentIndex());
        ShowContextMenu(currentIndex(), viewport()->mapToGlobal(row.center()));
    }
    event->accept();
}

void CLeftView::keyPressEvent(QKeyEvent* event)
{
    if (!OpenContextMenuForKey(this, event))
        QTreeView::keyPressEvent(event);
}

void CLeftView::ShowContextMenu(const QModelIndex& item, const QPoint& globalPos)
{
    theApp.m_strContextFolder = GetItemPath(item, "");
    // The archive's own item stands for everything in it, the files without a folder too.
    const bool archive = item.data(ArchiveItemRole).toBool();
    if (TrackContextMenu(ContextMenu::TreeView, this, globalPos))
        theApp.ExecuteCommand(archive ? ID_UNSNARV_ALL : ID_UNSNARV_FOLDER, this);
}

} // namespace vantrel

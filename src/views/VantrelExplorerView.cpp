#include "views/VantrelExplorerView.h"

#include <QKeyEvent>

#include "app/VantrelExplorerApp.h"
#include "app/VantrelExplorerDoc.h"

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
    setIconSize(theApp.m_imlSmall.ImageSize());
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
    GetDocument()->m_pListView = this;
    // The file list issue sets up the columns once and empties the list here.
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

} // namespace vantrel

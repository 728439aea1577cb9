#include "views/LeftView.h"

#include "app/VantrelExplorerApp.h"
#include "app/VantrelExplorerDoc.h"

namespace vantrel {

CLeftView::CLeftView(CVantrelExplorerDoc& document, QWidget* parent) : QTreeView(parent), View(document)
{
    setObjectName("folderTree");
    setAccessibleName(QStringLiteral("Folders"));
    setAccessibleDescription(QStringLiteral("The folders of the open archive"));
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setIconSize(theApp.m_imlSmall.ImageSize());
}

CLeftView::~CLeftView() = default;

CVantrelExplorerDoc* CLeftView::GetDocument() const
{
    return static_cast<CVantrelExplorerDoc*>(View::GetDocument());
}

void CLeftView::OnInitialUpdate()
{
    // The folder tree issue rebuilds the tree from the scratch skeleton here.
}

} // namespace vantrel

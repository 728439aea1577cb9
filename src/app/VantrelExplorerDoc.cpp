#include "app/VantrelExplorerDoc.h"

#include "app/Resource.h"
#include "app/VantrelExplorerApp.h"
#include "catalog/DirectoryReader.h"
#include "scratch/ScratchFolder.h"
#include "scratch/Skeleton.h"

namespace vantrel {

CVantrelExplorerDoc::CVantrelExplorerDoc()
{
    setObjectName("document");
}

CVantrelExplorerDoc::~CVantrelExplorerDoc() = default;

void CVantrelExplorerDoc::Serialize(LoadStream& stream)
{
    ReadDirectory(stream, theApp.m_catalog);
    CreateSkeleton(theApp.m_strScratchRoot, theApp.m_catalog.m_folderList);
}

void CVantrelExplorerDoc::DeleteContents()
{
    EmptyFolder(theApp.m_strScratchRoot);
    theApp.m_catalog.Clear();
}

bool CVantrelExplorerDoc::OnCommand(int id)
{
    switch (id) {
    case ID_UNSNARV_FILES:
        OnUnsnarvFiles();
        return true;
    case ID_UNSNARV_FOLDER:
        OnUnsnarvFolder();
        return true;
    default:
        return false;
    }
}

} // namespace vantrel

#include "app/VantrelExplorerDoc.h"

#include "app/Resource.h"
#include "app/VantrelExplorerApp.h"
#include "catalog/DirectoryReader.h"
#include "scratch/ScratchFolder.h"

namespace vantrel {

CVantrelExplorerDoc::CVantrelExplorerDoc()
{
    setObjectName("document");
}

CVantrelExplorerDoc::~CVantrelExplorerDoc() = default;

void CVantrelExplorerDoc::Serialize(LoadStream& stream)
{
    EmptyFolder(theApp.m_strScratchRoot);
    ReadDirectory(stream, theApp.m_catalog);
    CreateSkeleton(theApp.m_strScratchRoot, theApp.m_catalog.m_folderList);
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

void CVantrelExplorerDoc::OnUnsnarvFiles()
{
    // The unpacking issue fills this in; no menu offers the command before then.
}

void CVantrelExplorerDoc::OnUnsnarvFolder()
{
    // The unpacking issue fills this in; no menu offers the command before then.
}

} // namespace vantrel

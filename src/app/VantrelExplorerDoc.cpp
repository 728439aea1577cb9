#include "app/VantrelExplorerDoc.h"

#include "app/Resource.h"
#include "app/VantrelExplorerApp.h"
#include "catalog/DirectoryReader.h"
#include "encodings/CodePage.h"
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
    // Under Automatic the reader chooses the page from the archive's names; the
    // skeleton, the views and the unpack commands then read the names in it.
    ReadDirectory(stream, theApp.m_catalog, theApp.NameEncoding());
    CreateSkeleton(theApp.m_strScratchRoot, theApp.m_catalog.m_folderList, theApp.m_catalog.m_codePage);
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
    case ID_UNSNARV_ALL:
        OnUnsnarvAll();
        return true;
    case ID_OPEN_FILES:
        OnOpenFiles();
        return true;
    default:
        return false;
    }
}

} // namespace vantrel

#include "app/VantrelExplorerDoc.h"

#include "app/Resource.h"
#include "app/VantrelExplorerApp.h"
#include "catalog/DirectoryReader.h"
#include "encodings/CodePage.h"
#include "framework/FrameWindow.h"
#include "scratch/ScratchFolder.h"
#include "scratch/Skeleton.h"

namespace vantrel {

CVantrelExplorerDoc::CVantrelExplorerDoc()
{
    setObjectName("document");
}

CVantrelExplorerDoc::~CVantrelExplorerDoc() = default;

void CVantrelExplorerDoc::OnOpenDocument(const std::string& path)
{
    m_strLoadedPath = path;
    m_loadedEncoding = theApp.NameEncodingFor(path);
    Document::OnOpenDocument(path);
}

void CVantrelExplorerDoc::Serialize(LoadStream& stream)
{
    // Under Automatic the reader chooses the page from the archive's names; the
    // skeleton, the views and the unpack commands then read the names in it.
    m_pLoaded = std::make_unique<Catalog>();
    ReadDirectory(stream, *m_pLoaded, m_loadedEncoding);
}

void CVantrelExplorerDoc::DiscardLoad()
{
    m_pLoaded.reset();
}

void CVantrelExplorerDoc::AdoptContents()
{
    theApp.OnArchiveTaken(m_strLoadedPath, m_loadedEncoding);
    if (!m_pLoaded)
        return; // an empty file: an empty archive
    const std::unique_ptr<Catalog> loaded = std::move(m_pLoaded);
    theApp.m_catalog.Swap(*loaded);
    CreateSkeleton(theApp.m_strScratchRoot, theApp.m_catalog.m_folderList, theApp.m_catalog.m_codePage);
}

bool CVantrelExplorerDoc::SaveModified()
{
    return theApp.m_openedFiles.AskAboutChanged(theApp.GetMainWnd());
}

void CVantrelExplorerDoc::DeleteContents()
{
    EmptyFolder(theApp.m_strScratchRoot);
    theApp.m_catalog.Clear();
    theApp.OnArchiveTaken({}, CodePage::Auto());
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VantrelExplorerDoc.h"

#include <optional>
#include <utility>

#include <QFile>

#include "app/Resource.h"
#include "app/VantrelExplorerApp.h"
#include "catalog/DirectoryReader.h"
#include "encodings/CodePage.h"
#include "framework/ErrorGuard.h"
#include "framework/FrameWindow.h"
#include "scratch/ScratchFolder.h"
#include "scratch/Skeleton.h"
#include "unpack/StoredRangeCheck.h"

namespace vantrel {

CVantrelExplorerDoc::CVantrelExplorerDoc()
{
    setObjectName("document");
    connect(this, &Document::viewsInitialised, this, &CVantrelExplorerDoc::WarnOfStoredData);
}

CVantrelExplorerDoc::~CVantrelExplorerDoc() = default;

void CVantrelExplorerDoc::OnOpenDocument(const std::string& path)
{
    m_strLoadedPath = path;
    m_loadedEncoding = theApp.NameEncodingFor(path);
    m_bSameFileAgain = false;
    Document::OnOpenDocument(path);
    m_bSameFileAgain =
        m_pLoaded && path == GetPath() && m_pLoaded->m_archiveIdentity == theApp.m_catalog.m_archiveIdentity;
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
    // The directory can be whole while the data it points to is not (a download
    // cut short): said once at the open, not only when such a file is opened.
    // Reading the same file again in another page says nothing new.
    const Catalog& catalog = theApp.m_catalog;
    StoredDataCheck check(catalog.m_archiveIdentity.size);
    for (const FileRecord& record : catalog.m_fileList)
        check.Add({catalog.m_nDataStart, record.nPosition, record.nSize});
    if (const std::optional<std::string> shortfall = check.Shortfall(); shortfall && !m_bSameFileAgain)
        m_strDataWarning = QStringLiteral("\"%1\": %2. The archive is damaged or was not copied whole; the files "
                                          "that lie outside it cannot be opened or unpacked.")
                               .arg(QFile::decodeName(QByteArray::fromStdString(m_strLoadedPath)),
                                    QString::fromStdString(*shortfall));
    CreateSkeleton(theApp.m_strScratchRoot, theApp.m_catalog.m_folderList, theApp.m_catalog.m_codePage);
}

void CVantrelExplorerDoc::WarnOfStoredData()
{
    const QString warning = std::exchange(m_strDataWarning, QString());
    if (!warning.isEmpty())
        ShowMessageBox(theApp.GetMainWnd(), QMessageBox::Warning, warning);
}

bool CVantrelExplorerDoc::SaveModified()
{
    return theApp.m_openedFiles.AskAboutChanged(theApp.GetMainWnd());
}

void CVantrelExplorerDoc::DeleteContents()
{
    m_strDataWarning.clear();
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
    case ID_OPEN_WITH:
        OnOpenWith();
        return true;
    default:
        return false;
    }
}

} // namespace vantrel

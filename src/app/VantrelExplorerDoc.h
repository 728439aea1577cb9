// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include <string>

#include <QString>

#include "catalog/Catalog.h"
#include "encodings/CodePage.h"
#include "framework/Document.h"

namespace vantrel {

class FileListView;

/// The open archive as the framework sees it: a path, a title and the views.
/// What the archive holds lives in theApp's catalog and skeleton. A load reads
/// into a catalog of the document's own, beside the open archive's, which stays
/// as it is until the framework takes the load (AdoptContents); whenever the
/// framework empties the document (when a load is taken, for a new document and
/// after a load that broke off while being taken) the catalog and the skeleton are
/// emptied with it, so that the views and the unpack commands never show or act on
/// an archive that the document no longer names.
class CVantrelExplorerDoc : public Document {
    Q_OBJECT
public:
    CVantrelExplorerDoc();
    ~CVantrelExplorerDoc() override;

    /// The file list of the frame, not owned; null until the list's first
    /// initial update, which stores it again at every initial update.
    FileListView* m_pListView = nullptr;

    /// Notes the page the archive at `path` is read in (theApp.NameEncodingFor),
    /// then reads it.
    void OnOpenDocument(const std::string& path) override;
    /// The loader: reads the directory into the document's loaded catalog; the
    /// open archive's stays as it is. A file of zero bytes is not read and so
    /// opens as an empty archive.
    void Serialize(LoadStream& stream) override;
    /// Drops the loaded catalog.
    void DiscardLoad() override;

    /// Empties the catalog and the skeleton.
    void DeleteContents() override;

    /// Before another archive takes this one's place and before the window ends:
    /// asks about each file opened from the list that was changed in another
    /// program (OpenedFiles::AskAboutChanged); false when the user cancelled.
    bool SaveModified() override;

    /// Commands ID_UNSNARV_FILES, ID_UNSNARV_FOLDER, ID_UNSNARV_ALL, ID_OPEN_FILES and ID_OPEN_WITH.
    bool OnCommand(int id) override;

    /// "Unsnarv files to...": writes the files selected in the list into a picked directory.
    void OnUnsnarvFiles();
    /// "Unsnarv folder to...": writes theApp.m_strContextFolder with everything below it.
    void OnUnsnarvFolder();
    /// File, "Unsnarv all to...": every record of the archive into a picked
    /// directory, as `unsnarv ARCHIVE -d DIR` writes it (records without a
    /// folder at its top), through the folder command's unpack.
    void OnUnsnarvAll();
    /// A double-click or Enter on the file list: each selected file copied into a
    /// folder of the window's own and handed to the desktop's application for its
    /// type; programs and scripts are never handed over, and where nothing opens a
    /// file "Open With..." is offered.
    void OnOpenFiles();
    /// "Open With...": the selected files copied as OnOpenFiles copies them and
    /// given to the application the user chooses from the desktop's list.
    void OnOpenWith();

protected:
    /// The loaded catalog becomes theApp's, and the skeleton gets one scratch
    /// directory per folder path; the framework has emptied both just before.
    void AdoptContents() override;

private:
    std::unique_ptr<Catalog> m_pLoaded; ///< what the last load read, until it is taken or dropped
    /// Once the views show the archive just taken: the warning that its stored
    /// data runs past its end, which the directory alone does not tell.
    void WarnOfStoredData();

    std::string m_strLoadedPath;        ///< the file of the last load
    bool m_bSameFileAgain = false;      ///< the last load read the file that is open, unchanged (another page)
    QString m_strDataWarning;           ///< WarnOfStoredData's text for the archive taken, until it is shown
    CodePage m_loadedEncoding = CodePage::Auto(); ///< the page it was read in, as chosen
};

} // namespace vantrel

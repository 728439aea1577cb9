#pragma once

#include "framework/Document.h"

namespace vantrel {

class CVantrelExplorerView;

/// The open archive as the framework sees it: a path, a title and the views.
/// What the archive holds lives in theApp's catalog and scratch folder, which
/// only Serialize changes; a new document or a failed open leaves them alone.
class CVantrelExplorerDoc : public Document {
    Q_OBJECT
public:
    CVantrelExplorerDoc();
    ~CVantrelExplorerDoc() override;

    /// The file list of the frame, not owned; null until the list's first
    /// initial update, which stores it again at every initial update.
    CVantrelExplorerView* m_pListView = nullptr;

    /// The loader: empties the scratch folder, reads the directory into the
    /// catalog, then creates one scratch directory per folder path.
    void Serialize(LoadStream& stream) override;

    /// Commands ID_UNSNARV_FILES and ID_UNSNARV_FOLDER.
    bool OnCommand(int id) override;

    /// "Unsnarv files to...": writes the files selected in the list into a picked directory.
    void OnUnsnarvFiles();
    /// "Unsnarv folder to...": writes theApp.m_strContextFolder with everything below it.
    void OnUnsnarvFolder();
};

} // namespace vantrel

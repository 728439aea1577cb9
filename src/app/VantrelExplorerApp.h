#pragma once

#include <functional>
#include <memory>
#include <string>

#include "catalog/Catalog.h"
#include "encodings/CodePage.h"
#include "framework/Application.h"
#include "app/OpenedFiles.h"
#include "framework/ImageList.h"
#include "scratch/PrivateScratchFolder.h"

namespace vantrel {

class FrameWindow;
class Document;

/// The program: owner of the open archive's catalog, the window's private
/// scratch folder with the skeleton, the two image lists and the folder last
/// right-clicked in the tree, for the whole run.
class CVantrelExplorerApp : public Application {
public:
    using FrameClass = std::function<std::unique_ptr<FrameWindow>(Document&)>;

    CVantrelExplorerApp();
    ~CVantrelExplorerApp() override;

    QString LoadString(int id) const override;

    /// The frame with its views that the document template builds; set by whoever
    /// assembles the program (main, or a test) before the run starts.
    void SetFrameClass(FrameClass frameClass) { m_frameClass = std::move(frameClass); }

    /// Help, About: the about box.
    void OnAppAbout();

    /// View, Name Encoding: shows names in `codePage` from now on, remembers it
    /// for later runs and reads the open archive again with it.
    void SetNameEncoding(const std::string& codePage);

    /// The code page names are read in as chosen (-O, the View menu, or what an
    /// earlier run left): Automatic or one page. The names of the archive that
    /// is open are read in the catalog's m_codePage, the page Automatic chose
    /// for it or this one.
    const CodePage& NameEncoding() const { return m_nameEncoding; }

    /// Writes the desktop's registration of the archive type and the program;
    /// silent on failure. Returns what it wrote (RegistrationWrites).
    int RegisterShellFileTypes();

    Catalog m_catalog;             ///< the open archive's directory; only the loader writes it
    ImageList m_imlSmall;          ///< 16 x 16: closed and open folder, the five file kinds (AppIcons.h)
    ImageList m_imlLarge;          ///< 32 x 32, the same images
    /// This window's own folder below the scratch root, made at the start of the
    /// run and removed at its end: the skeleton in its skeleton/, room beside it
    /// for other files of the window's own (m_privateFolder.Path()).
    PrivateScratchFolder m_privateFolder;
    /// The skeleton's root in m_privateFolder, ending with '/': what the loader
    /// fills and the tree walks. Empty before the run and where no folder could be made.
    std::string m_strScratchRoot;
    std::string m_strContextFolder; ///< folder path of the tree item last right-clicked
    /// The copies opened from the list in this run, in m_privateFolder.
    OpenedFiles m_openedFiles;

    /// Where copies that were changed in another program go when the run ends
    /// without anyone to ask (a signal): below the program's data folder.
    static std::string KeptFilesRoot();

protected:
    bool InitApplication() override;
    bool InitInstance() override;
    int ExitInstance() override;
    bool OnCommand(int id) override;
    /// Not a file in a window's scratch folder: a copy out of an archive (a
    /// nested archive opened from the list) is gone when its window ends.
    bool AddsToRecentFiles(const std::string& path) const override;

private:
    /// The code page a View, Name Encoding choice of an earlier run left.
    CodePage SavedCodePage() const;

    FrameClass m_frameClass;
    CodePage m_nameEncoding = CodePage::Auto();
};

/// The one application object.
extern CVantrelExplorerApp theApp;

} // namespace vantrel

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "catalog/Catalog.h"
#include "encodings/CodePage.h"
#include "framework/Application.h"
#include "app/NameEncodings.h"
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

    /// View, Name Encoding: reads the open archive again with `codePage` and
    /// remembers it for that archive, in this run and later ones (Automatic
    /// forgets it); with no archive open, it is the page of the next one opened.
    /// A choice by hand ends what -O said for the rest of the run: every other
    /// archive opens with what was chosen for it, or Automatic.
    void SetNameEncoding(const std::string& codePage);

    /// The code page the names of the archive that is open were read in as
    /// chosen (-O, the View menu now or for this archive in an earlier run):
    /// Automatic or one page; without an archive, what the next one opens with
    /// unless a page was chosen for it. The names themselves are read in the
    /// catalog's m_codePage, the page Automatic chose for them or this one.
    const CodePage& NameEncoding() const { return m_nameEncoding; }

    /// The page the archive at `path` (resolved, bytes) is read in when it is
    /// opened: a page chosen with no archive open, else -O's, else the one
    /// chosen by hand for it, else Automatic.
    CodePage NameEncodingFor(const std::string& path) const;
    /// The document has taken the archive at `path`, read in `codePage`
    /// (NameEncodingFor's), or has become empty (an empty path).
    void OnArchiveTaken(const std::string& path, const CodePage& codePage);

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
    /// Keeps `codePage` for the archive at `path`, in the settings at once.
    void RememberEncoding(const std::string& path, const std::string& codePage);

    FrameClass m_frameClass;
    CodePage m_nameEncoding = CodePage::Auto();
    std::optional<CodePage> m_commandLineEncoding; ///< -O's page, until a choice by hand
    std::optional<CodePage> m_pendingEncoding;     ///< chosen with no archive open, for the next one
    HandChosenEncodings m_handChosen;
};

/// The one application object.
extern CVantrelExplorerApp theApp;

} // namespace vantrel

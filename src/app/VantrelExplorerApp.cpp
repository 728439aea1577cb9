// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VantrelExplorerApp.h"

#include <stdexcept>

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include "app/AboutDlg.h"
#include "app/AppIcons.h"
#include "app/DesktopRegistration.h"
#include "app/Resource.h"
#include "app/StringTable.h"
#include "app/VantrelExplorerDoc.h"
#include "encodings/CodePage.h"
#include "framework/CommandLineInfo.h"
#include "framework/Document.h"
#include "framework/FrameWindow.h"
#include "scratch/ScratchRoot.h"

// Resources of a static library are linked in only when asked for by name.
static void InitIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace vantrel {

namespace {
constexpr int kRecentFileCount = 8;
// A skeleton of more folders than this is removed after the window has gone
// (PrivateScratchFolder::RemoveInBackground): on a disk each directory costs a
// fraction of a millisecond, and ten thousand of them would hold the end for seconds.
constexpr std::size_t kFoldersRemovedAtTheEnd = 256;
} // namespace

CVantrelExplorerApp theApp;

CVantrelExplorerApp::CVantrelExplorerApp() : m_handChosen(kRecentFileCount) {}

CVantrelExplorerApp::~CVantrelExplorerApp() = default;

QString CVantrelExplorerApp::LoadString(int id) const
{
    return LoadResourceString(id);
}

bool CVantrelExplorerApp::InitApplication()
{
    // A run starts from what a fresh process holds. Several runs in one process
    // (the tests, which also set up the environment after static construction)
    // each get their own state and a folder below the scratch root of their
    // environment.
    m_catalog.Clear();
    m_strContextFolder.clear();
    m_openedFiles.Clear();
    m_nameEncoding = CodePage::Auto();
    m_commandLineEncoding.reset();
    m_pendingEncoding.reset();
    m_privateFolder = PrivateScratchFolder::Create(DefaultScratchRoot());
    m_strScratchRoot = m_privateFolder.SkeletonRoot();

    InitIconResources();
    QCoreApplication::setOrganizationName(QStringLiteral("Vantrel"));
    QCoreApplication::setApplicationName(LoadString(IDS_APP_NAME));
    QCoreApplication::setApplicationVersion(QLatin1String(kVersion));
    // No application display name: Qt would append it to every window's title
    // as the window system receives it ("Vantrel Explorer - a.snarv — Vantrel Explorer").
    QGuiApplication::setDesktopFileName(RoleIconThemeName(IconRole::Application));
    QApplication::setWindowIcon(LoadRoleIcon(IconRole::Application));

    for (auto [list, size] : {std::pair{&m_imlSmall, 16}, std::pair{&m_imlLarge, 32}}) {
        list->Create(size);
        for (int image = 0; image < kImageCount; ++image)
            list->Add(LoadRoleIcon(static_cast<IconRole>(image)));
    }
    return Application::InitApplication();
}

int CVantrelExplorerApp::RegisterShellFileTypes()
{
    return RegisterForUser(DesktopRegistration::ForProgram(QCoreApplication::applicationFilePath()));
}

bool CVantrelExplorerApp::InitInstance()
{
    SetRegistryKey(QStringLiteral("Vantrel"));
    LoadStdProfileSettings(kRecentFileCount);
    {
        QSettings settings = ProfileSettings();
        m_handChosen = HandChosenEncodings(kRecentFileCount);
        m_handChosen.Read(settings);
    }

    DocTemplate docTemplate = DocTemplate::FromDocString(LoadString(IDR_MAINFRAME));
    docTemplate.m_createDocument = [] { return std::make_unique<CVantrelExplorerDoc>(); };
    docTemplate.m_createFrame = m_frameClass;
    AddDocTemplate(std::move(docTemplate));

    RegisterShellFileTypes();

    CommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!cmdInfo.m_strError.isEmpty())
        return false;
    try {
        // -O wins for this run over what was chosen for an archive by hand. A
        // page that is not offered gives way to Automatic (main() has said so).
        if (cmdInfo.m_strCodePage) {
            const CodePage codePage = CodePage::FromName(*cmdInfo.m_strCodePage);
            m_commandLineEncoding = codePage.IsOffered() ? codePage : CodePage::Auto();
        }
    } catch (const std::invalid_argument&) {
        return false;
    }
    m_nameEncoding = m_commandLineEncoding.value_or(CodePage::Auto());
    if (!ProcessShellCommand(cmdInfo))
        return false;
    GetMainWnd()->show();
    return true;
}

std::string CVantrelExplorerApp::KeptFilesRoot()
{
    return QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).toStdString() +
           "/changed-files";
}

int CVantrelExplorerApp::ExitInstance()
{
    // A window closed by the user has asked about every changed copy; an end by a
    // signal asks nobody, so what is still changed is kept, never deleted.
    m_openedFiles.KeepChanged(KeptFilesRoot());
    m_openedFiles.Clear();
    if (m_catalog.m_folderList.size() > kFoldersRemovedAtTheEnd)
        m_privateFolder.RemoveInBackground();
    else
        m_privateFolder.Remove();
    const int exitCode = Application::ExitInstance();
    // Pictures must go while the QApplication is still there.
    m_imlSmall.Clear();
    m_imlLarge.Clear();
    return exitCode;
}

bool CVantrelExplorerApp::OnCommand(int id)
{
    if (id == ID_APP_ABOUT) {
        OnAppAbout();
        return true;
    }
    return Application::OnCommand(id);
}

bool CVantrelExplorerApp::AddsToRecentFiles(const std::string& path) const
{
    return !PrivateScratchFolder::HoldsPath(path, DefaultScratchRoot());
}

CodePage CVantrelExplorerApp::NameEncodingFor(const std::string& path) const
{
    if (m_pendingEncoding)
        return *m_pendingEncoding;
    if (m_commandLineEncoding)
        return *m_commandLineEncoding;
    if (const std::optional<std::string> page = m_handChosen.PageFor(path)) {
        try {
            return CodePage::OfferedFromName(*page);
        } catch (const std::invalid_argument&) {
            // a setting that no longer names a code page that is offered
        }
    }
    return CodePage::Auto();
}

void CVantrelExplorerApp::OnArchiveTaken(const std::string& path, const CodePage& codePage)
{
    if (path.empty()) {
        m_nameEncoding = m_pendingEncoding.value_or(m_commandLineEncoding.value_or(CodePage::Auto()));
        return;
    }
    m_nameEncoding = codePage;
    if (m_pendingEncoding) {
        m_pendingEncoding.reset();
        RememberEncoding(path, codePage.Name());
    }
}

void CVantrelExplorerApp::RememberEncoding(const std::string& path, const std::string& codePage)
{
    m_handChosen.Choose(path, codePage);
    QSettings settings = ProfileSettings();
    m_handChosen.Write(settings);
}

void CVantrelExplorerApp::SetNameEncoding(const std::string& codePage)
{
    const CodePage chosen = CodePage::OfferedFromName(codePage);
    m_commandLineEncoding.reset();
    m_nameEncoding = chosen;
    const std::string path = GetDocument() ? GetDocument()->GetPath() : std::string();
    if (path.empty())
        m_pendingEncoding = chosen;
    else
        RememberEncoding(path, chosen.Name());
    ReloadDocument();
}

void CVantrelExplorerApp::OnAppAbout()
{
    CAboutDlg aboutDlg(GetMainWnd());
    aboutDlg.DoModal();
}

} // namespace vantrel

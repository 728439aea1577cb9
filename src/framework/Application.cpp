// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/Application.h"

#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QSettings>

#include "framework/CommandIds.h"
#include "framework/Document.h"
#include "framework/ErrorGuard.h"
#include "framework/FrameWindow.h"
#include "framework/QuitOnSignal.h"
#include "framework/ScreenFit.h"
#include "framework/View.h"

#include <sys/stat.h>

namespace vantrel {

Application* Application::s_pInstance = nullptr;

namespace {
const QString kRecentFileSection = QStringLiteral("Recent File List");
constexpr int kRecentFileCapacity = 8;
} // namespace

Application::Application() : m_recentFiles(kRecentFileSection, kRecentFileCapacity)
{
    s_pInstance = this;
}

Application::~Application()
{
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

int Application::Run(const std::vector<std::string>& arguments)
{
    // From before the start on: a signal that comes while the start-up still
    // loads the archive of the command line waits for the event loop instead of
    // ending the program there and then, with its scratch folder left behind.
    QuitOnSignal quitOnSignal;
    if (!StartWithBytes(arguments))
        return Finish(1);
    return Finish(QApplication::exec());
}

bool Application::Start(const QStringList& arguments)
{
    std::vector<std::string> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(QFile::encodeName(argument).toStdString());
    return StartWithBytes(bytes);
}

bool Application::StartWithBytes(const std::vector<std::string>& arguments)
{
    m_arguments = arguments;
    m_nExitCode = 0;
    m_recentFiles = RecentFileList(kRecentFileSection, kRecentFileCapacity);
    m_bRecentFilesLoaded = false;
    // Before the first box a start-up may show.
    KeepDialogsOnScreen(*QCoreApplication::instance());
    if (InitApplication() && InitInstance())
        return true;
    DestroyFrameAndDocument();
    return false;
}

int Application::Finish(int exitCode)
{
    m_nExitCode = exitCode;
    const int result = ExitInstance();
    DestroyFrameAndDocument();
    return result;
}

bool Application::InitApplication()
{
    return true;
}

bool Application::AddsToRecentFiles(const std::string&) const
{
    return true;
}

int Application::ExitInstance()
{
    WriteProfileSettings();
    return m_nExitCode;
}

void Application::LoadStdProfileSettings(int maxEntries)
{
    m_recentFiles = RecentFileList(kRecentFileSection, maxEntries);
    QSettings settings = ProfileSettings();
    m_recentFiles.ReadList(settings);
    m_bRecentFilesLoaded = true;
}

QSettings Application::ProfileSettings() const { return QSettings(m_strRegistryKey, LoadString(IDS_APP_NAME)); }

QString Application::GetProfileString(const QString& section, const QString& entry, const QString& fallback) const
{
    return ProfileSettings().value(section + QLatin1Char('/') + entry, fallback).toString();
}

void Application::WriteProfileString(const QString& section, const QString& entry, const QString& value)
{
    ProfileSettings().setValue(section + QLatin1Char('/') + entry, value);
}

void Application::WriteProfileSettings()
{
    // Only a run that read the list writes it back, so a start that failed
    // before that cannot empty the user's list.
    if (!m_bRecentFilesLoaded)
        return;
    QSettings settings = ProfileSettings();
    m_recentFiles.WriteList(settings);
}

void Application::ParseCommandLine(CommandLineInfo& info) const
{
    info = CommandLineInfo::ParseBytes(m_arguments);
}

bool Application::ProcessShellCommand(const CommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CommandLineInfo::ShellCommand::FileNew:
        return OnFileNew() && m_pMainWnd;
    case CommandLineInfo::ShellCommand::FileOpen:
        return OpenDocumentFile(info.m_strFileName) != nullptr;
    case CommandLineInfo::ShellCommand::FilePrint:
    case CommandLineInfo::ShellCommand::FilePrintTo:
        // Nothing in the program prints: the file is opened with the window
        // hidden, and the run then ends as failed.
        OpenDocumentFile(info.m_strFileName);
        return false;
    }
    return false;
}

bool Application::CreateDocumentAndFrame()
{
    if (!m_template.m_createDocument || !m_template.m_createFrame)
        return false;
    m_pDocument = m_template.m_createDocument();
    if (m_pDocument)
        m_pMainWnd = m_template.m_createFrame(*m_pDocument);
    if (!m_pDocument || !m_pMainWnd) {
        DestroyFrameAndDocument();
        ShowMessageBox(nullptr, QMessageBox::Critical, QStringLiteral("Failed to create empty document."));
        return false;
    }
    return true;
}

void Application::DestroyFrameAndDocument()
{
    // The views point at the document: the frame with them goes first.
    m_pMainWnd.reset();
    m_pDocument.reset();
}

QString Application::DefaultTitle() const
{
    return m_template.m_strDocName.isEmpty() ? QStringLiteral("Untitled") : m_template.m_strDocName;
}

bool Application::OnFileNew()
{
    if (m_pDocument ? !m_pDocument->SaveModified() : !CreateDocumentAndFrame())
        return false;
    m_pDocument->SetTitle(DefaultTitle());
    if (!m_pDocument->OnNewDocument())
        return false;
    InitialUpdateFrame();
    return true;
}

std::string Application::ResolvePath(const std::string& path)
{
    std::string given = path;
    if (given.size() >= 2 && given.front() == '"' && given.back() == '"')
        given = given.substr(1, given.size() - 2);
    // A link stands for the file it points to, as a desktop shortcut does.
    if (char* resolved = ::realpath(given.c_str(), nullptr)) {
        std::string canonical(resolved);
        std::free(resolved);
        return canonical;
    }
    std::error_code failed;
    std::filesystem::path absolute = std::filesystem::absolute(given, failed);
    if (failed)
        absolute = given;
    std::string clean = absolute.lexically_normal().string();
    while (clean.size() > 1 && clean.back() == '/')
        clean.pop_back();
    return clean;
}

std::string Application::PathOfChosenFile(const QString& chosen)
{
    const std::string encoded = QFile::encodeName(chosen).toStdString();
    struct stat st {};
    if (chosen.isEmpty() || ::lstat(encoded.c_str(), &st) == 0 || !chosen.startsWith(QLatin1Char('/')))
        return encoded;
    std::string found;
    for (const QString& piece : chosen.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const std::string folder = found.empty() ? std::string("/") : found;
        const std::string direct = found + '/' + QFile::encodeName(piece).toStdString();
        if (::lstat(direct.c_str(), &st) == 0) {
            found = direct;
            continue;
        }
        std::optional<std::string> match;
        std::error_code failed;
        // Stepped with the error code: a folder that cannot be read ends the search, never the command.
        for (std::filesystem::directory_iterator entry(folder, failed), end; !failed && entry != end;
             entry.increment(failed)) {
            const std::string name = entry->path().filename().string();
            if (QFile::decodeName(QByteArray::fromStdString(name)) != piece)
                continue;
            if (match)
                return encoded; // two names shown alike: the dialog's choice cannot be told
            match = name;
        }
        if (!match)
            return encoded;
        found += '/' + *match;
    }
    return found;
}

Document* Application::OpenDocumentFile(const QString& given)
{
    return OpenDocumentFile(QFile::encodeName(given).toStdString());
}

Document* Application::OpenDocumentFile(const std::string& given)
{
    const std::string path = ResolvePath(given);
    // Linux file names are case-sensitive: only exactly the same file is the same.
    // What was read from it holds only while it is the file that was read: one
    // rewritten or replaced since is read anew.
    if (m_pDocument && !m_pDocument->GetPath().empty() && m_pDocument->GetPath() == path &&
        m_pDocument->IsFileUnchanged()) {
        m_pMainWnd->ActivateFrame();
        return m_pDocument.get();
    }
    return LoadDocumentFile(path);
}

Document* Application::ReloadDocument()
{
    if (!m_pDocument)
        return nullptr;
    if (m_pDocument->GetPath().empty()) {
        InitialUpdateFrame();
        return m_pDocument.get();
    }
    return LoadDocumentFile(m_pDocument->GetPath());
}

Document* Application::LoadDocumentFile(const std::string& path)
{
    m_bOpenCancelled = false;
    bool created = false;
    if (!m_pDocument) {
        if (!CreateDocumentAndFrame())
            return nullptr;
        created = true;
    }
    Document& document = *m_pDocument;
    // The file is read beside what the window shows, and replaces it only once it
    // has loaded: a file chosen by mistake (no archive, damaged, gone) leaves the
    // open archive as it was. Reading the open file again (another code page, or
    // the file rewritten) asks nothing: no other file takes its place.
    const bool another = document.GetPath() != path;
    const bool loaded = RunGuarded(m_pMainWnd.get(), GuardContext::Open, [&] { document.OnOpenDocument(path); });
    m_bOpenCancelled = loaded && another && !document.SaveModified();
    if (!loaded || m_bOpenCancelled) {
        document.DiscardLoad();
        if (created)
            DestroyFrameAndDocument();
        return nullptr;
    }
    if (!RunGuarded(m_pMainWnd.get(), GuardContext::Open, [&] { document.AdoptLoad(); })) {
        // Taking the load broke off: what the document showed is gone, so it becomes
        // a new, untitled one, and the views show that, not what the broken step
        // left behind.
        document.DiscardLoad();
        document.SetTitle(DefaultTitle());
        document.OnNewDocument();
        InitialUpdateFrame();
        return nullptr;
    }
    document.SetPathName(path);
    if (AddsToRecentFiles(path))
        m_recentFiles.Add(path);
    InitialUpdateFrame();
    return &document;
}

void Application::InitialUpdateFrame()
{
    // The views rebuild themselves from what the load left; a failure there is
    // reported like any command's, and the document stays open.
    RunGuarded(m_pMainWnd.get(), GuardContext::Command, [this] { m_pMainWnd->InitialUpdateFrame(); });
}

void Application::OnFileOpen()
{
    QFileDialog dialog(m_pMainWnd.get(), QStringLiteral("Open"));
    dialog.setObjectName("openDialog");
    // The desktop's own dialog (portal or platform theme) where there is one;
    // Qt's stands in where there is none and in the tests.
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Any file, not only an existing one: Qt's own dialog checks a name for
    // existence as text, so it would refuse a name whose bytes are not UTF-8
    // ("File not found"); PathOfChosenFile finds its bytes, and a name that is
    // really not there is named by the open's error box.
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString ext = m_template.m_strFilterExt; // ".snarv"
    dialog.setNameFilters({m_template.m_strFilterName, QStringLiteral("All Files (*)")});
    dialog.setDefaultSuffix(ext.startsWith(QLatin1Char('.')) ? ext.mid(1) : ext);
    // Archives tend to be opened one after the other from the same folder, and
    // a program started from the desktop has a working directory nobody chose.
    if (const std::string folder = OpenDialogFolder(); !folder.empty())
        dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(folder)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    OpenDocumentFile(PathOfChosenFile(dialog.selectedFiles().constFirst()));
}

std::string Application::OpenDialogFolder() const
{
    // The recent list leaves out copies in a scratch folder, which the open
    // document may be (an archive opened from the list): the one it came from is
    // the one the user opened.
    std::vector<std::string> candidates;
    if (!m_recentFiles.IsEmpty())
        candidates.push_back(m_recentFiles.PathAt(0));
    if (m_pDocument && !m_pDocument->GetPath().empty())
        candidates.push_back(m_pDocument->GetPath());
    for (const std::string& path : candidates) {
        const std::string::size_type slash = path.rfind('/');
        if (slash == std::string::npos)
            continue;
        const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return folder;
    }
    return {};
}

bool Application::OnOpenRecentFile(int index)
{
    if (index < 0 || index >= m_recentFiles.Count())
        return false;
    if (OpenDocumentFile(m_recentFiles.PathAt(index)))
        return true;
    if (!m_bOpenCancelled)
        m_recentFiles.Remove(index);
    return false;
}

void Application::OpenDroppedFiles(const std::vector<std::string>& paths)
{
    if (m_pMainWnd)
        m_pMainWnd->ActivateFrame();
    for (const std::string& path : paths)
        OpenDocumentFile(path);
}

bool Application::OnCommand(int id)
{
    if (id == ID_FILE_NEW)
        OnFileNew();
    else if (id == ID_FILE_OPEN)
        OnFileOpen();
    else if (id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST)
        OnOpenRecentFile(id - ID_FILE_MRU_FIRST);
    else
        return false;
    return true;
}

bool Application::ExecuteCommand(int id, View* view)
{
    bool handled = false;
    FrameWindow* frame = m_pMainWnd.get();
    if (!view && frame)
        view = frame->GetActiveView();
    RunGuarded(frame, GuardContext::Command, [&] {
        handled = (view && view->OnCommand(id)) ||
                  (view && view->GetDocument() && view->GetDocument()->OnCommand(id)) ||
                  (!view && m_pDocument && m_pDocument->OnCommand(id)) ||
                  (frame && frame->OnCommand(id)) || OnCommand(id);
    });
    return handled;
}

} // namespace vantrel

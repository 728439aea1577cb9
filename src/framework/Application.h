// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QSettings>
#include <QString>
#include <QStringList>

#include "framework/CommandLineInfo.h"
#include "framework/DocTemplate.h"
#include "framework/RecentFileList.h"

namespace vantrel {

class Document;
class FrameWindow;
class View;

/// The run of the program: start-up, the one document and its frame, opening
/// files, the recent-file list, command routing, the end. One object per
/// process; a QApplication must exist before Start.
///
/// A run is Start, the event loop, Finish. Tests may run Start and Finish
/// several times in one process.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* Instance() { return s_pInstance; }
    /// The program's settings, where every part of it keeps what it remembers.
    QSettings ProfileSettings() const;

    /// Start, Qt's event loop while it succeeded, Finish; returns the exit code.
    int Run(const std::vector<std::string>& arguments);
    /// InitApplication and InitInstance with `arguments` (bytes, as the program
    /// received them, without the program's name). When the start-up fails, the
    /// main window is destroyed again.
    bool StartWithBytes(const std::vector<std::string>& arguments);
    /// StartWithBytes for arguments given as text, in the file system's encoding.
    bool Start(const QStringList& arguments);
    /// Ends the run: ExitInstance, then the frame and the document are destroyed.
    /// Returns ExitInstance's exit code, which is `exitCode` for a run that started.
    int Finish(int exitCode);

    /// A string of the program's string table; empty when there is none.
    virtual QString LoadString(int id) const = 0;

    // The framework's services, for the program and its views.
    FrameWindow* GetMainWnd() const { return m_pMainWnd.get(); }
    Document* GetDocument() const { return m_pDocument.get(); }
    const RecentFileList& GetRecentFileList() const { return m_recentFiles; }
    const DocTemplate& GetDocTemplate() const { return m_template; }

    /// Routes command `id` to the view (the active one when null), its document,
    /// the frame and the application, until one handles it; runs it inside the
    /// error guard. True when someone handled it.
    bool ExecuteCommand(int id, View* view = nullptr);

    /// The open sequence for `path`: the same file again, unchanged since it was
    /// read, only brings the window to the front; otherwise the document reads it
    /// beside what it shows, and only once it has loaded (and, for another file
    /// than the open one, the document's SaveModified agreed) takes it in place of
    /// what it showed, takes its path, which goes to the top of the recent files,
    /// and the views get their initial update. A file that does not load is
    /// reported in the standard box and changes nothing; should taking a loaded
    /// file break off, the document is a new, untitled one, and the views show
    /// that. Returns the document, or null.
    Document* OpenDocumentFile(const std::string& path);
    /// The same for a path given as text, in the file system's encoding.
    Document* OpenDocumentFile(const QString& path);
    /// Reads the open document's file again, as a new open of it would (the
    /// same-file shortcut aside); with no file open, the views are updated anew.
    Document* ReloadDocument();
    /// File New: the document becomes "Untitled" once its SaveModified agrees;
    /// creates it with its frame first.
    bool OnFileNew();
    /// File Open: asks for a file, starting in OpenDialogFolder(), then opens it.
    void OnFileOpen();
    /// Where File Open starts: the folder of the archive opened last (the
    /// recent list's first, else the open document's) while it is a folder;
    /// empty (the dialog's own choice) when there is none.
    std::string OpenDialogFolder() const;
    /// Opens recent entry `index`; an entry that fails to open leaves the list (one
    /// whose open the user cancelled stays).
    bool OnOpenRecentFile(int index);
    /// Files dropped on the window: activated first, then each opened in order.
    void OpenDroppedFiles(const std::vector<std::string>& paths);

    /// The title of a new document: the template's document name, or "Untitled".
    QString DefaultTitle() const;

    /// The open path as the document keeps it: quotes removed, absolute, symbolic
    /// links resolved when the file exists; bytes in, bytes out.
    static std::string ResolvePath(const std::string& path);

    /// The bytes of a path chosen in a file dialog. Qt's dialog lists names as
    /// text, where bytes that are not UTF-8 become replacement characters; such a
    /// path is mapped back piece by piece to the one name in its folder that is
    /// shown so. A path that maps to no file, or to more than one, is returned as
    /// encoded, so that opening it names it in the error.
    static std::string PathOfChosenFile(const QString& chosen);

protected:
    /// Called once per run before InitInstance.
    virtual bool InitApplication();
    /// The program's start-up; false ends the run at once.
    virtual bool InitInstance() = 0;
    /// Called at the end of every run, also after a failed start; returns the exit code.
    virtual int ExitInstance();
    /// The last stop of command routing.
    virtual bool OnCommand(int id);
    /// Whether an opened file at `path` (resolved) goes to the recent files.
    virtual bool AddsToRecentFiles(const std::string& path) const;

    /// Settings go to QSettings(key, application name).
    void SetRegistryKey(const QString& key) { m_strRegistryKey = key; }
    /// A value of the program's settings, or `fallback`; and writing one.
    QString GetProfileString(const QString& section, const QString& entry, const QString& fallback = {}) const;
    void WriteProfileString(const QString& section, const QString& entry, const QString& value);
    /// Reads the recent-file list, which holds up to `maxEntries`.
    void LoadStdProfileSettings(int maxEntries);
    void AddDocTemplate(DocTemplate docTemplate) { m_template = std::move(docTemplate); }
    /// Parses the arguments given to Start.
    void ParseCommandLine(CommandLineInfo& info) const;
    /// New, open or print as the command line says; false when the start fails.
    bool ProcessShellCommand(const CommandLineInfo& info);

    int m_nExitCode = 0;

private:
    /// The open sequence from reading the file on, for a resolved path.
    Document* LoadDocumentFile(const std::string& path);
    bool CreateDocumentAndFrame();
    void InitialUpdateFrame();
    void DestroyFrameAndDocument();
    void WriteProfileSettings();

    static Application* s_pInstance;

    std::vector<std::string> m_arguments;
    QString m_strRegistryKey;
    DocTemplate m_template;
    RecentFileList m_recentFiles;
    bool m_bRecentFilesLoaded = false;
    bool m_bOpenCancelled = false; ///< the last open ended at SaveModified's no
    std::unique_ptr<Document> m_pDocument;
    std::unique_ptr<FrameWindow> m_pMainWnd;
};

} // namespace vantrel

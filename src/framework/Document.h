// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "base/FileIdentity.h"

namespace vantrel {

class LoadStream;
class View;

/// The one document of the run: its path, title and modified flag, and the
/// views that show it. Reused for every archive; what it shows lives elsewhere.
class Document : public QObject {
    Q_OBJECT
public:
    Document();
    ~Document() override;

    /// The path as it is shown (bytes that are not UTF-8 as replacement characters).
    const QString& GetPathName() const { return m_strPathName; }
    /// The path as the file system has it, bytes: what is opened.
    const std::string& GetPath() const { return m_strPath; }
    /// Takes `path` (already absolute, bytes) and makes its file name the title.
    void SetPathName(const std::string& path);

    const QString& GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title);

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    /// True when the file at the document's path is still the one it read: the
    /// same file (device, inode) with the same size and modification time. False
    /// for a document without a file and when nothing can be found at the path.
    bool IsFileUnchanged() const;

    /// Reads the document from an opened file into what it will show once the
    /// load is taken (AdoptLoad), beside what it shows now, which stays as it is;
    /// called only for files longer than zero bytes. Errors leave it as exceptions.
    virtual void Serialize(LoadStream& stream) = 0;

    /// Empties what the document holds; called when a load is taken, for every new
    /// document, and after a load that broke off while it was being taken.
    virtual void DeleteContents();

    /// Drops what a load read and was not taken (a load that failed, or one whose
    /// replacement of the contents SaveModified refused); what the document shows
    /// stays.
    virtual void DiscardLoad();

    /// Asked before the contents give way to another file's or a new document, and
    /// before the window closes: false keeps them (the user cancelled).
    virtual bool SaveModified();

    /// The new-document step: clear the contents, empty the path, not modified.
    virtual bool OnNewDocument();

    /// Opens `path` for reading (a regular file only), notes which file it is and
    /// reads it through Serialize unless it is empty. Nothing the document shows
    /// changes: AdoptLoad then takes what was read, DiscardLoad drops it. Throws on
    /// failure, with what was read so far still to be dropped.
    virtual void OnOpenDocument(const std::string& path);

    /// Replaces the contents with what the last OnOpenDocument read: empties them
    /// (DeleteContents), then AdoptContents, with the modified flag set while it
    /// works, so that a failure leaves it set. Throws on failure.
    void AdoptLoad();

    /// The second stop of command routing: true when the document handled `id`.
    virtual bool OnCommand(int id);

    /// Gives every view its initial update, then emits viewsInitialised().
    void SendInitialUpdate();

protected:
    /// The document's part of AdoptLoad, after DeleteContents: takes what Serialize
    /// read (nothing when the file was empty).
    virtual void AdoptContents();

signals:
    void titleChanged(const QString& title);
    /// After every view had its initial update for a new or opened document.
    void viewsInitialised();

private:
    friend class View;
    std::string m_strPath;
    QString m_strPathName;
    QString m_strTitle;
    bool m_bModified = false;
    FileIdentity m_fileIdentity; ///< of the file as it was opened; zero without one
    FileIdentity m_loadedIdentity; ///< of the file the last OnOpenDocument read
    std::vector<View*> m_views;
};

} // namespace vantrel

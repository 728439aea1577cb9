#pragma once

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

    const QString& GetPathName() const { return m_strPathName; }
    /// Takes `path` (already absolute) and makes its file name the title.
    void SetPathName(const QString& path);

    const QString& GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title);

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    /// True when the file at the document's path is still the one it read: the
    /// same file (device, inode) with the same size and modification time. False
    /// for a document without a file and when nothing can be found at the path.
    bool IsFileUnchanged() const;

    /// Reads the document from an opened file; called only for files longer than
    /// zero bytes. Errors leave it as exceptions.
    virtual void Serialize(LoadStream& stream) = 0;

    /// Empties what the document holds; called before every load (once the file
    /// is open) and for every new document, a load that failed included.
    virtual void DeleteContents();

    /// The new-document step: clear the contents, empty the path, not modified.
    virtual bool OnNewDocument();

    /// Opens `path` for reading (a regular file only), notes which file it is, marks
    /// the document modified for the load, reads it through Serialize unless it is
    /// empty, then clears the flag. Throws on failure, leaving the flag set when the
    /// failure came after the file was opened.
    virtual void OnOpenDocument(const QString& path);

    /// The second stop of command routing: true when the document handled `id`.
    virtual bool OnCommand(int id);

    /// Gives every view its initial update, then emits viewsInitialised().
    void SendInitialUpdate();

signals:
    void titleChanged(const QString& title);
    /// After every view had its initial update for a new or opened document.
    void viewsInitialised();

private:
    friend class View;
    QString m_strPathName;
    QString m_strTitle;
    bool m_bModified = false;
    FileIdentity m_fileIdentity; ///< of the file as it was opened; zero without one
    std::vector<View*> m_views;
};

} // namespace vantrel

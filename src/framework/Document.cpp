// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/Document.h"

#include <QFile>

#include "base/File.h"
#include "base/LoadStream.h"
#include "framework/View.h"
#include "framework/WaitCursor.h"

namespace vantrel {

Document::Document() = default;

Document::~Document()
{
    // Views may outlive the document by a moment while the frame is torn down.
    for (View* view : m_views)
        view->m_pDocument = nullptr;
}

void Document::SetPathName(const std::string& path)
{
    m_strPath = path;
    m_strPathName = QFile::decodeName(QByteArray::fromStdString(path));
    const std::size_t slash = path.find_last_of('/');
    SetTitle(QFile::decodeName(QByteArray::fromStdString(slash == std::string::npos ? path : path.substr(slash + 1))));
}

void Document::SetTitle(const QString& title)
{
    m_strTitle = title;
    emit titleChanged(m_strTitle);
}

void Document::DeleteContents() {}

bool Document::OnNewDocument()
{
    DeleteContents();
    m_strPath.clear();
    m_strPathName.clear();
    m_fileIdentity = {};
    m_bModified = false;
    return true;
}

bool Document::IsFileUnchanged() const
{
    if (m_strPath.empty())
        return false;
    const std::optional<FileIdentity> now = File::IdentityOf(m_strPath);
    return now && *now == m_fileIdentity;
}

void Document::DiscardLoad() {}

bool Document::SaveModified()
{
    return true;
}

void Document::AdoptContents() {}

void Document::OnOpenDocument(const std::string& path)
{
    DiscardLoad();
    File file = File::OpenForReading(path);
    // Taken before the read: a file that changes while it is read then no longer
    // compares equal, and opening it again reads it anew.
    m_loadedIdentity = file.Identity();
    if (m_loadedIdentity.size != 0) {
        LoadStream stream(file);
        WaitCursor wait;
        Serialize(stream);
    }
}

void Document::AdoptLoad()
{
    WaitCursor wait;
    SetModifiedFlag(true);
    DeleteContents();
    m_fileIdentity = m_loadedIdentity;
    AdoptContents();
    SetModifiedFlag(false);
}

bool Document::OnCommand(int)
{
    return false;
}

void Document::SendInitialUpdate()
{
    // A copy: an initial update must not be able to invalidate the walk.
    const std::vector<View*> views = m_views;
    for (View* view : views)
        view->OnInitialUpdate();
    emit viewsInitialised();
}

} // namespace vantrel

// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpackui/FolderDialog.h"

#include <utility>

#include <sys/stat.h>

#include "encodings/MultiByte.h"
#include "unpackui/FolderBrowserWindow.h"

namespace vantrel {

namespace {

std::optional<std::optional<std::string>>& NextResultForTesting()
{
    static std::optional<std::optional<std::string>> next;
    return next;
}

} // namespace

void CFolderDialog::SetNextResultForTesting(std::optional<std::string> choice)
{
    NextResultForTesting() = std::move(choice);
}

bool CFolderDialog::OnSelChanged(const std::string& /*path*/, std::string& /*status*/) { return true; }

void CFolderDialog::NormaliseInitialFolder()
{
    // Paths here are the file system's bytes, mostly UTF-8, whose trail bytes
    // are never blanks or '/'; a single-byte view of them is exact whatever
    // page the archives use.
    static const CodePage kUtf8View = CodePage::Auto();
    m_strInitialFolder = std::string(TrimTrailingSpace(m_strInitialFolder, kUtf8View));
    // "/" stays: without its only separator the root directory would be no folder at all.
    if (m_strInitialFolder.size() > 1 && m_strInitialFolder.back() == '/')
        m_strInitialFolder.pop_back();
}

bool CFolderDialog::Accept(const std::string& path, const std::string& displayName)
{
    if (path.empty()) {
        m_strPath = displayName;
        return false;
    }
    m_strPath = path;
    m_nImage = kFolderImage;
    return true;
}

bool CFolderDialog::Browse(QWidget* owner)
{
    NormaliseInitialFolder();
    struct stat root {};
    if (!m_strRoot.empty() && !(stat(m_strRoot.c_str(), &root) == 0 && S_ISDIR(root.st_mode)))
        return false;

    if (std::optional<std::optional<std::string>> next = std::exchange(NextResultForTesting(), std::nullopt)) {
        if (!*next)
            return false;
        const std::string& choice = **next;
        return choice.starts_with('/') ? Accept(choice, {}) : Accept({}, choice);
    }

    FolderBrowserWindow window(*this, owner);
    if (window.exec() != QDialog::Accepted)
        return false;
    return Accept(window.ChosenPath(), window.ChosenDisplayName());
}

} // namespace vantrel

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "framework/ImageList.h"

class QWidget;

namespace vantrel {

/// Asks the user for a directory in a modal dialog: a prompt above a tree of
/// folders, a location field, an optional status line, OK and Cancel. Callers
/// set the fields that matter to them, call Browse and read m_strPath. Paths
/// are bytes as the file system holds them, so a name that is not valid UTF-8
/// comes back exactly as it stands on disk.
class CFolderDialog {
public:
    /// The icon index a successful Browse gives: the folder picture of the
    /// application's image lists.
    static constexpr int kFolderImage = kImageFolderClosed;

    CFolderDialog() = default;
    virtual ~CFolderDialog() = default;

    /// Shows the dialog modally over `owner` (may be null). True when a directory
    /// was chosen: m_strPath holds its full path ("/" for the root directory) and
    /// m_nImage its icon. False when the user cancels (m_strPath keeps what it
    /// held), when the chosen item stands for no directory (m_strPath holds its
    /// display name, which has no '/'), and, without showing anything, when
    /// m_strRoot is set but is no directory. First of all, m_strInitialFolder loses
    /// its trailing white space and then one trailing '/' ("/" alone stays).
    bool Browse(QWidget* owner);

    /// Called whenever the selection moves, with the selected directory's path
    /// ("" for an item that stands for no directory) and an empty status text. The
    /// result enables or disables OK; with m_bStatusText the status text is shown.
    virtual bool OnSelChanged(const std::string& path, std::string& status);

    /// For tests: the next Browse that would show the dialog shows nothing and
    /// takes this choice instead. std::nullopt is Cancel; a path beginning with
    /// '/' is a chosen directory; any other text is the display name of an item
    /// that stands for no directory.
    static void SetNextResultForTesting(std::optional<std::string> choice);

    std::string m_strTitle;         ///< caption; empty gives "Browse for Folder"
    std::string m_strPath;          ///< result: the chosen directory
    std::string m_strRoot;          ///< top of the tree; empty gives the computer
    std::string m_strInitialFolder; ///< selected when the dialog opens
    std::string m_strPrompt;        ///< text above the tree; empty gives "Open"
    int m_nImage = -1;              ///< icon index of the chosen folder, set by a successful Browse
    bool m_bStatusText = false;     ///< show a status line filled by OnSelChanged

private:
    /// The trailing white space and one trailing separator of m_strInitialFolder, removed.
    void NormaliseInitialFolder();
    /// Takes a choice: a path gives true, a display name false.
    bool Accept(const std::string& path, const std::string& displayName);
};

} // namespace vantrel

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "framework/FrameWindow.h"

class QLabel;
class QMenu;
class QActionGroup;
class QSplitter;
class QStatusBar;
class QTimer;

namespace vantrel {

class CFindField;
class CLeftView;
class CVantrelExplorerDoc;
class CVantrelExplorerView;
class Document;

/// The program's one window: menus, a status bar with two fields (prompts, and
/// the list's files and selection), and a
/// splitter with the folder tree on the left and the file list on the right.
class CMainFrame : public FrameWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CVantrelExplorerDoc& document);
    ~CMainFrame() override;

    /// The frame class of the document template.
    static std::unique_ptr<FrameWindow> Create(Document& document);

    bool OnCommand(int id) override;
    /// Says `text` in the status pane for `milliseconds`, then "Ready" again;
    /// an opened menu's prompts take over at once.
    void ShowStatusMessage(const QString& text, int milliseconds) override;

    /// Puts the recent files into the File menu, or the grayed placeholder.
    void UpdateRecentFileMenu();

protected:
    QList<View*> Panes() const override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnCreate();
    void OnCreateClient(CVantrelExplorerDoc& document);
    QMenu* AddPopup(const QString& title, const QString& accessibleName);
    void ActivateNextPane(int step);
    void OnMenuShown(bool shown);
    /// The frame's size and the tree's width from the last run, and keeping them for the next.
    void RestoreFrameSettings();
    void SaveFrameSettings() const;
    /// What the status bar's one pane says: a prompt, "Ready", or nothing.
    void SetStatusText(const QString& text);
    /// The prompt a highlighted menu item has sent: an empty one while the mouse
    /// rests on a grayed item of the File menu (the recent-file placeholder,
    /// "Unsnarv all to..." without an archive) is that item's own prompt, which
    /// Qt sends for no disabled item.
    void OnStatusTip(const QString& tip);
    /// View, Name Encoding: one entry per offered code page, the one in force checked.
    void AddNameEncodingMenu(QMenu* viewMenu);
    void UpdateNameEncodingMenu();
    /// Makes the tree's item for `folderPath` (bytes, as GetItemPath forms it) the
    /// current one, when the tree has it.
    void SelectTreeFolder(const std::string& folderPath);
    /// After every new or opened document: "Unsnarv all to..." only with an archive.
    void OnDocumentShown();
    /// View, "Find...": the find field shows above the list, with the focus.
    void OnFind();
    /// Escape in the find field: the field goes, the list shows the tree's folder again.
    void CloseFind();
    /// Empties and hides the find field without a word to the list.
    void HideFindField();

    QSplitter* m_wndSplitter = nullptr;
    QStatusBar* m_wndStatusBar = nullptr;
    QLabel* m_pIdleText = nullptr;
    QLabel* m_pSelectionText = nullptr; ///< the second field: what the list holds and what of it is selected
    CLeftView* m_pLeftView = nullptr;
    CVantrelExplorerView* m_pRightView = nullptr;
    CFindField* m_pFindField = nullptr;
    QMenu* m_pFileMenu = nullptr;
    QAction* m_pRecentPlace = nullptr;
    QList<QAction*> m_recentActions;
    QAction* m_pStatusBarAction = nullptr;
    QAction* m_pUnsnarvAllAction = nullptr;
    QActionGroup* m_pEncodingGroup = nullptr;
    QTimer* m_pMessageTimer = nullptr;
    int m_nOpenMenus = 0;
    QAction* m_pHoveredGrayed = nullptr; ///< the grayed File menu item under the mouse
};

} // namespace vantrel

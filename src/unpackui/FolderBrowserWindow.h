// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include <QDialog>

class QCheckBox;
class QCompleter;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStringListModel;
class QTreeWidget;
class QTreeWidgetItem;

namespace vantrel {

class CFolderDialog;

/// The window behind CFolderDialog: the prompt, a tree of folders, a location
/// field that follows the selection and takes a typed path, a status line, and
/// "New Folder", "Show hidden folders", OK and Cancel. Directories are read only
/// when their item is first expanded, so opening the dialog costs a handful of
/// directory reads. Paths are the file system's bytes throughout; names that are
/// not valid UTF-8 are shown with replacement marks but kept as they are.
class FolderBrowserWindow : public QDialog {
    Q_OBJECT
public:
    /// Where the picker keeps whether hidden folders are shown.
    static constexpr const char* kShowHiddenKey = "FolderPicker/ShowHidden";
    /// Display name of the top item when no root is set: the whole machine.
    static constexpr const char* kComputerName = "Computer";
    /// The name a new folder gets before the user names it.
    static constexpr const char* kNewFolderName = "New Folder";

    FolderBrowserWindow(CFolderDialog& picker, QWidget* owner);

    /// The chosen directory ("" when the chosen item stands for none) and its display name.
    std::string ChosenPath() const;
    std::string ChosenDisplayName() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTree();
    QTreeWidgetItem* AddFolderItem(QTreeWidgetItem* parent, const QString& label, const std::string& path,
                                   const QIcon& icon);
    void FillChildren(QTreeWidgetItem* item);
    /// Scrolls so that the children of a just opened folder come into view.
    void ShowChildren(QTreeWidgetItem* item);
    /// Expands the tree down to `path`, selects it and scrolls it to the middle
    /// of the view; false when it is not in the tree.
    bool SelectPath(const std::string& path);
    /// While a path is typed or pasted: the tree selects the folder it names, as
    /// far down as it exists, and the field keeps what was typed.
    void FollowTypedPath();
    /// Asks whether to make the missing folder `path` and makes it; false when
    /// the user said no or it could not be made (then the status line says why).
    bool CreateTypedFolder(const std::string& path);
    void SelectionChanged(QTreeWidgetItem* current);
    /// OK: the folder typed into the location field when it was edited, else the selection.
    void Choose();
    /// Enter in the location field, or OK after typing: chooses the folder
    /// typed there, or says why not and stays open.
    void ChooseTypedPath();
    /// True while the location field says something other than what the selection put there.
    bool IsPathTyped() const;
    void EnableOk();
    /// The location field's text as a path: "~" is the home folder, a relative
    /// path lies below the selected folder; the selection's own bytes while the
    /// text is the one the selection put there.
    std::string TypedPath() const;
    void OfferCompletions(const QString& text);
    void NewFolder();
    void FinishRename(QTreeWidgetItem* item);
    void SetShowHidden(bool show);
    /// The status line: the hook's text, or what the picker itself has to say.
    void ShowStatus(const QString& text);

    CFolderDialog& m_picker;
    QLabel* m_prompt;
    QLabel* m_status;
    QTreeWidget* m_tree;
    QLineEdit* m_location;
    QCompleter* m_completer;
    QStringListModel* m_completions;
    QString m_completedDir; ///< the folder whose subfolders m_completions holds
    QCheckBox* m_showHidden;
    QPushButton* m_newFolder;
    QDialogButtonBox* m_buttons;
    QPushButton* m_ok;

    QString m_locationText;     ///< what the selection put into the location field
    std::string m_locationPath; ///< the selection's path behind that text
    std::string m_relativeBase; ///< where a typed relative path starts: the folder chosen in the tree
    bool m_bFollowing = false;  ///< the tree is following what is typed, which stays in the field
    bool m_bSelectionOk = false; ///< the hook accepts the selected folder
    bool m_bTypedChoice = false;
    std::string m_typedChoice;
    QTreeWidgetItem* m_renaming = nullptr; ///< the new folder being named in place
};

} // namespace vantrel

#pragma once

#include <string>

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vantrel {

class CFolderDialog;

/// The window behind CFolderDialog. Directories are read only when their item is
/// first expanded, so opening the dialog costs a handful of directory reads.
class FolderBrowserWindow : public QDialog {
    Q_OBJECT
public:
    /// Display name of the top item when no root is set: the whole machine.
    static constexpr const char* kComputerName = "Computer";

    FolderBrowserWindow(CFolderDialog& picker, QWidget* owner);

    /// The current item's directory ("" when it stands for none) and display name.
    std::string ChosenPath() const;
    std::string ChosenDisplayName() const;

private:
    QTreeWidgetItem* AddFolderItem(QTreeWidgetItem* parent, const QString& label, const QString& path,
                                   const QIcon& icon);
    void FillChildren(QTreeWidgetItem* item);
    /// Expands the tree down to `path` and selects it; false when it is not in the tree.
    bool SelectPath(const QString& path);
    void SelectionChanged(QTreeWidgetItem* current);

    CFolderDialog& m_picker;
    QLabel* m_prompt;
    QLabel* m_status;
    QTreeWidget* m_tree;
    QDialogButtonBox* m_buttons;
    QPushButton* m_ok;
};

} // namespace vantrel

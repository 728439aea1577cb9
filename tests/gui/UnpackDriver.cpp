// SPDX-License-Identifier: GPL-3.0-or-later
// A person at the real program, for tests that must run the program itself:
// loaded into it with LD_PRELOAD, it waits until the window's folder tree shows
// the top-level folder VANTREL_DRIVE_FOLDER (below the archive's item), right-clicks it, chooses
// "Unsnarv folder to..." and picks the directory VANTREL_DRIVE_TARGET in the
// folder picker, opening its folders one by one from "File System" down.
// Nothing of it is part of the program; it touches the window only through Qt.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

namespace {

constexpr int kPollMs = 50;

QString Env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

QWidget* TopLevel(const char* objectName)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String(objectName) && widget->isVisible())
            return widget;
    return nullptr;
}

/// Answers the folder picker once it shows: the target chosen, then OK.
void AnswerPicker()
{
    QWidget* dialog = QApplication::activeModalWidget();
    auto* tree = dialog && dialog->objectName() == QLatin1String("folderDialog")
                     ? dialog->findChild<QTreeWidget*>("folderTree")
                     : nullptr;
    if (!tree) {
        QTimer::singleShot(kPollMs, AnswerPicker);
        return;
    }
    QTreeWidgetItem* item = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == QLatin1String("/"))
            item = *it;
    const QStringList pieces = QDir::cleanPath(Env("VANTREL_DRIVE_TARGET")).split('/', Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        if (!item)
            break;
        item->setExpanded(true); // reads its subfolders
        QTreeWidgetItem* next = nullptr;
        for (int k = 0; k < item->childCount(); ++k)
            if (item->child(k)->text(0) == piece)
                next = item->child(k);
        item = next;
    }
    if (!item) {
        dialog->close();
        return;
    }
    tree->setCurrentItem(item);
    QTest::mouseClick(dialog->findChild<QAbstractButton*>("okButton"), Qt::LeftButton);
}

/// Chooses the folder command once the tree's menu shows.
void ChooseFromMenu()
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QAction* action = menu ? menu->findChild<QAction*>("unsnarvFolderAction") : nullptr;
    if (!action) {
        QTimer::singleShot(kPollMs, ChooseFromMenu);
        return;
    }
    QTimer::singleShot(kPollMs, AnswerPicker);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

/// Right-clicks the folder once the window shows it.
void RightClickFolder()
{
    QWidget* frame = TopLevel("mainFrame");
    auto* tree = frame ? frame->findChild<QTreeView*>("folderTree") : nullptr;
    QModelIndex folder;
    if (tree) {
        // Below the archive's own item, the tree's one top item.
        const QModelIndex archive = tree->model()->index(0, 0);
        for (int row = 0; row < tree->model()->rowCount(archive); ++row)
            if (tree->model()->index(row, 0, archive).data().toString() == Env("VANTREL_DRIVE_FOLDER"))
                folder = tree->model()->index(row, 0, archive);
    }
    if (!folder.isValid()) {
        QTimer::singleShot(kPollMs, RightClickFolder);
        return;
    }
    tree->scrollTo(folder);
    const QRect rect = tree->visualRect(folder);
    QTimer::singleShot(kPollMs, ChooseFromMenu);
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {},
                      QPoint(rect.left() + tree->iconSize().width() + 8, rect.center().y()));
}

void Start()
{
    if (!Env("VANTREL_DRIVE_FOLDER").isEmpty())
        QTimer::singleShot(kPollMs, RightClickFolder);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Start)

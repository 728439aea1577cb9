#include "unpackui/FolderBrowserWindow.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "unpackui/FolderDialog.h"

namespace vantrel {

namespace {

constexpr int kPathRole = Qt::UserRole;       // the directory; none for the computer item
constexpr int kFilledRole = Qt::UserRole + 1; // children read already

QString PathOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kPathRole).toString() : QString();
}

QString ChildPath(const QString& parent, const QString& name)
{
    return parent.endsWith('/') ? parent + name : parent + '/' + name;
}

/// True when `path` is `top` or lies below it (both clean and absolute).
bool IsAtOrBelow(const QString& path, const QString& top)
{
    return path == top || path.startsWith(top.endsWith('/') ? top : top + '/');
}

QString CleanAbsolute(const std::string& path)
{
    return QDir::cleanPath(QFileInfo(QString::fromStdString(path)).absoluteFilePath());
}

} // namespace

FolderBrowserWindow::FolderBrowserWindow(CFolderDialog& picker, QWidget* owner)
    : QDialog(owner), m_picker(picker)
{
    setObjectName("folderDialog");
    const QString title = picker.m_strTitle.empty() ? QStringLiteral("Browse for Folder")
                                                    : QString::fromStdString(picker.m_strTitle);
    setWindowTitle(title);
    setAccessibleName(title);

    m_prompt = new QLabel(picker.m_strPrompt.empty() ? QStringLiteral("Open")
                                                     : QString::fromStdString(picker.m_strPrompt));
    m_prompt->setObjectName("promptLabel");
    m_prompt->setAccessibleName("Prompt");
    m_prompt->setWordWrap(true);

    m_status = new QLabel;
    m_status->setObjectName("statusLabel");
    m_status->setAccessibleName("Status");
    m_status->setWordWrap(true);
    m_status->setVisible(picker.m_bStatusText);

    m_tree = new QTreeWidget;
    m_tree->setObjectName("folderTree");
    m_tree->setAccessibleName("Folders");
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_prompt->setBuddy(m_tree);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_buttons->setObjectName("buttonBox");
    m_ok = m_buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName("okButton");
    m_ok->setAccessibleName("OK");
    m_ok->setEnabled(false);
    QPushButton* cancel = m_buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName("cancelButton");
    cancel->setAccessibleName("Cancel");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_status);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_buttons);
    resize(420, 480);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_tree, &QTreeWidget::itemExpanded, this, &FolderBrowserWindow::FillChildren);
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { SelectionChanged(current); });

    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    QTreeWidgetItem* top;
    if (picker.m_strRoot.empty()) {
        // Like the desktop's top level: an item for the whole machine, which is
        // no directory itself, with the places a person starts from below it.
        top = new QTreeWidgetItem(m_tree, {QString::fromLatin1(kComputerName)});
        top->setIcon(0, style()->standardIcon(QStyle::SP_ComputerIcon));
        top->setData(0, kFilledRole, true);
        AddFolderItem(top, "Home", QDir::homePath(), style()->standardIcon(QStyle::SP_DirHomeIcon));
        AddFolderItem(top, "File System", "/", style()->standardIcon(QStyle::SP_DriveHDIcon));
    } else {
        const QString root = CleanAbsolute(picker.m_strRoot);
        const QString name = QFileInfo(root).fileName();
        top = AddFolderItem(nullptr, name.isEmpty() ? root : name, root, folderIcon);
    }
    top->setExpanded(true);

    if (picker.m_strInitialFolder.empty() || !SelectPath(CleanAbsolute(picker.m_strInitialFolder)))
        m_tree->setCurrentItem(top);
}

QTreeWidgetItem* FolderBrowserWindow::AddFolderItem(QTreeWidgetItem* parent, const QString& label,
                                                   const QString& path, const QIcon& icon)
{
    auto* item = parent ? new QTreeWidgetItem(parent, {label}) : new QTreeWidgetItem(m_tree, {label});
    item->setIcon(0, icon);
    item->setToolTip(0, path);
    item->setData(0, kPathRole, path);
    item->setData(0, kFilledRole, false);
    // Whether it has subdirectories is found out only when it is opened.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void FolderBrowserWindow::FillChildren(QTreeWidgetItem* item)
{
    if (item->data(0, kFilledRole).toBool())
        return;
    item->setData(0, kFilledRole, true);
    const QString path = PathOf(item);
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    const QFileInfoList dirs = QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                        QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QFileInfo& dir : dirs)
        AddFolderItem(item, dir.fileName(), ChildPath(path, dir.fileName()), icon);
    if (dirs.isEmpty())
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

bool FolderBrowserWindow::SelectPath(const QString& path)
{
    if (!QFileInfo(path).isDir())
        return false;
    // The deepest top-level place that holds the path: home before the file system.
    QTreeWidgetItem* item = nullptr;
    QTreeWidgetItem* top = m_tree->topLevelItem(0);
    const bool topIsPlace = PathOf(top).isEmpty();
    for (int i = 0; i < (topIsPlace ? top->childCount() : 1); ++i) {
        QTreeWidgetItem* place = topIsPlace ? top->child(i) : top;
        if (IsAtOrBelow(path, PathOf(place)) && (!item || PathOf(place).size() > PathOf(item).size()))
            item = place;
    }
    if (!item)
        return false;

    const QString below = path.mid(PathOf(item).size());
    for (const QString& name : below.split('/', Qt::SkipEmptyParts)) {
        FillChildren(item);
        item->setExpanded(true);
        const QString childPath = ChildPath(PathOf(item), name);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount() && !next; ++i)
            if (PathOf(item->child(i)) == childPath)
                next = item->child(i);
        // Hidden directories are not listed, but one asked for by name is shown.
        if (!next)
            next = AddFolderItem(item, name, childPath, style()->standardIcon(QStyle::SP_DirIcon));
        item = next;
    }
    m_tree->setCurrentItem(item);
    m_tree->scrollToItem(item);
    return true;
}

void FolderBrowserWindow::SelectionChanged(QTreeWidgetItem* current)
{
    std::string status;
    const bool ok = current && m_picker.OnSelChanged(PathOf(current).toStdString(), status);
    if (m_picker.m_bStatusText)
        m_status->setText(QString::fromStdString(status));
    m_ok->setEnabled(ok);
}

std::string FolderBrowserWindow::ChosenPath() const { return PathOf(m_tree->currentItem()).toStdString(); }

std::string FolderBrowserWindow::ChosenDisplayName() const
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    return item ? item->text(0).toStdString() : std::string();
}

} // namespace vantrel

// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpackui/FolderBrowserWindow.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QStringListModel>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/Application.h"
#include "framework/NameCollation.h"
#include "framework/ShownText.h"
#include "unpackui/FolderDialog.h"

namespace vantrel {

namespace {

constexpr int kPathRole = Qt::UserRole;       // the directory's path (bytes); none for the computer item
constexpr int kFilledRole = Qt::UserRole + 1; // children read already

std::string PathOf(const QTreeWidgetItem* item)
{
    if (!item)
        return {};
    const QByteArray path = item->data(0, kPathRole).toByteArray();
    return std::string(path.constData(), static_cast<std::size_t>(path.size()));
}

QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

/// A path or name as the user reads it: folders may have been named by anyone
/// (an unpacked archive, another user), so controls and bidi marks show as '?'
/// and bytes that are no UTF-8 as replacement marks.
QString Shown(std::string_view bytes) { return ShownText(bytes); }

/// A name as it is, for putting names in order.
QString Decoded(std::string_view bytes) { return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())); }

std::string ChildPath(const std::string& parent, std::string_view name)
{
    std::string path = parent;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

std::string_view BaseName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

/// True when `path` is `top` or lies below it (both clean and absolute).
bool IsAtOrBelow(const std::string& path, const std::string& top)
{
    if (path == top)
        return true;
    const std::string prefix = top.ends_with('/') ? top : top + '/';
    return path.starts_with(prefix);
}

std::string CleanAbsolute(const std::string& path)
{
    std::error_code failed;
    std::string clean = std::filesystem::absolute(path, failed).lexically_normal().string();
    while (clean.size() > 1 && clean.back() == '/')
        clean.pop_back();
    return clean;
}

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string HomePath() { return QFile::encodeName(QDir::homePath()).toStdString(); }

/// A path as a question or a message names it: the home folder as "~", as a
/// shell and the file managers' dialogs write it.
QString ShownWithHome(const std::string& path)
{
    const std::string home = HomePath();
    if (home.size() > 1 && (path == home || path.starts_with(home + '/')))
        return Shown("~" + path.substr(home.size()));
    return Shown(path);
}

/// The folder that holds `path` ("/" for "/" itself).
std::string ParentPath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

/// The program's settings, or, for a picker shown without the program around
/// it, the application's own.
QSettings PickerSettings()
{
    if (const Application* app = Application::Instance())
        return app->ProfileSettings();
    return QSettings();
}

/// The names of the folders in `dir`, links to folders included as a file
/// manager shows them, in name order; hidden ones (".name") only when asked for.
std::vector<std::string> SubfolderNames(const std::string& dir, bool hidden)
{
    std::vector<std::string> names;
    DIR* stream = opendir(dir.c_str());
    if (!stream)
        return names;
    while (const dirent* entry = readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || (!hidden && name.starts_with('.')))
            continue;
        bool folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            folder = fstatat(dirfd(stream), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (folder)
            names.emplace_back(name);
    }
    closedir(stream);

    std::vector<QString> decoded;
    std::vector<std::string_view> bytes;
    for (const std::string& name : names) {
        decoded.push_back(Decoded(name));
        bytes.push_back(name);
    }
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (std::size_t i : NameCollation().Order(decoded, bytes))
        sorted.push_back(names[i]);
    return sorted;
}

} // namespace

FolderBrowserWindow::FolderBrowserWindow(CFolderDialog& picker, QWidget* owner)
    : QDialog(owner), m_picker(picker)
{
    setObjectName("folderDialog");
    // No accessible name of its own: the caption is what a screen reader reads.
    setWindowTitle(picker.m_strTitle.empty() ? QStringLiteral("Browse for Folder")
                                             : QString::fromStdString(picker.m_strTitle));

    m_prompt = new QLabel(picker.m_strPrompt.empty() ? QStringLiteral("Open")
                                                     : QString::fromStdString(picker.m_strPrompt));
    m_prompt->setObjectName("promptLabel");
    m_prompt->setWordWrap(true);

    m_tree = new QTreeWidget;
    m_tree->setObjectName("folderTree");
    m_tree->setAccessibleName(QStringLiteral("Folders"));
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_prompt->setBuddy(m_tree);

    auto* locationLabel = new QLabel(QStringLiteral("&Folder:"));
    locationLabel->setObjectName("locationLabel");
    m_location = new QLineEdit;
    m_location->setObjectName("locationEdit");
    m_location->setAccessibleDescription(QStringLiteral("The selected folder's path; type or paste a path and "
                                                        "press Enter or OK to choose it"));
    m_location->setClearButtonEnabled(true);
    locationLabel->setBuddy(m_location);
    m_completions = new QStringListModel(this);
    m_completer = new QCompleter(m_completions, this);
    m_completer->setObjectName("locationCompleter");
    m_completer->setCaseSensitivity(Qt::CaseSensitive); // as the file system compares names
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_location->setCompleter(m_completer);
    m_location->installEventFilter(this);

    m_status = new QLabel;
    m_status->setObjectName("statusLabel");
    m_status->setWordWrap(true);
    m_status->setVisible(picker.m_bStatusText);

    m_showHidden = new QCheckBox(QStringLiteral("Show &hidden folders"));
    m_showHidden->setObjectName("showHiddenCheck");
    m_showHidden->setToolTip(QStringLiteral("Ctrl+H"));
    // As the user left it last time: someone who works in hidden folders needs them every time.
    m_showHidden->setChecked(PickerSettings().value(QLatin1String(kShowHiddenKey), false).toBool());
    auto* toggleHidden = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this);
    connect(toggleHidden, &QShortcut::activated, m_showHidden, &QCheckBox::toggle);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_buttons->setObjectName("buttonBox");
    m_newFolder = m_buttons->addButton(QStringLiteral("&New Folder"), QDialogButtonBox::ActionRole);
    m_newFolder->setObjectName("newFolderButton");
    m_newFolder->setAutoDefault(false);
    m_newFolder->setAccessibleDescription(QStringLiteral("Makes a folder in the selected one and names it"));
    m_ok = m_buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName("okButton");
    m_ok->setEnabled(false);
    m_buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancelButton");

    auto* location = new QHBoxLayout;
    location->addWidget(locationLabel);
    location->addWidget(m_location, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_showHidden);
    bottom->addStretch(1);
    bottom->addWidget(m_buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_tree, 1);
    layout->addLayout(location);
    layout->addWidget(m_status);
    layout->addLayout(bottom);
    resize(480, 520);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &FolderBrowserWindow::Choose);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_newFolder, &QPushButton::clicked, this, &FolderBrowserWindow::NewFolder);
    connect(m_showHidden, &QCheckBox::toggled, this, &FolderBrowserWindow::SetShowHidden);
    connect(m_location, &QLineEdit::textEdited, this, &FolderBrowserWindow::OfferCompletions);
    connect(m_location, &QLineEdit::textEdited, this, &FolderBrowserWindow::FollowTypedPath);
    connect(m_location, &QLineEdit::textChanged, this, [this] { EnableOk(); });
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        FillChildren(item);
        ShowChildren(item);
    });
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { SelectionChanged(current); });
    connect(m_tree, &QTreeWidget::itemChanged, this, &FolderBrowserWindow::FinishRename);
    // Esc while naming keeps the name the folder was made with.
    connect(m_tree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        if (m_renaming)
            FinishRename(m_renaming);
    });

    BuildTree();
    if (picker.m_strInitialFolder.empty() || !SelectPath(CleanAbsolute(picker.m_strInitialFolder)))
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    m_tree->setFocus();
}

void FolderBrowserWindow::BuildTree()
{
    m_tree->clear();
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    QTreeWidgetItem* top;
    if (m_picker.m_strRoot.empty()) {
        // Like the desktop's top level: an item for the whole machine, which is
        // no directory itself, with the places a person starts from below it.
        top = new QTreeWidgetItem(m_tree, {QString::fromLatin1(kComputerName)});
        top->setIcon(0, style()->standardIcon(QStyle::SP_ComputerIcon));
        top->setData(0, kFilledRole, true);
        AddFolderItem(top, "Home", HomePath(), style()->standardIcon(QStyle::SP_DirHomeIcon));
        AddFolderItem(top, "File System", "/", style()->standardIcon(QStyle::SP_DriveHDIcon));
    } else {
        const std::string root = CleanAbsolute(m_picker.m_strRoot);
        const std::string_view name = BaseName(root);
        top = AddFolderItem(nullptr, Shown(name.empty() ? std::string_view(root) : name), root, folderIcon);
    }
    top->setExpanded(true);
}

QTreeWidgetItem* FolderBrowserWindow::AddFolderItem(QTreeWidgetItem* parent, const QString& label,
                                                   const std::string& path, const QIcon& icon)
{
    auto* item = parent ? new QTreeWidgetItem(parent, {label}) : new QTreeWidgetItem(m_tree, {label});
    item->setIcon(0, icon);
    item->setToolTip(0, Shown(path));
    item->setData(0, kPathRole, Bytes(path));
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
    const std::string path = PathOf(item);
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    const std::vector<std::string> names = SubfolderNames(path, m_showHidden->isChecked());
    for (const std::string& name : names)
        AddFolderItem(item, Shown(name), ChildPath(path, name), icon);
    if (names.empty())
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void FolderBrowserWindow::ShowChildren(QTreeWidgetItem* item)
{
    if (item->childCount() == 0)
        return;
    // As many children as fit below it, the folder itself staying in view.
    m_tree->scrollToItem(item->child(item->childCount() - 1), QAbstractItemView::EnsureVisible);
    m_tree->scrollToItem(item, QAbstractItemView::EnsureVisible);
}

bool FolderBrowserWindow::SelectPath(const std::string& path)
{
    if (!IsDirectory(path))
        return false;
    // The deepest top-level place that holds the path: home before the file system.
    QTreeWidgetItem* item = nullptr;
    QTreeWidgetItem* top = m_tree->topLevelItem(0);
    const bool topIsPlace = PathOf(top).empty();
    for (int i = 0; i < (topIsPlace ? top->childCount() : 1); ++i) {
        QTreeWidgetItem* place = topIsPlace ? top->child(i) : top;
        if (IsAtOrBelow(path, PathOf(place)) && (!item || PathOf(place).size() > PathOf(item).size()))
            item = place;
    }
    if (!item)
        return false;

    const std::string below = path.substr(std::min(path.size(), PathOf(item).size()));
    std::size_t start = 0;
    while (start < below.size()) {
        std::size_t end = below.find('/', start);
        if (end == std::string::npos)
            end = below.size();
        const std::string_view name = std::string_view(below).substr(start, end - start);
        start = end + 1;
        if (name.empty())
            continue;
        FillChildren(item);
        item->setExpanded(true);
        const std::string childPath = ChildPath(PathOf(item), name);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount() && !next; ++i)
            if (PathOf(item->child(i)) == childPath)
                next = item->child(i);
        // A hidden directory is not listed unless asked for, but one asked for by name is shown.
        if (!next)
            next = AddFolderItem(item, Shown(name), childPath, style()->standardIcon(QStyle::SP_DirIcon));
        item = next;
    }
    m_tree->setCurrentItem(item);
    // In the middle, with its neighbours above and below: at the edge the folder
    // it lies in, and the others around it, are out of sight.
    m_tree->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    return true;
}

void FolderBrowserWindow::FollowTypedPath()
{
    if (!IsPathTyped())
        return;
    // An emptied field gives the tree back the folder chosen there.
    std::string path = m_relativeBase;
    if (!m_location->text().isEmpty()) {
        path = TypedPath();
        while (path != "/" && !IsDirectory(path))
            path = ParentPath(path);
    }
    if (path == PathOf(m_tree->currentItem()))
        return;
    m_bFollowing = true;
    if (path.empty())
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    else
        SelectPath(path);
    m_bFollowing = false;
}

void FolderBrowserWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only now has the tree its real height: the selected folder in the middle
    // of the view, so OK at once means "there", and where it lies can be seen.
    if (QTreeWidgetItem* current = m_tree->currentItem())
        m_tree->scrollToItem(current, QAbstractItemView::PositionAtCenter);
}

void FolderBrowserWindow::SelectionChanged(QTreeWidgetItem* current)
{
    std::string status;
    const std::string path = PathOf(current);
    m_bSelectionOk = current && m_picker.OnSelChanged(path, status);
    ShowStatus(m_picker.m_bStatusText ? QString::fromStdString(status) : QString());
    m_newFolder->setEnabled(!path.empty());
    m_locationPath = path;
    m_locationText = Shown(path);
    if (!m_bFollowing) {
        m_relativeBase = path;
        m_location->setText(m_locationText);
    }
    EnableOk();
}

bool FolderBrowserWindow::IsPathTyped() const { return m_location->text() != m_locationText; }

void FolderBrowserWindow::EnableOk()
{
    // A typed path is judged when it is chosen, where its reason can be shown;
    // OK must not stay greyed out because of a selection it no longer stands for.
    m_ok->setEnabled(IsPathTyped() || m_bSelectionOk);
}

void FolderBrowserWindow::Choose()
{
    // What the location field says is what OK means: a path typed there and
    // OK clicked must not unpack into the folder that happens to be highlighted.
    if (IsPathTyped())
        ChooseTypedPath();
    else if (m_bSelectionOk)
        accept();
}

void FolderBrowserWindow::ShowStatus(const QString& text)
{
    m_status->setText(text);
    m_status->setVisible(m_picker.m_bStatusText || !text.isEmpty());
}

std::string FolderBrowserWindow::TypedPath() const
{
    const QString text = m_location->text();
    if (text == m_locationText)
        return m_locationPath;
    std::string path = text.toUtf8().toStdString();
    if (path == "~" || path.starts_with("~/"))
        path = HomePath() + path.substr(1);
    else if (!path.starts_with('/'))
        path = ChildPath(m_relativeBase.empty() ? HomePath() : m_relativeBase, path);
    return CleanAbsolute(path);
}

void FolderBrowserWindow::ChooseTypedPath()
{
    if (m_location->text().isEmpty()) {
        ShowStatus(QStringLiteral("Type the path of a folder, or choose one above."));
        return;
    }
    const std::string path = TypedPath();
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 && errno == ENOENT && !CreateTypedFolder(path))
        return;
    if (stat(path.c_str(), &st) != 0) {
        const int cause = errno;
        ShowStatus(cause == ENOENT || cause == ENOTDIR
                       ? QStringLiteral("The folder \"%1\" does not exist.").arg(Shown(path))
                       : QStringLiteral("The folder \"%1\" cannot be reached: %2.")
                             .arg(Shown(path), QString::fromLocal8Bit(std::strerror(cause))));
        return;
    }
    if (!S_ISDIR(st.st_mode)) {
        ShowStatus(QStringLiteral("\"%1\" is not a folder.").arg(Shown(path)));
        return;
    }
    std::string status;
    if (!m_picker.OnSelChanged(path, status)) {
        ShowStatus(status.empty() ? QStringLiteral("This folder cannot be chosen here.")
                                  : QString::fromStdString(status));
        return;
    }
    m_typedChoice = path;
    m_bTypedChoice = true;
    accept();
}

bool FolderBrowserWindow::CreateTypedFolder(const std::string& path)
{
    // As the extract dialogs of archive managers do: a folder named for the
    // files is made on the spot, but only once the user has seen its name, so
    // that a typing mistake does not leave a stray folder behind.
    QMessageBox ask(QMessageBox::Question, windowTitle(), QStringLiteral("Create folder %1?").arg(ShownWithHome(path)),
                    QMessageBox::Cancel, this);
    ask.setObjectName("createFolderBox");
    QPushButton* create = ask.addButton(QStringLiteral("C&reate"), QMessageBox::AcceptRole);
    create->setObjectName("createFolderButton");
    ask.setDefaultButton(create);
    ask.exec();
    if (ask.clickedButton() != create) {
        ShowStatus({});
        return false;
    }
    // Every missing folder on the way, as mkdir -p makes them; one that appears
    // meanwhile is as good as one made here.
    std::string made;
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        made = path.substr(0, end);
        start = end + 1;
        if (mkdir(made.c_str(), 0777) == 0)
            continue;
        const int cause = errno;
        if (cause == EEXIST && IsDirectory(made))
            continue;
        ShowStatus(QStringLiteral("The folder \"%1\" could not be made: %2.")
                       .arg(ShownWithHome(path), QString::fromLocal8Bit(std::strerror(cause == EEXIST ? ENOTDIR : cause))));
        return false;
    }
    // In the tree too, should the hook still refuse it and the picker stay open.
    m_bFollowing = true;
    SelectPath(path);
    m_bFollowing = false;
    return true;
}

void FolderBrowserWindow::OfferCompletions(const QString& text)
{
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || !(text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1Char('~'))))
        return;
    const QString dir = text.left(slash + 1);
    if (dir == m_completedDir)
        return;
    m_completedDir = dir;
    std::string dirPath = dir.toUtf8().toStdString();
    if (dirPath.starts_with("~/"))
        dirPath = HomePath() + dirPath.substr(1);
    QStringList entries;
    for (const std::string& name : SubfolderNames(dirPath, m_showHidden->isChecked())) {
        const QString shown = Shown(name);
        // A name that cannot be typed is not offered; it can be chosen in the tree.
        if (shown.toUtf8().toStdString() == name)
            entries.append(dir + shown);
    }
    m_completions->setStringList(entries);
}

void FolderBrowserWindow::NewFolder()
{
    QTreeWidgetItem* parent = m_tree->currentItem();
    const std::string parentPath = PathOf(parent);
    if (parentPath.empty())
        return;
    FillChildren(parent);
    std::string name = kNewFolderName;
    for (int n = 2; access(ChildPath(parentPath, name).c_str(), F_OK) == 0; ++n)
        name = std::string(kNewFolderName) + ' ' + std::to_string(n);
    const std::string path = ChildPath(parentPath, name);
    if (mkdir(path.c_str(), 0777) != 0) {
        ShowStatus(QStringLiteral("No folder can be made in \"%1\": %2.")
                       .arg(Shown(parentPath), QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    QTreeWidgetItem* item = AddFolderItem(parent, Shown(name), path, style()->standardIcon(QStyle::SP_DirIcon));
    item->setData(0, kFilledRole, true);
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    parent->setExpanded(true);
    m_tree->setCurrentItem(item);
    m_tree->scrollToItem(item);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_renaming = item;
    m_tree->setFocus();
    m_tree->editItem(item, 0);
}

void FolderBrowserWindow::FinishRename(QTreeWidgetItem* item)
{
    if (!item || item != m_renaming)
        return;
    m_renaming = nullptr; // before the item changes again below
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    const std::string oldPath = PathOf(item);
    const std::string oldName(BaseName(oldPath));
    const std::string name = item->text(0).toUtf8().toStdString();
    if (name == oldName)
        return;
    QString problem;
    const std::string newPath = ChildPath(PathOf(item->parent()), name);
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        problem = QStringLiteral("\"%1\" cannot be a folder's name.").arg(item->text(0));
    else if (renameat2(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) != 0)
        problem = errno == EEXIST ? QStringLiteral("\"%1\" exists already.").arg(item->text(0))
                                  : QStringLiteral("The folder cannot be named \"%1\": %2.")
                                        .arg(item->text(0), QString::fromLocal8Bit(std::strerror(errno)));
    if (!problem.isEmpty()) {
        item->setText(0, Shown(oldName));
        ShowStatus(problem);
        return;
    }
    item->setData(0, kPathRole, Bytes(newPath));
    item->setToolTip(0, Shown(newPath));
    SelectionChanged(m_tree->currentItem());
}

void FolderBrowserWindow::SetShowHidden(bool show)
{
    PickerSettings().setValue(QLatin1String(kShowHiddenKey), show);
    const std::string current = PathOf(m_tree->currentItem());
    m_completedDir.clear();
    BuildTree();
    if (current.empty() || !SelectPath(current))
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

bool FolderBrowserWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the location field chooses what it says, not the tree's selection
    // through the default button.
    if (watched == m_location && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ChooseTypedPath();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::string FolderBrowserWindow::ChosenPath() const
{
    return m_bTypedChoice ? m_typedChoice : PathOf(m_tree->currentItem());
}

std::string FolderBrowserWindow::ChosenDisplayName() const
{
    if (m_bTypedChoice)
        return Shown(BaseName(m_typedChoice)).toStdString();
    const QTreeWidgetItem* item = m_tree->currentItem();
    return item ? item->text(0).toStdString() : std::string();
}

} // namespace vantrel

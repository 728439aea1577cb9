// SPDX-License-Identifier: GPL-3.0-or-later
// window-unpack ARCHIVE FOLDER TARGET HOME: the viewer's "Unsnarv folder to...",
// offscreen, in process. Starts the program as main() does, opens ARCHIVE
// through the real open sequence, selects the tree item of FOLDER (a top-level
// folder path such as set000\), opens its context menu with the keyboard and
// chooses "Unsnarv folder to...", with the folder picker answering TARGET
// through its test seam. Prints the microseconds from the choice until the
// command has returned, and the files the tree below TARGET then holds.
//
// Settings, desktop registration and scratch folder go below HOME (WindowHome.h).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "WindowHome.h"
#include "app/VantrelExplorerApp.h"
#include "unpackui/FolderDialog.h"
#include "views/MainFrame.h"

namespace {

using vantrel::bench::Clock;
using vantrel::bench::Fail;

long long FilesBelow(const std::filesystem::path& dir)
{
    long long files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        files += entry.is_regular_file() ? 1 : 0;
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
        return Fail("usage: window-unpack ARCHIVE FOLDER TARGET HOME");
    const std::filesystem::path home = std::filesystem::absolute(argv[4]);
    if (!vantrel::bench::LiveBelow(home, argv))
        return Fail("cannot start again below " + home.string());
    const QString archive = QString::fromLocal8Bit(argv[1]);
    const std::string folder = argv[2];
    const std::string target = std::filesystem::absolute(argv[3]).string();

    QApplication application(argc, argv);
    if (!vantrel::bench::StartViewer())
        return Fail("the program did not start");
    if (!vantrel::theApp.OpenDocumentFile(archive))
        return Fail("the archive did not open");
    QCoreApplication::processEvents();
    auto* tree = vantrel::theApp.GetMainWnd()->findChild<QTreeView*>(QStringLiteral("folderTree"));
    if (!tree)
        return Fail("the window has no folder tree");
    const QModelIndex item = vantrel::bench::TreeItemOf(*tree->model(), folder);
    if (!item.isValid())
        return Fail("the tree has no item for " + folder);
    tree->setFocus();
    tree->setCurrentIndex(item);
    QCoreApplication::processEvents();

    // The menu's choice starts the clock; the key press returns once the
    // command has run to its end.
    Clock::time_point chosen{};
    bool menuSeen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menuSeen || !menu || !menu->isVisible())
            return;
        QAction* action = menu->findChild<QAction*>("unsnarvFolderAction");
        if (!action)
            return;
        menuSeen = true;
        vantrel::CFolderDialog::SetNextResultForTesting(target);
        chosen = Clock::now();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    });
    poll.start();
    QTest::keyClick(tree, Qt::Key_F10, Qt::ShiftModifier);
    const Clock::time_point done = Clock::now();
    poll.stop();
    if (!menuSeen)
        return Fail("the tree's context menu did not show");

    const long long us = std::chrono::duration_cast<std::chrono::microseconds>(done - chosen).count();
    std::printf("%lld %lld\n", us, FilesBelow(target));
    vantrel::theApp.Finish(0);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// window-timing ARCHIVE FOLDER HOME: the viewer's own timing, offscreen. Starts
// the program as main() does, opens ARCHIVE through the real open sequence
// until the tree and the list are ready, then selects the tree item of FOLDER
// (a folder path such as set000\part000\) and waits until the list shows its
// files. Prints "open-microseconds list-microseconds listed-rows".
//
// The program keeps its settings, desktop registration and scratch folder below
// HOME: it starts itself again with HOME and the XDG directories there, since
// the scratch root is fixed when the application object is constructed.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <QApplication>

#include "WindowHome.h"
#include "app/VantrelExplorerApp.h"
#include "framework/Document.h"
#include "views/LeftView.h"
#include "views/MainFrame.h"
#include "views/VantrelExplorerView.h"

namespace {

using vantrel::bench::Clock;
using vantrel::bench::Fail;
using vantrel::bench::MicrosecondsSince;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return Fail("usage: window-timing ARCHIVE FOLDER HOME");
    const std::filesystem::path home = std::filesystem::absolute(argv[3]);
    if (!vantrel::bench::LiveBelow(home, argv))
        return Fail("cannot start again below " + home.string());
    const QString archive = QString::fromLocal8Bit(argv[1]);
    const std::string folder = argv[2];

    QApplication application(argc, argv);
    if (!vantrel::bench::StartViewer())
        return Fail("the program did not start");
    QCoreApplication::processEvents();
    QWidget* frame = vantrel::theApp.GetMainWnd();
    auto* tree = frame->findChild<vantrel::CLeftView*>(QStringLiteral("folderTree"));
    auto* list = frame->findChild<vantrel::CVantrelExplorerView*>(QStringLiteral("fileList"));
    if (!tree || !list)
        return Fail("the window has no folder tree or no file list");

    // The open as File Open does it: load, skeleton, both views' initial update,
    // and the events that follow (layout, painting) until the window is idle.
    const Clock::time_point openStart = Clock::now();
    if (!vantrel::theApp.OpenDocumentFile(archive))
        return Fail("the archive did not open");
    QCoreApplication::processEvents();
    const long long openUs = MicrosecondsSince(openStart);

    const QModelIndex item = vantrel::bench::TreeItemOf(*tree->model(), folder);
    if (!item.isValid())
        return Fail("the tree has no item for " + folder);
    const Clock::time_point listStart = Clock::now();
    tree->setCurrentIndex(item);
    QCoreApplication::processEvents();
    const long long listUs = MicrosecondsSince(listStart);
    const int rows = list->model()->rowCount();

    std::printf("%lld %lld %d\n", openUs, listUs, rows);
    vantrel::theApp.Finish(0);
    return rows > 0 ? 0 : Fail("the list shows no file of " + folder);
}

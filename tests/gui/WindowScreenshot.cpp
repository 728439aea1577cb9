// SPDX-License-Identifier: GPL-3.0-or-later
// window-screenshot [OUTPUT.png]: the picture of the window, for the README and
// the package's metadata. Starts the program inside this process as the window
// tests do (a private home below the build tree, Qt's offscreen platform),
// opens the demo archive, expands the tree, shows docs\ with its second file
// selected, and saves the window as OUTPUT (window-screenshot.png beside the
// program when none is given). Exits non-zero when a step fails.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <QApplication>
#include <QItemSelectionModel>
#include <QPixmap>

#include "ExplorerHarness.h"
#include "TestHome.h"
#include "WindowParts.h"
#include "views/LeftView.h"
#include "views/MainFrame.h"
#include "views/VantrelExplorerView.h"

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "window-screenshot: %s\n", message.c_str());
    return 1;
}

int TakePicture(const QString& output)
{
    using namespace vantrel;
    test::ExplorerRun run({QStringLiteral(VANTREL_DEMO_ARCHIVE)});
    if (!run.Started())
        return Fail("the program did not start");
    CMainFrame* frame = run.Frame();
    frame->resize(900, 600);
    frame->show();
    CLeftView* tree = test::FolderTree(frame);
    CVantrelExplorerView* list = test::FileList(frame);
    tree->expandAll();
    const QModelIndex docs = test::FindTreeItem(tree, "docs\\");
    if (!docs.isValid())
        return Fail("the demo archive shows no docs\\ folder");
    tree->setCurrentIndex(docs);
    if (list->model()->rowCount() < 2)
        return Fail("docs\\ lists fewer than two files");
    list->selectionModel()->select(list->model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    test::ProcessEvents();
    if (!frame->grab().save(output))
        return Fail("cannot write " + output.toStdString());
    std::printf("%s\n", output.toLocal8Bit().constData());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2)
        return Fail("usage: window-screenshot [OUTPUT.png]");
    const std::string output = argc == 2
        ? std::filesystem::absolute(argv[1]).string()
        : (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "window-screenshot.png").string();
    // Before QApplication, which reads the environment once.
    vantrel::test::SetUpPrivateHome();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 1;
    {
        QApplication application(argc, argv);
        try {
            result = TakePicture(QString::fromLocal8Bit(output.c_str()));
        } catch (const std::exception& e) {
            result = Fail(e.what());
        }
    }
    vantrel::test::RemovePrivateHome();
    return result;
}

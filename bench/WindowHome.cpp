// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowHome.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include <QAbstractItemModel>
#include <QApplication>

#include "app/VantrelExplorerApp.h"
#include "views/MainFrame.h"

namespace vantrel::bench {

// Support for the window timing programs: elapsed time, failure reports, a private home directory,
// the viewer's start and a lookup in its folder tree. LiveBelow has to run before the QApplication
// exists, because it replaces the whole process; StartViewer needs that QApplication.
long long MicrosecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
    return 2;
}

bool StartViewer()
{
    QApplication::setQuitOnLastWindowClosed(false);
    theApp.SetFrameClass(&CMainFrame::Create);
    return theApp.Start({});
}

bool LiveBelow(const std::filesystem::path& home, char** argv)
{
    const char* current = std::getenv("HOME");
    // The restarted process finds HOME equal to `home` and stops here, so it restarts only once.
    if (current && home == current)
        return true;
    for (const char* dir : {"config", "data", "cache", "runtime", "tmp"})
        std::filesystem::create_directories(home / dir);
    // Owner-only access (0700), which the XDG rules demand of a runtime directory.
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    setenv("TMPDIR", (home / "tmp").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Keeps the environment set above; returns only on failure.
    execv("/proc/self/exe", argv);
    return false;
}

QModelIndex TreeItemOf(const QAbstractItemModel& tree, const std::string& folderPath)
{
    QModelIndex item = tree.index(0, 0); // the archive's own item, the folders below it
    for (std::size_t start = 0; start < folderPath.size();) {
        const std::size_t end = folderPath.find('\\', start);
        const QString name = QString::fromStdString(folderPath.substr(start, end - start));
        const QModelIndexList found =
            tree.match(tree.index(0, 0, item), Qt::DisplayRole, name, 1, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // Each name must end in '\', the last too: "set000\part000\" moves start 0, 7, 15 and
        // ends, while "set000\part000" gives an invalid index. An empty path yields the archive's
        // item.
        if (found.isEmpty() || end == std::string::npos)
            return {};
        item = found.first();
        start = end + 1;
    }
    return item;
}

} // namespace vantrel::bench

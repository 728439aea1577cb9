// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into the real program with LD_PRELOAD by bench/run, to time its end.
// Once the window shows an archive's folders, it writes the wall-clock time in
// nanoseconds to the file VANTREL_BENCH_READY (whole, by a rename); with
// VANTREL_BENCH_END=exit it then chooses File > Exit, and the time written is
// that of the choice. bench/run waits for the process to be gone. Nothing of it
// is part of the program; it touches the window only through Qt.
#include <cstdio>
#include <ctime>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTimer>
#include <QTreeView>

namespace {

constexpr int kPollMs = 20;
constexpr int kExitCommand = 57665; // File > Exit

QString Env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

long long WallNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void Announce(long long at)
{
    const QByteArray path = QFile::encodeName(Env("VANTREL_BENCH_READY"));
    const QByteArray partial = path + ".part";
    if (std::FILE* file = std::fopen(partial.constData(), "w")) {
        std::fprintf(file, "%lld\n", at);
        std::fclose(file);
        std::rename(partial.constData(), path.constData());
    }
}

QWidget* MainFrame()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("mainFrame") && widget->isVisible())
            return widget;
    return nullptr;
}

void WhenShown()
{
    QWidget* frame = MainFrame();
    auto* tree = frame ? frame->findChild<QTreeView*>("folderTree") : nullptr;
    if (!tree || !tree->model() || tree->model()->rowCount() == 0) {
        QTimer::singleShot(kPollMs, WhenShown);
        return;
    }
    if (Env("VANTREL_BENCH_END") != QLatin1String("exit")) {
        Announce(WallNanoseconds());
        return;
    }
    auto* fileMenu = frame->findChild<QMenu*>("fileMenu");
    QAction* exit = nullptr;
    for (QAction* action : fileMenu ? fileMenu->actions() : QList<QAction*>{})
        if (action->data().toInt() == kExitCommand)
            exit = action;
    if (!exit)
        return; // bench/run's wait for the file runs out and says so
    Announce(WallNanoseconds());
    exit->trigger();
}

void Start()
{
    if (!Env("VANTREL_BENCH_READY").isEmpty())
        QTimer::singleShot(kPollMs, WhenShown);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Start)

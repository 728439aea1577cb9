// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExplorerHarness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QMenu>
#include <QTimer>

#include "app/VantrelExplorerApp.h"
#include "views/MainFrame.h"

namespace vantrel::test {

// Starts and ends the program's one application object, theApp, for a test, and answers the
// dialogs and menus that a test's trigger opens. Such a window can keep the trigger from returning
// while it runs an event loop of its own, so a timer started beforehand looks for it from inside
// that loop. CollectMessageBoxes builds on WithModalDialogs, and ExpectMessageBox builds on
// CollectMessageBoxes.
ExplorerRun::ExplorerRun(const QStringList& arguments)
{
    // Closing the window must not end the test process's later event loops.
    QApplication::setQuitOnLastWindowClosed(false);
    theApp.SetFrameClass(&CMainFrame::Create);
    m_bStarted = theApp.Start(arguments);
    if (!m_bStarted) {
        // Set here so that the destructor does not end theApp a second time after a failed start.
        m_bFinished = true;
        theApp.Finish(1);
    }
    ProcessEvents();
}

ExplorerRun::~ExplorerRun()
{
    Finish();
}

CMainFrame* ExplorerRun::Frame() const
{
    return static_cast<CMainFrame*>(theApp.GetMainWnd());
}

int ExplorerRun::Finish()
{
    // Also the way out for the destructor after an explicit Finish; a repeated call gives 0, not
    // the first exit code.
    if (m_bFinished)
        return 0;
    m_bFinished = true;
    return theApp.Finish(0);
}

int WithModalDialogs(const std::function<void()>& trigger, const std::function<void(QWidget*)>& act)
{
    int met = 0;
    QPointer<QWidget> handled;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // A dialog may stay active for several ticks, but is handed over once. The QPointer clears
        // itself when the dialog is deleted, so a later dialog at the same address still counts as
        // new.
        if (!modal || !modal->isVisible() || modal == handled)
            return;
        // Marked before act runs, because act may spin the event loop and let the timer fire
        // again.
        handled = modal;
        ++met;
        act(modal);
    });
    timer.start();
    trigger();
    timer.stop();
    return met;
}

std::vector<SeenBox> CollectMessageBoxes(const std::function<void()>& trigger,
                                         const std::function<bool(QMessageBox*)>& answer)
{
    std::vector<SeenBox> seen;
    WithModalDialogs(trigger, [&](QWidget* modal) {
        // An unpack's progress window closes by itself; cancelling it would cut the unpack short.
        if (modal->objectName() == QLatin1String("unpackProgress"))
            return;
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            static_cast<QDialog*>(modal)->reject();
            return;
        }
        if (answer && answer(box))
            return;
        seen.push_back({box->windowTitle(), box->text(), box->icon()});
        box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->accept();
    });
    return seen;
}

std::optional<SeenBox> ExpectMessageBox(const std::function<void()>& trigger)
{
    std::vector<SeenBox> seen = CollectMessageBoxes(trigger);
    if (seen.size() != 1)
        return std::nullopt;
    return seen.front();
}

bool WithPopupMenu(const std::function<void()>& trigger, const std::function<void(QMenu*)>& act)
{
    bool met = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible() || met)
            return;
        // Set before act for the same reason; later menus are left alone.
        met = true;
        act(menu);
    });
    timer.start();
    trigger();
    timer.stop();
    return met;
}

void ProcessEvents()
{
    // Handling one event may post another, hence several rounds, each limited to about 50 ms.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace vantrel::test

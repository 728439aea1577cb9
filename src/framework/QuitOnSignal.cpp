// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/QuitOnSignal.h"

#include <csignal>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace vantrel {

namespace {

// Turns a termination signal into an ordinary exit of the event loop. The handler sets a flag and
// writes the signal's number to a pipe; the notifier then reads it inside the loop and calls exit.
// Pipe and flag are shared by the whole process, so only one instance may live at a time.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_requested = 0;

extern "C" void OnSignal(int signo)
{
    g_requested = 1;
    const unsigned char byte = static_cast<unsigned char>(signo);
    [[maybe_unused]] const ssize_t ignored = write(g_pipe[1], &byte, 1);
}

} // namespace

QuitOnSignal::QuitOnSignal()
{
    g_requested = 0;
    // Non-blocking, so the handler cannot hang on a full pipe.
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // without the pipe the signals keep their default effect
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [] {
        unsigned char signo = 0;
        if (read(g_pipe[0], &signo, 1) == 1)
            QCoreApplication::exit(128 + signo);
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signo : kSignals)
        sigaction(signo, &action, nullptr);
}

bool QuitOnSignal::Requested() { return g_requested != 0; }

QuitOnSignal::~QuitOnSignal()
{
    if (g_pipe[0] < 0)
        return;
    // The default effects return before the pipe closes, so later signals no longer write to it.
    for (int signo : kSignals)
        std::signal(signo, SIG_DFL);
    m_notifier.reset();
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

} // namespace vantrel

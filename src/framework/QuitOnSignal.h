// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include <QObject>

class QSocketNotifier;

namespace vantrel {

/// While it lives, SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C in a terminal)
/// end the event loop with the exit code 128 + the signal's number, so the run
/// finishes as when the window is closed: the scratch folder is removed and the
/// recent files are written. The handler only writes to a pipe; the event loop
/// does the rest.
class QuitOnSignal : public QObject {
    Q_OBJECT
public:
    QuitOnSignal();
    ~QuitOnSignal() override;

    /// True once one of the signals has come, from the moment it came: long
    /// work that keeps the event loop waiting (an unpack) asks between two
    /// files, so that the program ends without waiting for the rest.
    static bool Requested();

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace vantrel

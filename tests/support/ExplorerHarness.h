// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <ostream>

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QMenu;
class QWidget;

namespace vantrel {
class CMainFrame;
}

namespace vantrel::test {

/// A run of the program inside the test process, assembled as main() does:
/// start-up with `arguments` (without the program's name), ended by Finish or
/// the destructor.
class ExplorerRun {
public:
    explicit ExplorerRun(const QStringList& arguments = {});
    ~ExplorerRun();
    ExplorerRun(const ExplorerRun&) = delete;
    ExplorerRun& operator=(const ExplorerRun&) = delete;

    bool Started() const { return m_bStarted; }
    /// The main window; null when the start failed.
    CMainFrame* Frame() const;
    /// Ends the run as the program does at exit; returns the exit code.
    int Finish();

private:
    bool m_bStarted = false;
    bool m_bFinished = false;
};

/// What a message box said.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};
/// For a test that counted the wrong number of boxes: what each said.
inline void PrintTo(const SeenBox& box, std::ostream* out)
{
    *out << '"' << box.title.toStdString() << "\": " << box.text.toStdString();
}

/// Runs `trigger`, which is expected to show modal dialogs; each one that
/// shows is handed to `act` (which must close it). Returns how many were met.
int WithModalDialogs(const std::function<void()>& trigger, const std::function<void(QWidget*)>& act);

/// Runs `trigger` and answers every message box it shows with OK; returns what
/// they said, in order. Other dialogs are rejected, except an unpack's progress
/// window, which is left to close by itself. A box that `answer` takes (it
/// answers the box itself and returns true) is not returned.
std::vector<SeenBox> CollectMessageBoxes(const std::function<void()>& trigger,
                                         const std::function<bool(QMessageBox*)>& answer = {});

/// Runs `trigger`, which must show exactly one message box; answers it with OK.
std::optional<SeenBox> ExpectMessageBox(const std::function<void()>& trigger);

/// Runs `trigger`, which is expected to open a popup menu; the first one that
/// shows is handed to `act` (which must close it, or trigger one of its
/// actions). Returns whether a menu was met.
bool WithPopupMenu(const std::function<void()>& trigger, const std::function<void(QMenu*)>& act);

/// Lets queued events (posted opens, layout) run.
void ProcessEvents();

} // namespace vantrel::test

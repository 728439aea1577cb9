#pragma once

#include <chrono>
#include <memory>

class QProgressDialog;
class QWidget;

namespace vantrel {

/// The progress of an unpack: a window with a Cancel button that appears only
/// when the work runs longer than about a second, so short unpacks show
/// nothing but the wait cursor. Stepping it keeps the window answering: a few
/// times a second, not at every file, whose own cost is often far less than
/// that of redrawing a window.
class UnpackProgress {
public:
    UnpackProgress(QWidget* owner, int total);
    ~UnpackProgress();
    UnpackProgress(const UnpackProgress&) = delete;
    UnpackProgress& operator=(const UnpackProgress&) = delete;

    /// Counts one more file done; shows the count (and lets the window answer
    /// Cancel) when the last showing is long enough ago.
    void Step();
    /// True once the user has pressed Cancel.
    bool Cancelled() const;

private:
    std::unique_ptr<QProgressDialog> m_dialog;
    int m_done = 0;
    std::chrono::steady_clock::time_point m_shown; ///< when the count was last shown
};

} // namespace vantrel

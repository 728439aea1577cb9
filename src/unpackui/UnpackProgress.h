#pragma once

#include <memory>

class QProgressDialog;
class QWidget;

namespace vantrel {

/// The progress of an unpack: a window with a Cancel button that appears only
/// when the work runs longer than about a second, so short unpacks show
/// nothing but the wait cursor. Stepping it keeps the window answering.
class UnpackProgress {
public:
    UnpackProgress(QWidget* owner, int total);
    ~UnpackProgress();
    UnpackProgress(const UnpackProgress&) = delete;
    UnpackProgress& operator=(const UnpackProgress&) = delete;

    /// Counts one more file done.
    void Step();
    /// True once the user has pressed Cancel.
    bool Cancelled() const;

private:
    std::unique_ptr<QProgressDialog> m_dialog;
    int m_done = 0;
};

} // namespace vantrel

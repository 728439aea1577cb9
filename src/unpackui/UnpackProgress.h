// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include <QString>

class QLabel;
class QProgressDialog;
class QWidget;

namespace vantrel {

/// The progress of an unpack: a window with a Cancel button that appears only
/// when the work runs longer than about a second, so short unpacks show
/// nothing but the wait cursor. It tells the file being written, the files
/// done of all, the bytes done of all and the time left. Stepping it keeps the
/// window answering: a few times a second, not at every file, whose own cost
/// is often far less than that of redrawing a window.
class UnpackProgress {
public:
    UnpackProgress(QWidget* owner, int total);
    ~UnpackProgress();
    UnpackProgress(const UnpackProgress&) = delete;
    UnpackProgress& operator=(const UnpackProgress&) = delete;

    /// The bytes of all the files together.
    void SetTotalBytes(std::uint64_t bytes);
    /// The file `name` (as the window shows names), of `bytes` bytes, is being
    /// written; the window names it until the next one.
    void Writing(const QString& name, std::uint64_t bytes);
    /// Counts one more file done, with the bytes of the one being written;
    /// shows the count (and lets the window answer Cancel) when the last
    /// showing is long enough ago.
    void Step();
    /// Shows where it stands at once: before a question, which the window must not hide.
    void ShowNow();
    /// The time until Resume() does not count towards the time left: the user is being asked.
    void Pause();
    void Resume();
    /// True once the user has pressed Cancel.
    bool Cancelled() const;

    /// What the window says under its title now.
    QString Text() const;

private:
    void Show();
    std::chrono::steady_clock::duration Working() const;

    std::unique_ptr<QProgressDialog> m_dialog;
    QLabel* m_label = nullptr; ///< owned by the dialog
    int m_total = 0;
    int m_done = 0;
    std::uint64_t m_totalBytes = 0;
    std::uint64_t m_doneBytes = 0;
    std::uint64_t m_writingBytes = 0;
    QString m_writing;
    std::chrono::steady_clock::time_point m_started;
    std::chrono::steady_clock::time_point m_pausedAt;
    std::chrono::steady_clock::duration m_paused{};
    bool m_isPaused = false;
    std::chrono::steady_clock::time_point m_shown; ///< when the count was last shown
};

/// "About 12 seconds left", "About 3 minutes left", "About 1 hour 5 minutes
/// left" for `seconds` still to go; "" for a time not yet known (negative).
QString TimeLeftText(double seconds);

} // namespace vantrel

// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpackui/UnpackProgress.h"

#include <cmath>

#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QProgressDialog>

namespace vantrel {

namespace {

using Clock = std::chrono::steady_clock;

// How often the count is shown while the files go by: often enough to look
// alive and to answer Cancel at once, seldom enough to cost nothing.
constexpr std::chrono::milliseconds kShowEvery{200};

// The time left is guessed from the rate so far, which the first moments tell
// too little about. The window may show as soon as its own guess of the whole
// passes a second, at the first showing of the count, so the guess is there by then.
constexpr std::chrono::milliseconds kGuessAfter = kShowEvery;

/// A width at which a window manager's title bar shows all of `window`'s title:
/// the caption in a bold face, a little wider than ours, beside a few buttons.
int WidthForTitle(const QWidget& window)
{
    QFont font = window.font();
    font.setBold(true);
    const int buttons = 4 * QFontMetrics(font).height() * 2;
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) * 5 / 4 + buttons;
}

QString Bytes(std::uint64_t bytes)
{
    return QLocale().formattedDataSize(static_cast<qint64>(bytes), 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

QString TimeLeftText(double seconds)
{
    if (seconds < 0 || !std::isfinite(seconds))
        return {};
    const auto whole = static_cast<long long>(std::ceil(seconds));
    if (whole < 60)
        return whole <= 1 ? QStringLiteral("About 1 second left") : QStringLiteral("About %1 seconds left").arg(whole);
    const long long minutes = (whole + 59) / 60;
    if (minutes < 60)
        return minutes == 1 ? QStringLiteral("About 1 minute left")
                            : QStringLiteral("About %1 minutes left").arg(minutes);
    const long long hours = minutes / 60;
    const long long rest = minutes % 60;
    const QString h = hours == 1 ? QStringLiteral("1 hour") : QStringLiteral("%1 hours").arg(hours);
    if (rest == 0)
        return QStringLiteral("About %1 left").arg(h);
    return QStringLiteral("About %1 %2 left")
        .arg(h, rest == 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(rest));
}

UnpackProgress::UnpackProgress(QWidget* owner, int total)
    : m_dialog(std::make_unique<QProgressDialog>(QStringLiteral("Unsnarving files..."), QStringLiteral("Cancel"),
                                                 0, total, owner)),
      m_total(total)
{
    m_dialog->setObjectName("unpackProgress");
    m_dialog->setWindowTitle(QStringLiteral("VantrelExplorer"));
    m_label = new QLabel(m_dialog.get());
    m_label->setObjectName("unpackProgressText");
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A long name must not make the window wider than the screen.
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    m_dialog->setLabel(m_label);
    m_dialog->setMinimumWidth(std::max(WidthForTitle(*m_dialog), QFontMetrics(m_dialog->font()).averageCharWidth() * 50));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(1000);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_started = Clock::now();
    m_label->setText(Text());
    m_dialog->setValue(0);
    m_shown = m_started;
}

UnpackProgress::~UnpackProgress() = default;

void UnpackProgress::SetTotalBytes(std::uint64_t bytes) { m_totalBytes = bytes; }

void UnpackProgress::Writing(const QString& name, std::uint64_t bytes)
{
    m_writing = name;
    m_writingBytes = bytes;
    // Shown before a large file is copied, which may take a while.
    if (Clock::now() - m_shown >= kShowEvery)
        Show();
}

Clock::duration UnpackProgress::Working() const
{
    const Clock::time_point now = m_isPaused ? m_pausedAt : Clock::now();
    return now - m_started - m_paused;
}

QString UnpackProgress::Text() const
{
    QStringList lines{QStringLiteral("Unsnarving files...")};
    if (!m_writing.isEmpty())
        lines << m_writing;
    QString counts = QStringLiteral("%1 of %2 %3").arg(m_done).arg(m_total).arg(m_total == 1 ? "file" : "files");
    if (m_totalBytes > 0)
        counts += QStringLiteral(", %1 of %2").arg(Bytes(m_doneBytes), Bytes(m_totalBytes));
    lines << counts;
    // From the bytes where there are any, else from the files.
    const double doneShare = m_totalBytes > 0 ? static_cast<double>(m_doneBytes) / static_cast<double>(m_totalBytes)
                             : m_total > 0   ? static_cast<double>(m_done) / m_total
                                             : 0.0;
    const double working = std::chrono::duration<double>(Working()).count();
    if (doneShare > 0 && Working() >= kGuessAfter)
        lines << TimeLeftText(working / doneShare - working);
    return lines.join(QLatin1Char('\n'));
}

void UnpackProgress::Show()
{
    m_shown = Clock::now();
    m_label->setText(Text());
    // A window-modal progress dialog lets the event loop run in setValue.
    m_dialog->setValue(m_done);
}

void UnpackProgress::Step()
{
    ++m_done;
    m_doneBytes += m_writingBytes;
    m_writingBytes = 0;
    if (Clock::now() - m_shown < kShowEvery)
        return;
    Show();
}

void UnpackProgress::ShowNow() { Show(); }

void UnpackProgress::Pause()
{
    if (m_isPaused)
        return;
    m_isPaused = true;
    m_pausedAt = Clock::now();
}

void UnpackProgress::Resume()
{
    if (!m_isPaused)
        return;
    m_isPaused = false;
    m_paused += Clock::now() - m_pausedAt;
}

bool UnpackProgress::Cancelled() const { return m_dialog->wasCanceled(); }

} // namespace vantrel

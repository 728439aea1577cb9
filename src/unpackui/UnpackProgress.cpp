#include "unpackui/UnpackProgress.h"

#include <QFontMetrics>
#include <QProgressDialog>

namespace vantrel {

namespace {

// How often the count is shown while the files go by: often enough to look
// alive and to answer Cancel at once, seldom enough to cost nothing.
constexpr std::chrono::milliseconds kShowEvery{200};

/// A width at which a window manager's title bar shows all of `window`'s title:
/// the caption in a bold face, a little wider than ours, beside a few buttons.
int WidthForTitle(const QWidget& window)
{
    QFont font = window.font();
    font.setBold(true);
    const int buttons = 4 * QFontMetrics(font).height() * 2;
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) * 5 / 4 + buttons;
}

} // namespace

UnpackProgress::UnpackProgress(QWidget* owner, int total)
    : m_dialog(std::make_unique<QProgressDialog>(QStringLiteral("Unsnarving files..."), QStringLiteral("Cancel"),
                                                 0, total, owner))
{
    m_dialog->setObjectName("unpackProgress");
    m_dialog->setWindowTitle(QStringLiteral("VantrelExplorer"));
    m_dialog->setMinimumWidth(WidthForTitle(*m_dialog)); // a title bar as wide as its caption
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(1000);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
    m_shown = std::chrono::steady_clock::now();
}

UnpackProgress::~UnpackProgress() = default;

void UnpackProgress::Step()
{
    ++m_done;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_shown < kShowEvery)
        return;
    m_shown = now;
    // A window-modal progress dialog lets the event loop run in setValue.
    m_dialog->setValue(m_done);
}

bool UnpackProgress::Cancelled() const { return m_dialog->wasCanceled(); }

} // namespace vantrel

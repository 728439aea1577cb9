#include "unpackui/UnpackProgress.h"

#include <QProgressDialog>

namespace vantrel {

UnpackProgress::UnpackProgress(QWidget* owner, int total)
    : m_dialog(std::make_unique<QProgressDialog>(QStringLiteral("Unsnarving files..."), QStringLiteral("Cancel"),
                                                 0, total, owner))
{
    m_dialog->setObjectName("unpackProgress");
    m_dialog->setAccessibleName(QStringLiteral("Unsnarving files"));
    m_dialog->setWindowTitle(QStringLiteral("VantrelExplorer"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(1000);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
}

UnpackProgress::~UnpackProgress() = default;

void UnpackProgress::Step()
{
    // A window-modal progress dialog lets the event loop run in setValue.
    m_dialog->setValue(++m_done);
}

bool UnpackProgress::Cancelled() const { return m_dialog->wasCanceled(); }

} // namespace vantrel

#include "unpackui/UnpackSummary.h"

#include <QDir>
#include <QFile>

#include "framework/FrameWindow.h"
#include "framework/ShownText.h"

namespace vantrel {

namespace {

/// The target as the user reads it: shown as the window shows names, the home
/// folder as "~", no trailing '/'.
QString ShownTarget(const std::string& target)
{
    std::string path = target;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::string home = QFile::encodeName(QDir::homePath()).toStdString();
    if (home.size() > 1 && (path == home || path.starts_with(home + '/')))
        path = "~" + path.substr(home.size());
    return ShownText(path);
}

} // namespace

QString UnpackSummaryText(int written, int total, bool cancelled, const std::string& target)
{
    const QString where = ShownTarget(target);
    if (cancelled)
        return QStringLiteral("Cancelled: %1 of %2 %3 unsnarved to %4")
            .arg(written)
            .arg(total)
            .arg(total == 1 ? QStringLiteral("file") : QStringLiteral("files"), where);
    return QStringLiteral("%1 %2 unsnarved to %3")
        .arg(written)
        .arg(written == 1 ? QStringLiteral("file") : QStringLiteral("files"), where);
}

void ShowUnpackSummary(FrameWindow* frame, int written, int total, bool cancelled, const std::string& target)
{
    if (frame)
        frame->ShowStatusMessage(UnpackSummaryText(written, total, cancelled, target), kUnpackSummaryMilliseconds);
}

} // namespace vantrel

// SPDX-License-Identifier: GPL-3.0-or-later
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
    // Stops at one character, so the root stays "/". "/srv/maps//" becomes "/srv/maps".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // Encoded as file names are, because `target` is bytes too and the two are compared byte by
    // byte.
    const std::string home = QFile::encodeName(QDir::homePath()).toStdString();
    // The added '/' keeps "/home/user2" from passing as a folder inside "/home/user". A home of
    // "/" is left out, or the root would show as "~".
    if (home.size() > 1 && (path == home || path.starts_with(home + '/')))
        path = "~" + path.substr(home.size());
    return ShownText(path);
}

} // namespace

QString UnpackSummaryText(const UnpackEnd& end, const std::string& target)
{
    const QString where = ShownTarget(target);
    QString text;
    if (end.how == UnpackEnd::How::Done) {
        // The count goes in first, then the noun and the folder together, so a "%1" in the
        // folder's name stays as it is.
        text = QStringLiteral("%1 %2 unsnarved to %3")
                   .arg(end.written)
                   .arg(end.written == 1 ? QStringLiteral("file") : QStringLiteral("files"), where);
    } else {
        // The noun follows the total, not the files written: "1 of 12 files".
        text = QStringLiteral("%1: %2 of %3 %4 unsnarved to %5")
                   .arg(end.how == UnpackEnd::How::Cancelled ? QStringLiteral("Cancelled") : QStringLiteral("Stopped"))
                   .arg(end.written)
                   .arg(end.total)
                   .arg(end.total == 1 ? QStringLiteral("file") : QStringLiteral("files"), where);
    }
    // Added after the folder is in place, so these counts cannot land in a '%' of its name.
    if (end.failed > 0)
        text += QStringLiteral("; %1 could not be written").arg(end.failed);
    if (end.kept > 0)
        text += end.kept == 1 ? QStringLiteral("; 1 kept as it was") : QStringLiteral("; %1 kept as they were").arg(end.kept);
    return text;
}

void ShowUnpackSummary(FrameWindow* frame, const UnpackEnd& end, const std::string& target)
{
    if (frame)
        frame->ShowStatusMessage(UnpackSummaryText(end, target), kUnpackSummaryMilliseconds);
}

} // namespace vantrel

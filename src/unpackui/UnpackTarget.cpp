// SPDX-License-Identifier: GPL-3.0-or-later
#include "unpackui/UnpackTarget.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QSettings>

#include "framework/Application.h"

namespace vantrel {

namespace {

const QString kTargetKey = QStringLiteral("Settings/UnpackTarget");

} // namespace

std::string StartingUnpackFolder()
{
    const QByteArray remembered = Application::Instance()->ProfileSettings().value(kTargetKey).toByteArray();
    struct stat st {};
    if (!remembered.isEmpty() && stat(remembered.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return remembered.toStdString();
    return QFile::encodeName(QDir::homePath()).toStdString();
}

void RememberUnpackFolder(const std::string& folder)
{
    // A QByteArray, not a QString: the settings keep its bytes as they are.
    Application::Instance()->ProfileSettings().setValue(kTargetKey, QByteArray(folder.data(), static_cast<qsizetype>(folder.size())));
}

} // namespace vantrel

#include "unpackui/UnpackTarget.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

namespace vantrel {

namespace {

const QString kTargetKey = QStringLiteral("Settings/UnpackTarget");

/// The program's settings, beside the recent-file list.
QSettings ProgramSettings()
{
    return QSettings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

} // namespace

std::string StartingUnpackFolder()
{
    const QByteArray remembered = ProgramSettings().value(kTargetKey).toByteArray();
    struct stat st {};
    if (!remembered.isEmpty() && stat(remembered.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return remembered.toStdString();
    return QFile::encodeName(QDir::homePath()).toStdString();
}

void RememberUnpackFolder(const std::string& folder)
{
    // A QByteArray, not a QString: the settings keep its bytes as they are.
    ProgramSettings().setValue(kTargetKey, QByteArray(folder.data(), static_cast<qsizetype>(folder.size())));
}

} // namespace vantrel

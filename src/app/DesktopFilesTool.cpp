// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the desktop entry and the MIME package for a system-wide install:
//   vantrel-desktop-files OUTPUT_DIR INSTALLED_PROGRAM_PATH
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QString>

#include "app/DesktopRegistration.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: vantrel-desktop-files OUTPUT_DIR PROGRAM_PATH\n", stderr);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const auto registration = vantrel::DesktopRegistration::ForProgram(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(dir);
    const QString base = dir + QLatin1Char('/') + registration.desktopId;
    // Removed first, so the files are always newer than this tool for the build.
    for (const QString& name : {base + QStringLiteral(".desktop"), base + QStringLiteral(".xml")})
        QFile::remove(name);
    vantrel::WriteFileIfDifferent(base + QStringLiteral(".desktop"), registration.DesktopEntry());
    vantrel::WriteFileIfDifferent(base + QStringLiteral(".xml"), registration.MimePackage());
    if (!QDir(dir).exists(registration.desktopId + QStringLiteral(".desktop"))) {
        std::fprintf(stderr, "vantrel-desktop-files: cannot write below %s\n", argv[1]);
        return 1;
    }
    return 0;
}

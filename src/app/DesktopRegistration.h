// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace vantrel {

/// What the desktop learns about the archive type and the program.
struct DesktopRegistration {
    QString mimeType;      ///< "application/x-snarv"
    QString typeName;      ///< the comment of the type: "Drommel File"
    QString extension;     ///< ".snarv"
    QString appName;       ///< "Vantrel Explorer"
    QString desktopId;     ///< "vantrel-explorer", the desktop entry's and the icon's name
    QString programPath;   ///< full path of the program that opens the files

    /// The program's registration, for the program at `programPath`.
    static DesktopRegistration ForProgram(const QString& programPath);

    /// The shared-mime-info package that defines the type.
    QByteArray MimePackage() const;
    /// The desktop entry that opens files of the type with the program.
    QByteArray DesktopEntry() const;
    /// The name of the type's icon in the theme ("application-x-snarv").
    QString MimeIconName() const;
};

/// What RegisterForUser wrote, each only where it differed from what was there.
enum RegistrationWrites {
    kWroteNothing = 0,
    kWroteMimePackage = 1,
    kWroteDesktopEntry = 2,
    kWroteDefault = 4,
    kWroteIcons = 8,
};

/// Registers the type for the user, the desktop's way: the MIME package below
/// $XDG_DATA_HOME/mime/packages, the desktop entry below
/// $XDG_DATA_HOME/applications, the icons below $XDG_DATA_HOME/icons/hicolor,
/// and the program as the type's default in $XDG_CONFIG_HOME/mimeapps.list.
/// Each file is written only when its content differs; after a change the
/// desktop's databases are refreshed when their tools are installed. Nothing
/// is written when RegisteredSystemWide. Failures are silent. Returns what was
/// written.
int RegisterForUser(const DesktopRegistration& registration);

/// True when the system-wide data directories ($XDG_DATA_DIRS) already register
/// this very program, as its package installs it: the desktop entry the desktop
/// would find first under the registration's id and the MIME package of that
/// id each hold exactly what the user's copy would.
bool RegisteredSystemWide(const DesktopRegistration& registration);

/// Writes `bytes` to `path` (creating its directories) unless the file already
/// holds exactly them. True when it wrote, false when unchanged or failed.
bool WriteFileIfDifferent(const QString& path, const QByteArray& bytes);

/// `mimeapps` (the text of a mimeapps.list) with `desktopFile` as the default of
/// `mimeType` in its [Default Applications] group, any other default for it
/// replaced; everything else kept as it was.
QByteArray WithDefaultApplication(const QByteArray& mimeapps, const QString& mimeType,
                                  const QString& desktopFile);

/// `path` as one argument of a desktop entry's Exec key, quoted when needed.
QString QuoteExecArgument(const QString& path);

} // namespace vantrel

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DesktopRegistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include "app/AppIcons.h"
#include "app/Resource.h"
#include "app/StringTable.h"
#include "framework/DocTemplate.h"

namespace vantrel {

namespace {

// Registers the program with a freedesktop desktop for its archive type, by generating a desktop
// entry, a MIME package, icons and a default-application line. ForProgram gathers the values, and
// DesktopEntry and MimePackage turn them into file contents. RegisterForUser first lets
// RegisteredSystemWide compare those contents with the system directories, and writes per-user
// files when they are not already there. Writing goes through WriteFileIfDifferent, whose result
// decides which databases are refreshed, so the generated text must stay the same from run to run.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Qt's HTML escaping also covers the double quote, which matters because some of the values stand
// inside attributes.
QString XmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// A value of a desktop entry: the string escapes of the format.
QString DesktopValueEscaped(const QString& value)
{
    // Works in one pass over the input, so a backslash added for one character is not escaped
    // again by a later step.
    QString out;
    for (QChar c : value) {
        if (c == QLatin1Char('\\')) out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n')) out += QLatin1String("\\n");
        else if (c == QLatin1Char('\t')) out += QLatin1String("\\t");
        else if (c == QLatin1Char('\r')) out += QLatin1String("\\r");
        else out += c;
    }
    return out;
}

// Runs a database tool on a directory, if it is installed; its result does not matter.
void RefreshWith(const QString& tool, const QString& directory)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, {directory});
    // Gives the tool two seconds to start and ten to finish before killing it. The last wait
    // collects the ended process before the QProcess is destroyed.
    if (process.waitForStarted(2000) && !process.waitForFinished(10000))
        process.kill();
    process.waitForFinished(1000);
}

} // namespace

// The names and the extension come from the main frame's document string, so a change there also
// changes the generated files. The desktop id equals the application icon's theme name, and
// therefore serves as file name and as Icon value.
DesktopRegistration DesktopRegistration::ForProgram(const QString& programPath)
{
    const DocTemplate docString = DocTemplate::FromDocString(LoadResourceString(IDR_MAINFRAME));
    DesktopRegistration registration;
    registration.mimeType = QStringLiteral("application/x-snarv");
    registration.typeName = docString.m_strRegFileTypeName;
    registration.extension = docString.m_strFilterExt;
    registration.appName = docString.m_strWindowTitle;
    registration.desktopId = RoleIconThemeName(IconRole::Application);
    registration.programPath = programPath;
    return registration;
}

// Turns "application/x-snarv" into "application-x-snarv". RegisterForUser names the installed type
// icon by the same result, so that the MIME package's icon element finds it.
QString DesktopRegistration::MimeIconName() const
{
    return QString(mimeType).replace(QLatin1Char('/'), QLatin1Char('-'));
}

QByteArray DesktopRegistration::MimePackage() const
{
    // Globs match regardless of letter case unless told otherwise, as the
    // extension test of the original registration did.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
               "  <mime-type type=\"%1\">\n"
               "    <comment>%2</comment>\n"
               "    <icon name=\"%3\"/>\n"
               "    <glob pattern=\"*%4\"/>\n"
               "  </mime-type>\n"
               "</mime-info>\n")
        .arg(XmlEscaped(mimeType), XmlEscaped(typeName), XmlEscaped(MimeIconName()), XmlEscaped(extension))
        .toUtf8();
}

QByteArray DesktopRegistration::DesktopEntry() const
{
    // One arg call with all the values fills the markers in a single pass, so a "%1" inside a
    // value is not taken for a marker. "%f" has no digit and stays as it is, for the desktop to
    // replace with the file.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Comment=Browse and unpack snarv archives\n"
                          "Exec=%2 %f\n"
                          "Icon=%3\n"
                          "Terminal=false\n"
                          "MimeType=%4;\n"
                          "Categories=Qt;Utility;Archiving;\n"
                          "Keywords=archive;unpack;extract;snarv;\n")
        .arg(DesktopValueEscaped(appName), QuoteExecArgument(programPath), desktopId, mimeType)
        .toUtf8();
}

QString QuoteExecArgument(const QString& path)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString arg = path;
    // A percent sign starts a field code in an Exec line, so a literal one is doubled:
    // "/opt/100%/x" becomes "/opt/100%%/x".
    arg.replace(QLatin1Char('%'), QLatin1String("%%"));
    const bool quote = std::any_of(arg.begin(), arg.end(), [](QChar c) { return reserved.contains(c); });
    if (quote) {
        // Inside the quotes these four characters need a backslash, which the value escapes at the
        // end then double. "/opt/a$b/x" is first quoted with \$ and ends up with \\$ in the file;
        // a single backslash in the path ends up as four.
        QString inner;
        for (QChar c : arg) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                inner += QLatin1Char('\\');
            inner += c;
        }
        arg = QLatin1Char('"') + inner + QLatin1Char('"');
    }
    // The quoting is read after the value's own escapes have been undone.
    return DesktopValueEscaped(arg);
}

// Returns the text with the type's line set in the default group, leaving other lines as they are.
// Feeding the result in again yields the same bytes, which lets WriteFileIfDifferent skip the
// write on later runs. Empty input gives just the group header and the entry.
QByteArray WithDefaultApplication(const QByteArray& mimeapps, const QString& mimeType,
                                  const QString& desktopFile)
{
    const QByteArray group = "[Default Applications]";
    const QByteArray key = mimeType.toUtf8();
    const QByteArray entry = key + '=' + desktopFile.toUtf8() + ';';
    QList<QByteArray> lines = mimeapps.split('\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast(); // the text's final line end

    qsizetype groupStart = -1;
    // Stays at the end of the text when the group is the last one; otherwise the next header sets
    // it.
    qsizetype groupEnd = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.startsWith('[')) {
            if (groupStart >= 0) {
                groupEnd = i;
                break;
            }
            if (line == group)
                groupStart = i;
        }
    }
    if (groupStart < 0) {
        // A blank line separates the new group from what precedes it, unless the text is empty or
        // already ends with one.
        if (!lines.isEmpty() && !lines.constLast().trimmed().isEmpty())
            lines.append(QByteArray());
        lines.append(group);
        lines.append(entry);
    } else {
        qsizetype found = -1;
        for (qsizetype i = groupStart + 1; i < groupEnd; ++i) {
            const qsizetype eq = lines[i].indexOf('=');
            // Lines without an equals sign or with nothing before it are passed over. On a match
            // the whole line is replaced, including other applications it listed.
            if (eq > 0 && lines[i].left(eq).trimmed() == key) {
                found = i;
                break;
            }
        }
        if (found >= 0) {
            lines[found] = entry;
        } else {
            // After the group's last entry, before any blank lines that end it.
            qsizetype at = groupEnd;
            // With the header at 0, an entry at 1, a blank line at 2 and the next header at 3,
            // this steps back from 3 to 2. The bound keeps the entry below the header when the
            // group is empty.
            while (at > groupStart + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, entry);
        }
    }
    return lines.join('\n') + '\n';
}

// True means that new bytes were committed; false covers both an unchanged file and a failure,
// which callers cannot tell apart. Existence is tested separately because ReadAll returns empty
// bytes for a file it cannot open.
bool WriteFileIfDifferent(const QString& path, const QByteArray& bytes)
{
    if (QFileInfo::exists(path) && ReadAll(path) == bytes)
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // QSaveFile writes to a temporary file and puts it in place on commit, so the old content
    // survives a failure. An error in write makes commit return false, which is why write's own
    // result is not looked at.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

// Both files must match byte for byte. The desktop entry contains the program path, so an
// installation at another path does not count.
bool RegisteredSystemWide(const DesktopRegistration& registration)
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QStringList systemDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // The standard locations include the user's own directory; left in, files from an earlier
    // RegisterForUser would pass for a system-wide installation.
    systemDirs.removeAll(dataHome);
    // The desktop takes a desktop entry from the first directory that has one
    // under the id; an entry there for another program (an older install below
    // /usr/local, say) is what it would start, whatever a later directory holds.
    const auto firstHolds = [&](const QString& relativePath, const QByteArray& expected) {
        for (const QString& dir : systemDirs) {
            const QString path = dir + QLatin1Char('/') + relativePath;
            if (QFileInfo::exists(path))
                return ReadAll(path) == expected;
        }
        return false;
    };
    return firstHolds(QStringLiteral("applications/") + registration.desktopId + QStringLiteral(".desktop"),
                      registration.DesktopEntry()) &&
           firstHolds(QStringLiteral("mime/packages/") + registration.desktopId + QStringLiteral(".xml"),
                      registration.MimePackage());
}

int RegisterForUser(const DesktopRegistration& registration)
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // With an empty base, the paths below would start at the root, such as "/mime".
    if (dataHome.isEmpty() || configHome.isEmpty())
        return kWroteNothing;
    // A package has registered the program for every user; a copy of ours would
    // only shadow the package's files and outlive its removal.
    if (RegisteredSystemWide(registration))
        return kWroteNothing;

    int wrote = kWroteNothing;
    const QString mimeDir = dataHome + QStringLiteral("/mime");
    if (WriteFileIfDifferent(mimeDir + QStringLiteral("/packages/") + registration.desktopId + QStringLiteral(".xml"),
                             registration.MimePackage()))
        wrote |= kWroteMimePackage;

    const QString applicationsDir = dataHome + QStringLiteral("/applications");
    const QString desktopFile = registration.desktopId + QStringLiteral(".desktop");
    if (WriteFileIfDifferent(applicationsDir + QLatin1Char('/') + desktopFile, registration.DesktopEntry()))
        wrote |= kWroteDesktopEntry;

    const QString iconsDir = dataHome + QStringLiteral("/icons/hicolor/scalable/");
    // The resource path starts with ":/", which QFile reads like a file on disk. Both icon writes
    // are stored before they are combined, because || on the calls themselves would skip the
    // second when the first succeeded.
    const bool wroteAppIcon = WriteFileIfDifferent(
        iconsDir + QStringLiteral("apps/") + registration.desktopId + QStringLiteral(".svg"),
        ReadAll(RoleIconResource(IconRole::Application)));
    // The type shows the picture icon, as the registered type always has.
    const bool wroteTypeIcon = WriteFileIfDifferent(
        iconsDir + QStringLiteral("mimetypes/") + registration.MimeIconName() + QStringLiteral(".svg"),
        ReadAll(RoleIconResource(IconRole::Picture)));
    if (wroteAppIcon || wroteTypeIcon)
        wrote |= kWroteIcons;

    const QString mimeapps = configHome + QStringLiteral("/mimeapps.list");
    if (WriteFileIfDifferent(mimeapps,
                             WithDefaultApplication(ReadAll(mimeapps), registration.mimeType, desktopFile)))
        wrote |= kWroteDefault;

    // The refreshes come after the writes, since the tools read the directories as they then are,
    // and run only for a directory whose file has just changed.
    if (wrote & kWroteMimePackage)
        RefreshWith(QStringLiteral("update-mime-database"), mimeDir);
    if (wrote & kWroteDesktopEntry)
        RefreshWith(QStringLiteral("update-desktop-database"), applicationsDir);
    return wrote;
}

} // namespace vantrel

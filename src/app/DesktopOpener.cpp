// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DesktopOpener.h"

#include <QMimeDatabase>
#include <QProcess>
#include <QStringList>

namespace vantrel {

namespace {

// How long xdg-mime may take to answer before the desktop counts as not answering.
constexpr int kQueryMilliseconds = 10000;

/// The desktop of a Linux session, through xdg-utils.
class XdgOpener : public DesktopOpener {
public:
    std::optional<QString> DefaultApplication(const QString& mimeType) override
    {
        QProcess query;
        query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
        if (!query.waitForStarted(kQueryMilliseconds))
            return std::nullopt;
        if (!query.waitForFinished(kQueryMilliseconds)) {
            query.kill();
            query.waitForFinished();
            return std::nullopt;
        }
        return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    }

    bool Open(const QString& path) override
    {
        // Left to run on its own: the application it starts may live long after us.
        return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
    }
};

DesktopOpener* s_pTestOpener = nullptr;

} // namespace

DesktopOpener& DesktopOpener::Current()
{
    static XdgOpener desktop;
    return s_pTestOpener ? *s_pTestOpener : desktop;
}

void DesktopOpener::SetForTesting(DesktopOpener* opener)
{
    s_pTestOpener = opener;
}

QMimeType TypeOfFile(const QString& path)
{
    return QMimeDatabase().mimeTypeForFile(path);
}

namespace {

/// Whether a type is one of the runnable kinds by its own name, not by what it derives from.
bool IsRunnableKind(const QMimeDatabase& database, const QString& name)
{
    static const QStringList kRunnable = {
        QStringLiteral("application/x-executable"), // and through it shell, Python, Perl, Ruby, Lua, JavaScript, AppImages
        QStringLiteral("application/x-sharedlib"), // what position-independent programs are by content
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/vnd.microsoft.portable-executable"),
        QStringLiteral("application/x-ms-ne-executable"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-ms-shortcut"),
        QStringLiteral("application/x-mswinurl"),
        QStringLiteral("application/x-bat"),
        QStringLiteral("text/x-ms-regedit"),
        QStringLiteral("text/vbscript"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("text/tcl"),
        QStringLiteral("application/x-php"),
        QStringLiteral("application/javascript"),
        QStringLiteral("text/javascript"),
        QStringLiteral("application/ecmascript"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/x-java-jnlp-file"),
        QStringLiteral("application/vnd.appimage"),
        QStringLiteral("application/vnd.flatpak"),
        QStringLiteral("application/vnd.flatpak.ref"),
        QStringLiteral("application/vnd.flatpak.repo"),
    };
    // Wine registers a type for every Windows extension the system lacks one
    // for; those of text formats (an .ini is read by Notepad) stay data.
    static const QStringList kWineData = {
        QStringLiteral("ini"), QStringLiteral("txt"), QStringLiteral("log"), QStringLiteral("csv"),
        QStringLiteral("json"), QStringLiteral("xml"), QStringLiteral("yaml"), QStringLiteral("yml"),
        QStringLiteral("toml"), QStringLiteral("md"), QStringLiteral("cfg"), QStringLiteral("conf"),
    };
    static const QLatin1String kWinePrefix("application/x-wine-extension-");
    if (name.startsWith(kWinePrefix))
        return !kWineData.contains(name.mid(kWinePrefix.size()));
    for (const QString& runnable : kRunnable)
        if (name == runnable || name == database.mimeTypeForName(runnable).name())
            return true;
    return false;
}

/// Types that are data whatever they derive from: in shared-mime-info JSON is
/// a kind of JavaScript, and through it of application/x-executable.
bool IsDataKind(const QString& name)
{
    return name == QLatin1String("application/json");
}

} // namespace

bool DesktopWouldRun(const QMimeType& type)
{
    // A type counts as it is and as everything it derives from, except through
    // a data type. Deciding by derivation the other way would not do either:
    // scripts and desktop entries derive from text/plain as much as CSV does.
    if (!type.isValid())
        return false;
    const QMimeDatabase database;
    QStringList queue{type.name()};
    QStringList seen;
    while (!queue.isEmpty()) {
        const QString name = queue.takeFirst();
        if (seen.contains(name) || IsDataKind(name))
            continue;
        seen << name;
        if (IsRunnableKind(database, name))
            return true;
        queue << database.mimeTypeForName(name).parentMimeTypes();
    }
    return false;
}

bool IsUnknownType(const QMimeType& type)
{
    return !type.isValid() || type.isDefault();
}

bool DesktopWouldRunFile(const QString& path)
{
    const QMimeDatabase database;
    return DesktopWouldRun(database.mimeTypeForFile(path, QMimeDatabase::MatchExtension)) ||
           DesktopWouldRun(database.mimeTypeForFile(path, QMimeDatabase::MatchContent)) ||
           DesktopWouldRun(database.mimeTypeForFile(path));
}

} // namespace vantrel

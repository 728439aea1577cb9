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

bool DesktopWouldRun(const QMimeType& type)
{
    // A type counts as it is and as everything it inherits from: in
    // shared-mime-info, shell, Python, Perl, Ruby and Lua scripts and AppImages
    // are kinds of application/x-executable. Names the database does not know
    // cost nothing.
    static const QStringList kRunnable = {
        QStringLiteral("application/x-executable"),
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
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/x-java-jnlp-file"),
        QStringLiteral("application/vnd.appimage"),
        QStringLiteral("application/vnd.flatpak"),
        QStringLiteral("application/vnd.flatpak.ref"),
        QStringLiteral("application/vnd.flatpak.repo"),
    };
    if (!type.isValid())
        return false;
    if (type.name().startsWith(QLatin1String("application/x-wine-extension-")))
        return true;
    for (const QString& runnable : kRunnable)
        if (type.inherits(runnable))
            return true;
    return false;
}

bool DesktopWouldRunFile(const QString& path)
{
    const QMimeDatabase database;
    return DesktopWouldRun(database.mimeTypeForFile(path, QMimeDatabase::MatchExtension)) ||
           DesktopWouldRun(database.mimeTypeForFile(path, QMimeDatabase::MatchContent)) ||
           DesktopWouldRun(database.mimeTypeForFile(path));
}

} // namespace vantrel

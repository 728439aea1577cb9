// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/RecentFileList.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QSettings>

namespace vantrel {

// Holds a bounded list of distinct paths, moves it to and from the settings, and shortens entries
// for a menu. Entries stay bytes throughout: text given to Add is encoded first, and display text
// is decoded when asked for. ReadList replaces what the list held, so it belongs before the first
// Add.
RecentFileList::RecentFileList(QString section, int capacity)
    : m_strSection(std::move(section)), m_nCapacity(capacity)
{
}

namespace {

QString Shown(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace

QString RecentFileList::operator[](int index) const
{
    return Shown(PathAt(index));
}

void RecentFileList::Add(const std::string& path)
{
    std::erase(m_entries, path);
    m_entries.insert(m_entries.begin(), path);
    if (m_entries.size() > static_cast<std::size_t>(std::max(m_nCapacity, 0)))
        m_entries.resize(static_cast<std::size_t>(std::max(m_nCapacity, 0)));
}

void RecentFileList::Add(const QString& path)
{
    Add(QFile::encodeName(path).toStdString());
}

void RecentFileList::Remove(int index)
{
    if (index >= 0 && index < Count())
        m_entries.erase(m_entries.begin() + index);
}

void RecentFileList::ReadList(QSettings& settings)
{
    m_entries.clear();
    settings.beginGroup(m_strSection);
    for (int i = 1; i <= m_nCapacity; ++i) {
        const QVariant value = settings.value(QStringLiteral("File%1").arg(i));
        const std::string path = value.typeId() == QMetaType::QByteArray
                                     ? value.toByteArray().toStdString()
                                     : QFile::encodeName(value.toString()).toStdString();
        // A missing or repeated number is passed over without ending the read: File1 = a, File2
        // missing, File3 = a, File4 = b gives a, b.
        if (!path.empty() && std::find(m_entries.begin(), m_entries.end(), path) == m_entries.end())
            m_entries.push_back(path);
    }
    settings.endGroup();
}

void RecentFileList::WriteList(QSettings& settings) const
{
    // Without this, keys past the new count would survive: after five stored entries shrink to
    // three, File4 and File5 would return on the next read.
    settings.remove(m_strSection);
    settings.beginGroup(m_strSection);
    for (int i = 0; i < Count(); ++i) {
        const QByteArray path = QByteArray::fromStdString(PathAt(i));
        const QString text = QString::fromUtf8(path);
        // Bytes that are not UTF-8 decode to U+FFFD, which encodes differently, so the round trip
        // fails and the raw bytes are stored.
        if (text.toUtf8() == path)
            settings.setValue(QStringLiteral("File%1").arg(i + 1), text);
        else
            settings.setValue(QStringLiteral("File%1").arg(i + 1), path);
    }
    settings.endGroup();
    settings.sync();
}

QString RecentFileList::MenuText(int index, int maxLength) const
{
    QString shown = AbbreviatePath((*this)[index], maxLength, QDir::homePath());
    // Doubled after shortening, so maxLength counts characters as displayed and no pair is cut.
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

QString AbbreviatePath(const QString& path, int maxLength, const QString& homeDir)
{
    QString full = path;
    const QString home = QDir::cleanPath(homeDir);
    // The slash in the test keeps "/home/ann2" from becoming "~2" when the home is "/home/ann"; a
    // home of "/" is left alone.
    if (home.size() > 1 && (full == home || full.startsWith(home + QLatin1Char('/'))))
        full = QLatin1Char('~') + full.mid(home.size());
    if (full.size() <= maxLength)
        return full;

    const qsizetype lastSlash = full.lastIndexOf(QLatin1Char('/'));
    if (lastSlash < 0)
        return full;
    const QString name = full.mid(lastSlash + 1);
    // The head that stays in front of the ellipsis: the root ("/") or "~/" and
    // the first directory, the way such menus show where a path starts.
    const qsizetype firstSlash = full.indexOf(QLatin1Char('/'), full.startsWith(QLatin1Char('/')) ? 1 : 0);
    if (firstSlash < 0)
        return name;
    const QString head = full.left(firstSlash + 1);
    const QString ellipsis = QStringLiteral(".../");
    if (head.size() + ellipsis.size() + name.size() > maxLength)
        return name;

    // Add whole directories from the end for as long as they fit.
    QString tail = name;
    qsizetype end = lastSlash;
    // With maxLength 25, "/home/u/a/b/img/logo.snarv" (26) starts at 6 + 4 + 10 = 20; "img/" makes
    // 24, "b/" would make 26, so the result is "/home/.../img/logo.snarv".
    while (end > firstSlash) {
        const qsizetype start = full.lastIndexOf(QLatin1Char('/'), end - 1);
        const QString dir = full.mid(start + 1, end - start);
        if (start < firstSlash || head.size() + ellipsis.size() + dir.size() + tail.size() > maxLength)
            break;
        tail = dir + tail;
        end = start;
    }
    if (end <= firstSlash)
        return head + tail;
    return head + ellipsis + tail;
}

} // namespace vantrel

#pragma once

#include <QString>
#include <QStringList>

class QSettings;

namespace vantrel {

/// The recently opened files, newest first, kept in the settings under
/// `section` as File1 .. FileN.
class RecentFileList {
public:
    RecentFileList(QString section, int capacity);

    int Count() const { return static_cast<int>(m_entries.size()); }
    bool IsEmpty() const { return m_entries.isEmpty(); }
    const QString& operator[](int index) const { return m_entries[index]; }

    /// Puts `path` first; an equal entry moves up, the oldest falls out when full.
    void Add(const QString& path);
    void Remove(int index);

    void ReadList(QSettings& settings);
    /// Replaces the section with the current entries.
    void WriteList(QSettings& settings) const;

    /// The menu text of entry `index`: "&1 " and the abbreviated path, with the
    /// path's own '&' characters doubled so that they show.
    QString MenuText(int index, int maxLength) const;

private:
    QString m_strSection;
    int m_nCapacity;
    QStringList m_entries;
};

/// `path` shortened to at most `maxLength` characters for a menu: the home
/// directory shown as "~", and when that is still too long, the directories
/// in the middle replaced by "..." ("/home/.../img/logo.snarv"), as many of
/// the last ones kept as fit. The file name is always kept whole, even when it
/// alone is longer.
QString AbbreviatePath(const QString& path, int maxLength, const QString& homeDir);

} // namespace vantrel

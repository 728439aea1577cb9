// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include <QString>

class QSettings;

namespace vantrel {

/// The recently opened files, newest first, kept in the settings under
/// `section` as File1 .. FileN. Paths are bytes, as the file system has them: a
/// name that is not valid UTF-8 (a Latin-1 "caf\xE9.snarv") opens again exactly.
class RecentFileList {
public:
    RecentFileList(QString section, int capacity);

    int Count() const { return static_cast<int>(m_entries.size()); }
    bool IsEmpty() const { return m_entries.empty(); }
    /// Entry `index` as it is shown: bytes that are not UTF-8 as replacement characters.
    QString operator[](int index) const;
    /// Entry `index`'s path, the bytes to open.
    const std::string& PathAt(int index) const { return m_entries[static_cast<std::size_t>(index)]; }

    /// Puts `path` first; an equal entry moves up, the oldest falls out when full.
    void Add(const std::string& path);
    /// The same for a path given as text, in the file system's encoding.
    void Add(const QString& path);
    void Remove(int index);

    void ReadList(QSettings& settings);
    /// Replaces the section with the current entries: a path that is valid UTF-8
    /// as text, any other as its bytes (QSettings' byte arrays), which ReadList
    /// takes back as they were.
    void WriteList(QSettings& settings) const;

    /// The menu text of entry `index`: "&1 " and the abbreviated path, with the
    /// path's own '&' characters doubled so that they show.
    QString MenuText(int index, int maxLength) const;

private:
    QString m_strSection;
    int m_nCapacity;
    std::vector<std::string> m_entries;
};

/// `path` shortened to at most `maxLength` characters for a menu: the home
/// directory shown as "~", and when that is still too long, the directories
/// in the middle replaced by "..." ("/home/.../img/logo.snarv"), as many of
/// the last ones kept as fit. The file name is always kept whole, even when it
/// alone is longer.
QString AbbreviatePath(const QString& path, int maxLength, const QString& homeDir);

} // namespace vantrel

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/NameEncodings.h"

#include <algorithm>

#include <QByteArray>
#include <QSettings>
#include <QString>

namespace vantrel {

// Supplies the table of code pages and keeps a short list of archive paths, each with its chosen
// page. Read fills the list from the settings and Choose edits it in memory only, so a choice
// lasts beyond the program once Write has stored it. Both keep one entry per path, newest first.
std::span<const NameEncoding> NameEncodings()
{
    // Static storage keeps the returned span valid after the call.
    static constexpr NameEncoding kEncodings[] = {
        {"&Automatic", "auto",
         "Show names in the code page that all of the archive's names read best in, chosen for each archive."},
        {"UTF-8", "UTF-8", "Show names as UTF-8, for archives made on Linux or macOS."},
        {"Western (Windows-1252)", "CP1252", "Show names as Windows-1252, for archives made on Western Windows."},
        {"Japanese (Shift-JIS, CP932)", "CP932", "Show names as Shift-JIS, for archives made on Japanese Windows."},
        {"Chinese Simplified (GBK, CP936)", "CP936",
         "Show names as GBK, for archives made on Simplified Chinese Windows."},
        {"Korean (CP949)", "CP949", "Show names as CP949, for archives made on Korean Windows."},
        {"Chinese Traditional (Big5, CP950)", "CP950",
         "Show names as Big5, for archives made on Traditional Chinese Windows."},
    };
    return kEncodings;
}

namespace {
const QString kHandChosenSection = QStringLiteral("Name Encodings");
} // namespace

std::optional<std::string> HandChosenEncodings::PageFor(const std::string& path) const
{
    for (const auto& [archive, page] : m_entries)
        if (archive == path)
            return page;
    return std::nullopt;
}

void HandChosenEncodings::Choose(const std::string& path, const std::string& page)
{
    // Erasing first keeps paths unique and moves a repeated choice to the front; it is also what
    // makes "auto" forget a path.
    std::erase_if(m_entries, [&](const auto& entry) { return entry.first == path; });
    if (path.empty() || page == "auto")
        return;
    m_entries.insert(m_entries.begin(), {path, page});
    // The oldest entries drop off the end: with capacity 2, choosing C over [B, A] leaves [C, B].
    // A negative capacity counts as 0.
    if (m_entries.size() > static_cast<std::size_t>(std::max(m_nCapacity, 0)))
        m_entries.resize(static_cast<std::size_t>(std::max(m_nCapacity, 0)));
}

void HandChosenEncodings::Read(QSettings& settings)
{
    m_entries.clear();
    settings.beginGroup(kHandChosenSection);
    for (int i = 1; i <= m_nCapacity; ++i) {
        // A path is kept as its bytes: a name that is not UTF-8 finds its archive again.
        const std::string path = settings.value(QStringLiteral("Archive%1").arg(i)).toByteArray().toStdString();
        const std::string page = settings.value(QStringLiteral("Page%1").arg(i)).toString().toStdString();
        // Incomplete pairs are skipped without ending the loop, and of duplicate paths the lowest
        // number, the newest, wins.
        if (!path.empty() && !page.empty() && !PageFor(path))
            m_entries.emplace_back(path, page);
    }
    settings.endGroup();
}

void HandChosenEncodings::Write(QSettings& settings) const
{
    // Without this, shrinking from 3 entries to 2 would leave Archive3 and Page3 behind for the
    // next Read.
    settings.remove(kHandChosenSection);
    settings.beginGroup(kHandChosenSection);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const QString number = QString::number(i + 1);
        settings.setValue(QStringLiteral("Archive") + number, QByteArray::fromStdString(m_entries[i].first));
        settings.setValue(QStringLiteral("Page") + number, QString::fromStdString(m_entries[i].second));
    }
    settings.endGroup();
    settings.sync();
}

} // namespace vantrel

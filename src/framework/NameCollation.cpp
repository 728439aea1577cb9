// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/NameCollation.h"

#include <algorithm>
#include <numeric>

namespace vantrel {

namespace {

// Sorts names by turning each into a collation key and then sorting positions, so the names
// themselves never move. The constructor fixes the locale, case and digit handling; Order builds
// the keys and passes them to OrderByKeys, which needs no collator.
QLocale CollationLocale()
{
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C) // the C locale knows no collation worth the name
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

NameCollation::NameCollation() : m_collator(CollationLocale())
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(true);
}

std::vector<std::size_t> NameCollation::Order(const std::vector<QString>& shown,
                                              const std::vector<std::string_view>& bytes) const
{
    // The keys are made once per name, not once per comparison.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(shown.size());
    for (const QString& name : shown)
        keys.push_back(m_collator.sortKey(name));
    return OrderByKeys(keys, bytes);
}

std::vector<std::size_t> NameCollation::OrderByKeys(const std::vector<QCollatorSortKey>& keys,
                                                    const std::vector<std::string_view>& bytes)
{
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // `bytes` must be at least as long as `keys`, since the indexing is unchecked. When "Docs" and
    // "docs" have equal keys, 'D' (0x44) puts "Docs" first; full ties keep their input order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int c = keys[a].compare(keys[b]);
        if (c != 0)
            return c < 0;
        return bytes[a] < bytes[b];
    });
    return order;
}

} // namespace vantrel

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include <QCollator>
#include <QString>

namespace vantrel {

/// The order in which names are shown, in the file list, the folder tree and
/// the folder picker alike: the way a file manager orders them, by the user's
/// locale, ignoring letter case, with digit runs taken as numbers (file2
/// before file10). Names that the collator holds equal ("Docs" and "docs")
/// are ordered by their bytes, so the order never depends on where they came from.
class NameCollation {
public:
    NameCollation();

    /// The positions 0 .. n-1 of the names, in name order. `shown[i]` is the
    /// name as the user reads it, `bytes[i]` as it is stored; both lists are
    /// equally long.
    std::vector<std::size_t> Order(const std::vector<QString>& shown,
                                   const std::vector<std::string_view>& bytes) const;

    /// The key Order compares a name by, `shown` as the user reads it.
    QCollatorSortKey SortKey(const QString& shown) const { return m_collator.sortKey(shown); }
    /// Order from keys made by SortKey: a long list of names need not be held
    /// as strings while it is ordered.
    static std::vector<std::size_t> OrderByKeys(const std::vector<QCollatorSortKey>& keys,
                                                const std::vector<std::string_view>& bytes);

private:
    QCollator m_collator;
};

} // namespace vantrel

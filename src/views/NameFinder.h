// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "catalog/Catalog.h"

namespace vantrel {

/// Finds the stored files of a whole archive by a part of their name, as the
/// list's find field does at every keystroke. Made once per archive: every
/// name is read, folded and put in the list's name order here, so that a
/// search is one scan over one block of folded names (about 16 MB for a
/// million names) and never decodes, folds or orders anything again.
class NameFinder {
public:
    /// Reads the names of `catalog`, which must outlive the finder or be
    /// noticed as changed (IsFor) before the finder is asked for a record.
    explicit NameFinder(const Catalog& catalog);

    /// Whether the finder was made from `catalog` as it is now.
    bool IsFor(const Catalog& catalog) const { return &catalog == m_catalog && catalog.Stamp() == m_stamp; }

    /// `text` as the names are compared with it: case folded, in UTF-8.
    static std::string Folded(const QString& text);

    /// The positions in name order of every file whose name contains `folded`
    /// (made by Folded, not empty), ascending.
    std::vector<std::uint32_t> Find(std::string_view folded) const;
    /// The same, looked for only among `among` (positions, ascending), as when
    /// the text has grown: a name holding the longer text holds the shorter.
    std::vector<std::uint32_t> Find(std::string_view folded, const std::vector<std::uint32_t>& among) const;

    /// The record at position `position` of name order; null once the catalog
    /// holds another archive's records (a load taken, or broken off while being taken).
    const FileRecord* RecordAt(std::uint32_t position) const;
    /// The size of the file at `position` (< FileCount()), while IsFor holds:
    /// in name order beside the others, for adding up a million found files.
    std::int32_t SizeAt(std::uint32_t position) const { return m_sizes[position]; }
    const Catalog& GetCatalog() const { return *m_catalog; }
    /// The number of stored files, which is the number of positions.
    std::size_t FileCount() const { return m_order.size(); }

    /// How many places a search tries at once.
    static constexpr std::size_t kBlock = 16;

private:
    const Catalog* m_catalog;
    std::uint64_t m_stamp;
    std::vector<std::uint32_t> m_order;  ///< record index of each position in name order
    std::vector<std::int32_t> m_sizes;   ///< the file's size at each position
    std::string m_folded;                ///< the folded names in name order, each followed by a NUL
    std::vector<std::uint32_t> m_starts; ///< where each position's name begins in m_folded, then its size
};

} // namespace vantrel

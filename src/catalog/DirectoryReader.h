// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/LoadStream.h"
#include "catalog/Catalog.h"
#include "encodings/CodePage.h"

namespace vantrel {

/// One directory entry as the reader meets it.
struct DirectoryEntry {
    std::int32_t nFileNumber = 0;  ///< zero-based index in the directory
    std::int32_t nSize = 0;        ///< length in bytes as the directory states it
    std::int32_t nPosition = 0;    ///< offset of the first byte, relative to the data start
    std::string_view storedName;   ///< the name field up to its first NUL; valid during the call
    std::string_view nameField;    ///< the whole name field, its L + 1 bytes; valid during the call
};

/// Where the entries read by VisitDirectory go, one at a time.
class DirectoryVisitor {
public:
    virtual ~DirectoryVisitor() = default;

    /// Before the first entry, when the header counts any: the count, which
    /// the file has room for.
    virtual void Expect(std::size_t entries) { (void)entries; }
    virtual void Entry(const DirectoryEntry& entry) = 0;
};

/// Reads an archive's entry count and directory, handing each entry to
/// `visitor` in directory order. Never reads the data area. `fileCount` gets the
/// header's count as stored and `dataStart` the data area's offset as far as the
/// directory has been read. A file that cannot hold the directory it announces
/// (shorter than the count, a positive count of entries that would not fit in it
/// at 9 bytes each, or a first name that runs past its end) throws
/// FormatError::NotAnArchive before any entry is visited. A directory that ends
/// early, a name length with its top bit set or a later name field that runs past
/// the end of the file throws a FormatError naming the file and the entry; the
/// entries before it have been visited and both numbers keep the values reached.
void VisitDirectory(LoadStream& in, std::int32_t& fileCount, std::int32_t& dataStart,
                    DirectoryVisitor& visitor);

/// Clears the catalog and reads an archive's entry count and directory into it,
/// through VisitDirectory: the records read before a damage stay. Names are split
/// in `codePage`; under Automatic (CodePage::Auto()) in the page that a
/// CodePageDetector chooses from all of the archive's names, before any is split.
/// The catalog's m_codePage says which page that was.
void ReadDirectory(LoadStream& in, Catalog& catalog, const CodePage& codePage);

} // namespace vantrel

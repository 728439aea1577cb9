// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/Catalog.h"
#include "catalog/DirectoryReader.h"
#include "cli/DirectoryDamage.h"
#include "encodings/CodePage.h"
#include "unpack/MemberSelection.h"
#include "unpack/StoredRangeCheck.h"

namespace vantrel {

class OutputBuffer;

/// Reads the archive's directory from its start, handing every entry to the
/// visitor and setting the header's count and the data start as VisitDirectory
/// does. Returns the damage that ended the directory early, if any.
using DirectorySource =
    std::function<std::optional<DirectoryDamage>(DirectoryVisitor&, std::int32_t& fileCount, std::int32_t& dataStart)>;

/// What a listing shows of each entry.
enum class ListingForm {
    Table,     ///< `unsnarv -l`: the table with its numbers
    NamesOnly, ///< `unsnarv -1`: the stored paths alone, one a line, as the table shows them but with '/' between folders
    NulNames,  ///< `unsnarv -0`: the stored names byte for byte, each ended by a NUL
};

/// How the listings show a piece of a stored path (a folder path or a name):
/// decoded from `codePage` and made safe for a terminal (ForTerminal).
std::string ShownPiece(std::string_view bytes, const CodePage& codePage);

/// The first reading of a listing: the numbers of its header, and the page its
/// names are read in: `codePage`, or under Automatic the one a CodePageDetector
/// chooses from all names, as ReadDirectory chooses it. A file that is no
/// archive says so in `noArchive`; a listing leaves any other damage to its
/// second reading, which lists the rows before it. `damage` is whatever ended
/// this reading early, no archive or other.
struct ListingOutline {
    std::int32_t fileCount = 0;
    std::int32_t dataStart = 0;
    CodePage codePage = CodePage::Auto(); ///< never Automatic once read
    bool automatic = false;               ///< Automatic chose `codePage`
    std::optional<DirectoryDamage> noArchive;
    std::optional<DirectoryDamage> damage;
};
ListingOutline ReadListingOutline(const DirectorySource& readDirectory, const CodePage& codePage);

/// The table of `unsnarv -l` after ReadListingOutline: the archive's path, entry
/// count, data start and code page (with "(automatic)" when Automatic chose it),
/// one row per entry that `selection` chooses in directory order (number,
/// position, size, stored path), then the number of those files and their total
/// size. Names are split and decoded in the outline's page, which `selection`
/// must read them in too. Rows go out as the directory is read again, so a
/// listing of any length takes little memory. Returns the damage of this
/// reading, the rows before it listed. Every entry read, chosen or not, is added
/// to `check`. ListingForm::NamesOnly puts out nothing but the chosen entries'
/// stored paths, a line each (ListedPath), ListingForm::NulNames their stored
/// names as they are, each followed by a NUL. Where `selection` wants the
/// archive's stored names, the directory is read once more before, for them.
std::optional<DirectoryDamage> WriteTextListing(OutputBuffer& out, const std::string& archivePath,
                                                const DirectorySource& readDirectory, const ListingOutline& outline,
                                                MemberSelection& selection, StoredDataCheck& check,
                                                ListingForm form = ListingForm::Table);

/// The same as one JSON object:
/// {"archive", "entries", "dataStart", "codePage", "folders": [...], "files":
/// [{"number", "path", "name", "folder", "size", "position"}]}: "codePage" is
/// the page the names were read in (the catalog's m_codePage, which `codePage`
/// is), "path" the whole stored path as the table shows it, "folder" null for a
/// record without a folder; "files" holds the records `selection` chooses.
/// Every record is added to `check`.
void WriteJsonListing(OutputBuffer& out, const std::string& archivePath, const Catalog& catalog,
                      const CodePage& codePage, MemberSelection& selection, StoredDataCheck& check);

} // namespace vantrel

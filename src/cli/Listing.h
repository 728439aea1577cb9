#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/CodePage.h"
#include "catalog/Catalog.h"
#include "catalog/DirectoryReader.h"

namespace vantrel {

class OutputBuffer;

/// Reads the archive's directory from its start, handing every entry to the
/// visitor and setting the header's count and the data start as VisitDirectory
/// does. Returns the message of the damage that ended the directory early, if any.
using DirectorySource =
    std::function<std::optional<std::string>(DirectoryVisitor&, std::int32_t& fileCount, std::int32_t& dataStart)>;

/// The table of `unsnarv -l`: the archive's path, entry count, data start and code
/// page, one row per entry in directory order (number, position, size, stored
/// path), then the number of files and their total size. Names are split and
/// decoded with `codePage`; under Automatic with the page a CodePageDetector
/// chooses from all names on the first reading, which the header names
/// ("Code page: Japanese, CP932 (automatic)"). Rows go out as the directory is
/// read, so a listing of any length takes little memory; `readDirectory` is
/// called twice. Returns the damage of the second reading: the rows before it
/// are listed.
std::optional<std::string> WriteTextListing(OutputBuffer& out, const std::string& archivePath,
                                            const DirectorySource& readDirectory, const CodePage& codePage);

/// The same as one JSON object:
/// {"archive", "entries", "dataStart", "codePage", "folders": [...], "files": [{"number",
/// "name", "folder", "size", "position"}]}, "folder" being null for a record without a
/// folder. `codePage` is the one the catalog was read with (its m_codePage).
void WriteJsonListing(OutputBuffer& out, const std::string& archivePath, const Catalog& catalog,
                      const CodePage& codePage);

} // namespace vantrel

#pragma once

#include <string>

#include "base/CodePage.h"
#include "catalog/Catalog.h"

namespace vantrel {

class OutputBuffer;

/// The table of `unsnarv -l`: the archive's path, entry count and data start, one
/// row per record in directory order (number, position, size, stored path), then
/// the number of files and their total size. Names are decoded with `codePage`.
void WriteTextListing(OutputBuffer& out, const std::string& archivePath, const Catalog& catalog,
                      const CodePage& codePage);

/// The same as one JSON object:
/// {"archive", "entries", "dataStart", "folders": [...], "files": [{"number", "name",
/// "folder", "size", "position"}]}, "folder" being null for a record without a folder.
void WriteJsonListing(OutputBuffer& out, const std::string& archivePath, const Catalog& catalog,
                      const CodePage& codePage);

} // namespace vantrel

#pragma once

#include "base/CodePage.h"
#include "base/LoadStream.h"
#include "catalog/Catalog.h"

namespace vantrel {

/// Clears the catalog and reads an archive's entry count and directory into it.
/// Never reads the data area. A directory that ends early, a name length with
/// its top bit set or a name field that runs past the end of the file throws a
/// FormatError naming the file and the entry; the records read before stay.
void ReadDirectory(LoadStream& in, Catalog& catalog, const CodePage& codePage = CurrentCodePage());

} // namespace vantrel

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "unpack/StoredFileCopy.h"

namespace vantrel {

class Document;
class FileListView;

/// The open archive's path as the file system spells it.
std::string ArchivePathOf(const Document& document);

/// Where the stored file of a list row lies, taken from the row as the list shows
/// it: the catalog's data start, the "Position" column read back as a number
/// (leading blanks and a sign allowed, up to the first character that is no
/// digit), and the row's item data, its size.
StoredRange RangeOfItem(const FileListView& list, int item);

} // namespace vantrel

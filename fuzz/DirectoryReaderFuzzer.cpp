// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as an archive: the reader must either load them or throw a
// FormatError, and whatever it loaded must keep the catalog's invariants. Every
// stored name it read is then decoded and made a file name in the page the input
// picked: valid UTF-8 both, with exactly the separators and ".." pieces that the
// searches found in the bytes, and file names that are plain names.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "FuzzPages.h"
#include "base/Error.h"
#include "catalog/DirectoryReader.h"
#include "encodings/MultiByte.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

std::size_t Separators(std::string_view utf8)
{
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return c == '\\' || c == '/'; }));
}

void CheckReadable(const std::string& stored, const vantrel::CodePage& page)
{
    using namespace vantrel;
    const std::string shown = page.ToUtf8(stored);
    Check(IsValidUtf8(shown));
    Check(shown.find('\0') == std::string::npos);
    const std::vector<std::string_view> pieces = SplitPathPieces(stored, page);
    Check(Separators(shown) + 1 == pieces.size());
    for (std::string_view piece : pieces) {
        Check((page.ToUtf8(piece) == "..") == (piece == ".."));
        const std::string name = page.ToFileName(piece);
        Check(IsValidUtf8(name));
        Check(name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos);
        Check(name != "." && name != ".." && name.empty() == piece.empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vantrel;
    fuzz::InMemoryFile input(data, size);
    // The first byte picks the code page and the stream's buffer size, so both
    // single- and double-byte splitting and odd refills get exercised.
    const CodePage& page = fuzz::PickPage(size ? data[0] : 0);
    const std::size_t bufferSize = size ? 1 + data[size - 1] % 64 : 4096;

    Catalog catalog;
    File file = File::OpenForReading(input.Path());
    LoadStream in(file, bufferSize);
    try {
        ReadDirectory(in, catalog, page);
    } catch (const FormatError&) {
    }

    std::uint32_t running = 0;
    for (std::size_t k = 0; k < catalog.m_fileList.size(); ++k) {
        const FileRecord& r = catalog.m_fileList[k];
        Check(r.nPosition == static_cast<std::int32_t>(running));
        running += static_cast<std::uint32_t>(r.nSize);
        if (r.posFolder) {
            Check(*r.posFolder < catalog.m_folderList.size());
            Check(catalog.FindFolder(catalog.m_folderList[*r.posFolder]) == r.posFolder);
        }
        // Nothing was read beyond the file: every name byte came from the input.
        const std::string_view name = catalog.NameOf(r);
        Check(name.size() <= size);
        const std::string* folder = catalog.FolderPathOf(r);
        CheckReadable(folder ? *folder + std::string(name) : std::string(name), page);
    }
    Check(catalog.m_fileList.size() <= size / 9 + 1);
    return 0;
}

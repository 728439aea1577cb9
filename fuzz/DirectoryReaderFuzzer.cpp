// Arbitrary bytes as an archive: the reader must either load them or throw a
// FormatError, and whatever it loaded must keep the catalog's invariants.
#include <cstdint>
#include <cstdlib>

#include "FuzzInput.h"
#include "base/Error.h"
#include "catalog/DirectoryReader.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vantrel;
    fuzz::InMemoryFile input(data, size);
    // The first byte picks the code page and the stream's buffer size, so both
    // single- and double-byte splitting and odd refills get exercised.
    static const CodePage pages[] = {CodePage::Auto(), CodePage::FromName("CP932"), CodePage::FromName("CP950")};
    const CodePage& page = pages[size ? data[0] % 3 : 0];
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
        Check(r.nFileNumber == static_cast<std::int32_t>(k));
        Check(r.nPosition == static_cast<std::int32_t>(running));
        running += static_cast<std::uint32_t>(r.nSize);
        if (r.posFolder) {
            Check(*r.posFolder < catalog.m_folderList.size());
            Check(catalog.FindFolder(catalog.m_folderList[*r.posFolder]) == r.posFolder);
        }
        // Nothing was read beyond the file: every name byte came from the input.
        Check(r.strName.size() <= size);
    }
    Check(catalog.m_fileList.size() <= size / 9 + 1);
    return 0;
}

#include "cli/Listing.h"

#include <cstdint>
#include <vector>

#include "cli/DisplayText.h"
#include "cli/OutputBuffer.h"

namespace vantrel {

namespace {

constexpr std::size_t kNumberWidth = 10;
constexpr std::size_t kOffsetWidth = 11; // room for -2147483648

// Folders are decoded once each, not once per record: an archive of a million
// files typically has far fewer folders.
std::vector<std::string> DecodeFolders(const Catalog& catalog, const CodePage& codePage, bool forTerminal)
{
    std::vector<std::string> decoded;
    decoded.reserve(catalog.m_folderList.size());
    for (const std::string& folder : catalog.m_folderList) {
        std::string text = codePage.ToUtf8(folder);
        decoded.push_back(forTerminal ? ForTerminal(text) : std::move(text));
    }
    return decoded;
}

void PutRule(OutputBuffer& out)
{
    out.Put(std::string(kNumberWidth, '-'));
    out.Put("  ");
    out.Put(std::string(kOffsetWidth, '-'));
    out.Put("  ");
    out.Put(std::string(kOffsetWidth, '-'));
    out.Put("  -----------\n");
}

} // namespace

void WriteTextListing(OutputBuffer& out, const std::string& archivePath, const Catalog& catalog,
                      const CodePage& codePage)
{
    out.Put("Archive: ");
    out.Put(ForTerminal(CodePage::Auto().ToUtf8(archivePath)));
    out.Put("\nEntries: ");
    out.PutNumber(catalog.m_nFileCount);
    out.Put(", data start: ");
    out.PutNumber(catalog.m_nDataStart);
    out.Put("\n\n");

    out.Put("    Number     Position         Size  Stored path\n");
    PutRule(out);

    const std::vector<std::string> folders = DecodeFolders(catalog, codePage, true);
    std::int64_t totalSize = 0;
    for (const FileRecord& record : catalog.m_fileList) {
        out.PutNumber(record.nFileNumber, kNumberWidth);
        out.Put("  ");
        out.PutNumber(record.nPosition, kOffsetWidth);
        out.Put("  ");
        out.PutNumber(record.nSize, kOffsetWidth);
        out.Put("  ");
        if (record.posFolder)
            out.Put(folders[*record.posFolder]);
        out.Put(ForTerminal(codePage.ToUtf8(record.strName)));
        out.Put('\n');
        totalSize += record.nSize;
    }

    PutRule(out);
    out.Put(std::string(kNumberWidth + 2 + kOffsetWidth + 2, ' '));
    out.PutNumber(totalSize, kOffsetWidth);
    out.Put("  ");
    out.PutNumber(catalog.m_fileList.size());
    out.Put(catalog.m_fileList.size() == 1 ? " file\n" : " files\n");
}

void WriteJsonListing(OutputBuffer& out, const std::string& archivePath, const Catalog& catalog,
                      const CodePage& codePage)
{
    out.Put("{\n  \"archive\": ");
    PutJsonString(out, CodePage::Auto().ToUtf8(archivePath));
    out.Put(",\n  \"entries\": ");
    out.PutNumber(catalog.m_nFileCount);
    out.Put(",\n  \"dataStart\": ");
    out.PutNumber(catalog.m_nDataStart);

    const std::vector<std::string> folders = DecodeFolders(catalog, codePage, false);
    out.Put(",\n  \"folders\": [");
    const char* separator = "\n    ";
    for (const std::string& folder : folders) {
        out.Put(separator);
        PutJsonString(out, folder);
        separator = ",\n    ";
    }
    out.Put(folders.empty() ? "],\n" : "\n  ],\n");

    out.Put("  \"files\": [");
    separator = "\n    ";
    for (const FileRecord& record : catalog.m_fileList) {
        out.Put(separator);
        out.Put("{\"number\": ");
        out.PutNumber(record.nFileNumber);
        out.Put(", \"name\": ");
        PutJsonString(out, codePage.ToUtf8(record.strName));
        out.Put(", \"folder\": ");
        if (record.posFolder)
            PutJsonString(out, folders[*record.posFolder]);
        else
            out.Put("null");
        out.Put(", \"size\": ");
        out.PutNumber(record.nSize);
        out.Put(", \"position\": ");
        out.PutNumber(record.nPosition);
        out.Put('}');
        separator = ",\n    ";
    }
    out.Put(catalog.m_fileList.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

} // namespace vantrel

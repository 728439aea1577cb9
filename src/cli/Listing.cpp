// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Listing.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "catalog/StoredName.h"
#include "cli/DisplayText.h"
#include "cli/OutputBuffer.h"
#include "encodings/CodePageDetector.h"

namespace vantrel {

namespace {

constexpr std::size_t kNumberWidth = 10;
constexpr std::size_t kOffsetWidth = 11; // room for -2147483648

// Folders are decoded once each, not once per record: an archive of a million
// files typically has far fewer folders.
std::vector<std::string> DecodeFolders(const Catalog& catalog, const CodePage& codePage)
{
    std::vector<std::string> decoded;
    decoded.reserve(catalog.m_folderList.size());
    for (const std::string& folder : catalog.m_folderList)
        decoded.push_back(codePage.ToUtf8(folder));
    return decoded;
}

/// `value` right-aligned in the `width` bytes at `field`; every 32-bit value
/// fits the listing's widths.
void FormatRightAligned(char* field, std::size_t width, std::int32_t value)
{
    std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                     "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                     "8081828384858687888990919293949596979899";
    char* at = field + width;
    while (magnitude >= 100) {
        const std::uint32_t pair = magnitude % 100 * 2;
        magnitude /= 100;
        *--at = kPairs[pair + 1];
        *--at = kPairs[pair];
    }
    if (magnitude >= 10) {
        *--at = kPairs[magnitude * 2 + 1];
        *--at = kPairs[magnitude * 2];
    } else {
        *--at = static_cast<char>('0' + magnitude);
    }
    if (value < 0)
        *--at = '-';
    std::fill(field, at, ' ');
}

/// One row of the table; `folder` is shown as it is, `name` decoded. A row whose
/// name is plain ASCII, as nearly all are, is formatted in place in one piece: a
/// million rows cost no more than the bytes.
void PutRow(OutputBuffer& out, const DirectoryEntry& entry, std::string_view folder, std::string_view name,
            const CodePage& codePage, bool asciiAsItself)
{
    constexpr std::size_t kNumbers = kNumberWidth + 2 + kOffsetWidth + 2 + kOffsetWidth + 2;
    const std::size_t length = kNumbers + folder.size() + name.size() + 1;
    char* row = asciiAsItself && IsPrintableAscii(name) ? out.Room(length) : nullptr;
    if (!row) {
        out.PutNumber(entry.nFileNumber, kNumberWidth);
        out.Put("  ");
        out.PutNumber(entry.nPosition, kOffsetWidth);
        out.Put("  ");
        out.PutNumber(entry.nSize, kOffsetWidth);
        out.Put("  ");
        out.Put(folder);
        out.Put(ShownPiece(name, codePage));
        out.Put('\n');
        return;
    }
    char* at = row;
    const auto field = [&](std::size_t width, std::int32_t value) {
        FormatRightAligned(at, width, value);
        at[width] = ' ';
        at[width + 1] = ' ';
        at += width + 2;
    };
    field(kNumberWidth, entry.nFileNumber);
    field(kOffsetWidth, entry.nPosition);
    field(kOffsetWidth, entry.nSize);
    at = std::copy(folder.begin(), folder.end(), at);
    at = std::copy(name.begin(), name.end(), at);
    *at = '\n';
    out.Advance(length);
}

/// `text` with every backslash put out as '/', as ListedPath makes it.
void PutWithSlashes(OutputBuffer& out, std::string_view text)
{
    if (char* room = out.Room(text.size())) {
        std::replace_copy(text.begin(), text.end(), room, '\\', '/');
        out.Advance(text.size());
        return;
    }
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find('\\', from);
        if (at == std::string_view::npos) {
            out.Put(text.substr(from));
            return;
        }
        out.Put(text.substr(from, at - from));
        out.Put('/');
        from = at + 1;
    }
}

/// One line of `unsnarv -1`: the stored path as the table shows it, '/'
/// between its folders (ListedPath), so that the line is an operand again.
void PutName(OutputBuffer& out, std::string_view folder, std::string_view name, const CodePage& codePage,
             bool asciiAsItself)
{
    PutWithSlashes(out, folder);
    if (asciiAsItself && IsPrintableAscii(name))
        PutWithSlashes(out, name);
    else
        PutWithSlashes(out, ShownPiece(name, codePage));
    out.Put('\n');
}

// The first reading of a listing that wants the stored names beforehand.
class NameLearner : public DirectoryVisitor {
public:
    explicit NameLearner(MemberSelection& selection) : m_selection(selection) {}
    void Entry(const DirectoryEntry& entry) override { m_selection.LearnStoredName(entry.storedName); }

private:
    MemberSelection& m_selection;
};

// The first reading of the directory: its numbers, and under Automatic every
// name for the detector, which chooses the page before any row is split.
class NameDetector : public DirectoryVisitor {
public:
    explicit NameDetector(CodePageDetector* detector) : m_detector(detector) {}
    void Entry(const DirectoryEntry& entry) override
    {
        if (m_detector)
            m_detector->Add(entry.storedName);
    }

private:
    CodePageDetector* m_detector;
};

// The second: a row for every entry as it is read, and the footer's sums.
class RowPrinter : public DirectoryVisitor {
public:
    RowPrinter(OutputBuffer& out, const CodePage& codePage, MemberSelection& selection, StoredDataCheck& check,
               std::int32_t dataStart, ListingForm form)
        : m_out(out), m_codePage(codePage), m_asciiAsItself(codePage.ShowsAsciiAsItself()), m_selection(selection),
          m_check(check), m_dataStart(dataStart), m_form(form)
    {
    }

    void Entry(const DirectoryEntry& entry) override
    {
        m_check.Add({m_dataStart, entry.nPosition, entry.nSize});
        if (!m_selection.Takes(entry.storedName))
            return;
        ++m_files;
        m_totalSize += entry.nSize;
        if (m_form == ListingForm::NulNames) {
            m_out.Put(entry.storedName);
            m_out.Put('\0');
            return;
        }
        // The stored path shown is the stored name: split and decoded in two
        // parts only where decoding could show it differently from its bytes.
        if (m_asciiAsItself && IsPrintableAscii(entry.storedName)) {
            Put(entry, {}, entry.storedName);
            return;
        }
        const StoredNameParts parts = SplitStoredName(entry.storedName, m_codePage);
        std::string_view folder;
        if (parts.folder) {
            // Decoded once for a run of records in the same folder.
            if (!m_hasFolder || m_folder != *parts.folder) {
                m_folder.assign(*parts.folder);
                m_shownFolder = ShownPiece(m_folder, m_codePage);
                m_hasFolder = true;
            }
            folder = m_shownFolder;
        }
        Put(entry, folder, parts.name);
    }

    std::int64_t Files() const { return m_files; }
    std::int64_t TotalSize() const { return m_totalSize; }

private:
    void Put(const DirectoryEntry& entry, std::string_view folder, std::string_view name)
    {
        if (m_form == ListingForm::NamesOnly)
            PutName(m_out, folder, name, m_codePage, m_asciiAsItself);
        else
            PutRow(m_out, entry, folder, name, m_codePage, m_asciiAsItself);
    }

    OutputBuffer& m_out;
    const CodePage& m_codePage;
    bool m_asciiAsItself;
    MemberSelection& m_selection;
    StoredDataCheck& m_check;
    std::int32_t m_dataStart;
    ListingForm m_form;
    bool m_hasFolder = false;
    std::string m_folder;
    std::string m_shownFolder;
    std::int64_t m_files = 0;
    std::int64_t m_totalSize = 0;
};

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

std::string ShownPiece(std::string_view bytes, const CodePage& codePage) { return ForTerminal(codePage.ToUtf8(bytes)); }

ListingOutline ReadListingOutline(const DirectorySource& readDirectory, const CodePage& codePage)
{
    ListingOutline outline;
    CodePageDetector detector;
    NameDetector firstReading(codePage.IsAuto() ? &detector : nullptr);
    outline.damage = readDirectory(firstReading, outline.fileCount, outline.dataStart);
    if (outline.damage && outline.damage->notAnArchive)
        outline.noArchive = outline.damage;
    outline.automatic = codePage.IsAuto();
    outline.codePage = outline.automatic ? detector.Decide() : codePage;
    return outline;
}

std::optional<DirectoryDamage> WriteTextListing(OutputBuffer& out, const std::string& archivePath,
                                                const DirectorySource& readDirectory, const ListingOutline& outline,
                                                MemberSelection& selection, StoredDataCheck& check,
                                                ListingForm form)
{
    // The header shows the data start, which only the end of the directory
    // tells: the outline's reading found the numbers, this one prints the rows
    // as they come. Neither keeps the entries.
    std::int32_t fileCount = 0;
    std::int32_t dataStart = 0;
    if (selection.WantsStoredNames()) {
        // A damage here is met again, and told, by the reading of the rows.
        NameLearner learner(selection);
        readDirectory(learner, fileCount, dataStart);
    }
    RowPrinter rows(out, outline.codePage, selection, check, outline.dataStart, form);
    if (form != ListingForm::Table)
        return readDirectory(rows, fileCount, dataStart);

    out.Put("Archive: ");
    out.Put(ForTerminal(CodePage::Auto().ToUtf8(archivePath)));
    out.Put("\nEntries: ");
    out.PutNumber(outline.fileCount);
    out.Put(", data start: ");
    out.PutNumber(outline.dataStart);
    out.Put("\nCode page: ");
    out.Put(DescribeCodePage(outline.codePage));
    out.Put(outline.automatic ? " (automatic)\n\n" : "\n\n");

    out.Put("    Number     Position         Size  Stored path\n");
    PutRule(out);

    std::optional<DirectoryDamage> damage = readDirectory(rows, fileCount, dataStart);

    PutRule(out);
    out.Put(std::string(kNumberWidth + 2 + kOffsetWidth + 2, ' '));
    out.PutNumber(rows.TotalSize(), kOffsetWidth);
    out.Put("  ");
    out.PutNumber(rows.Files());
    out.Put(rows.Files() == 1 ? " file\n" : " files\n");
    return damage;
}

void WriteJsonListing(OutputBuffer& out, const std::string& archivePath, const Catalog& catalog,
                      const CodePage& codePage, MemberSelection& selection, StoredDataCheck& check)
{
    out.Put("{\n  \"archive\": ");
    PutJsonString(out, CodePage::Auto().ToUtf8(archivePath));
    out.Put(",\n  \"entries\": ");
    out.PutNumber(catalog.m_nFileCount);
    out.Put(",\n  \"dataStart\": ");
    out.PutNumber(catalog.m_nDataStart);
    out.Put(",\n  \"codePage\": ");
    PutJsonString(out, codePage.Name());

    const std::vector<std::string> folders = DecodeFolders(catalog, codePage);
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
    bool anyFile = false;
    for (const FileRecord& record : catalog.m_fileList) {
        check.Add({catalog.m_nDataStart, record.nPosition, record.nSize});
        if (!selection.Landing(catalog.NameOf(record), catalog.FolderPathOf(record)))
            continue;
        anyFile = true;
        out.Put(separator);
        const std::string name = codePage.ToUtf8(catalog.NameOf(record));
        out.Put("{\"number\": ");
        out.PutNumber(catalog.NumberOf(record));
        out.Put(", \"path\": ");
        PutJsonString(out, record.posFolder ? folders[*record.posFolder] + name : name);
        out.Put(", \"name\": ");
        PutJsonString(out, name);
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
    out.Put(anyFile ? "\n  ]\n}\n" : "]\n}\n");
}

} // namespace vantrel

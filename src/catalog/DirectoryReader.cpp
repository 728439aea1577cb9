// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/DirectoryReader.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "base/DigitGroups.h"
#include "base/Error.h"
#include "catalog/StoredName.h"
#include "encodings/CodePageDetector.h"
#include "encodings/MultiByte.h"

namespace vantrel {

namespace {

// Name fields up to this size are read in one piece; longer ones grow only as
// their bytes actually arrive, so a damaged length cannot make us allocate
// memory for bytes the file does not hold.
constexpr std::size_t kNameChunk = 64 * 1024;

// The smallest directory entry: size, name length and the terminator.
constexpr std::uint64_t kMinEntryBytes = 9;

std::string EntryText(std::int32_t k, std::int32_t count)
{
    return "entry " + std::to_string(k) + " of " + std::to_string(count);
}

bool ReadInt32(LoadStream& in, std::int32_t& value)
{
    unsigned char bytes[4];
    if (in.Read(bytes, 4) != 4)
        return false;
    const std::uint32_t u = std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) |
                            (std::uint32_t{bytes[2]} << 16) | (std::uint32_t{bytes[3]} << 24);
    value = static_cast<std::int32_t>(u);
    return true;
}

/// Reads exactly `length` bytes into `field`; false when the file ends first.
bool ReadField(LoadStream& in, std::uint64_t length, std::string& field)
{
    if (length <= kNameChunk) {
        field.resize(length);
        return in.Read(field.data(), length) == length;
    }
    field.clear();
    while (field.size() < length) {
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(kNameChunk, length - field.size()));
        const std::size_t before = field.size();
        field.resize(before + take);
        const std::size_t got = in.Read(field.data() + before, take);
        if (got != take) {
            field.resize(before + got);
            return false;
        }
    }
    return true;
}

std::int32_t Wrap(std::uint32_t value) { return static_cast<std::int32_t>(value); }

/// What the first four bytes announce, and why a file of `length` bytes cannot
/// hold it: every entry takes at least kMinEntryBytes.
std::string CountDoesNotFit(std::int32_t count, std::uint64_t length)
{
    const auto needed = 4 + static_cast<std::uint64_t>(count) * kMinEntryBytes;
    const bool one = count == 1;
    return "Its first 4 bytes announce " + WithDigitGroups(count) + (one ? " entry, which takes" : " entries, which take") +
           " at least " + WithDigitGroups(static_cast<std::int64_t>(needed)) + " bytes; the file has " +
           WithDigitGroups(static_cast<std::int64_t>(length)) + ".";
}


// Builds the catalog's records and folder list from the visited entries; with a
// detector, hands it every stored name as well. Flush must follow the last
// entry, whether the directory ended or broke off.
//
// A record's folder is looked up some folders after the record was read.
// Archivers write a folder's files together, so a record that shares the
// previous record's folder joins its run and costs one comparison. With the
// records of many folders in no order every record starts a run of its own,
// and each lookup would wait for memory twice, for the index's place and for
// the path there: the place of a run is asked for when the run starts, the
// path halfway along, and the lookup made when the ring is full, by which
// time both have arrived. The runs are looked up in the order they were read,
// so the folder list keeps the order of first occurrence.
class CatalogFiller : public DirectoryVisitor {
public:
    CatalogFiller(Catalog& catalog, CodePage codePage, CodePageDetector* detector = nullptr)
        : m_catalog(catalog), m_codePage(std::move(codePage)), m_detector(detector)
    {
    }

    void Expect(std::size_t entries) override { m_catalog.m_fileList.reserve(entries); }

    void Entry(const DirectoryEntry& entry) override
    {
        if (m_detector)
            m_detector->Add(entry.storedName);
        const StoredNameParts parts = SplitStoredName(entry.storedName, m_codePage);
        const std::size_t number = m_catalog.m_fileList.size();
        FileRecord& record = m_catalog.m_fileList.emplace_back();
        record.nSize = entry.nSize;
        record.nPosition = entry.nPosition;
        record.strName = m_catalog.m_names.Add(parts.name);
        if (!parts.folder) {
            m_runOpen = false;
            return;
        }
        if (m_runOpen) {
            FolderRun& newest = m_runs[(m_first + m_pending - 1) % kAhead];
            if (newest.folder == *parts.folder) {
                ++newest.count;
                return;
            }
        }
        if (m_pending == kAhead)
            ResolveOldest();
        FolderRun& run = m_runs[(m_first + m_pending) % kAhead];
        ++m_pending;
        run.folder.assign(*parts.folder);
        run.hash = Catalog::FolderHash(run.folder);
        run.firstRecord = number;
        run.count = 1;
        m_runOpen = true;
        m_catalog.FetchPlaceAhead(run.hash);
        if (m_pending > kPathAhead)
            m_catalog.FetchPathAhead(m_runs[(m_first + m_pending - 1 - kPathAhead) % kAhead].hash);
    }

    /// Looks up the folders of the runs still waiting.
    void Flush()
    {
        while (m_pending > 0)
            ResolveOldest();
        m_runOpen = false;
    }

private:
    // Records in a row that share a folder path, waiting for its lookup.
    struct FolderRun {
        std::string folder;
        std::size_t hash = 0;
        std::size_t firstRecord = 0;
        std::size_t count = 0;
    };
    // The runs read ahead of the lookups, and how many runs ago the path is asked for.
    static constexpr std::size_t kAhead = 16;
    static constexpr std::size_t kPathAhead = kAhead / 2;

    void ResolveOldest()
    {
        const FolderRun& run = m_runs[m_first];
        const std::uint32_t position = m_catalog.AddFolder(run.folder, run.hash);
        for (std::size_t k = run.firstRecord; k < run.firstRecord + run.count; ++k)
            m_catalog.m_fileList[k].posFolder = position;
        m_first = (m_first + 1) % kAhead;
        --m_pending;
    }

    Catalog& m_catalog;
    const CodePage m_codePage;
    CodePageDetector* m_detector;
    FolderRun m_runs[kAhead];
    std::size_t m_first = 0;   // the oldest waiting run
    std::size_t m_pending = 0; // the runs waiting
    bool m_runOpen = false;    // the previous record had a folder: the newest run may go on
};

/// Makes `page`, chosen by Automatic once every name was read, the catalog's code
/// page. The names were split as a single-byte page splits them, at their last
/// byte of '\\', which is where every single-byte page splits them. A double-byte
/// page splits elsewhere only where that byte is a trail byte (CP932's
/// "\x83\x5C" is one character), that is where a folder path does not end with a
/// backslash of its own; the real one before it then depends on the folder path
/// alone, since the name after it holds no such byte. Those records move, and the
/// folder list is made again in record order, as reading with `page` from the
/// start makes it.
void SettleCodePage(Catalog& catalog, const CodePage& page)
{
    catalog.m_codePage = page;
    if (!page.IsDoubleByte())
        return;
    const std::deque<std::string>& folders = catalog.m_folderList;
    std::vector<bool> moves(folders.size());
    bool anyMoves = false;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        moves[i] = !folders[i].empty() && !EndsWithChar(folders[i], '\\', page);
        anyMoves = anyMoves || moves[i];
    }
    if (!anyMoves)
        return;

    const std::deque<std::string> provisional = catalog.TakeFolders();

    // Per provisional folder: where its path really ends in `page`, found once.
    std::vector<std::optional<std::size_t>> lastBackslash(provisional.size());
    for (std::size_t i = 0; i < provisional.size(); ++i)
        if (moves[i])
            lastBackslash[i] = FindLastChar(provisional[i], '\\', page);
    FolderPos last;
    const auto add = [&](std::string_view path) {
        if (!last || catalog.m_folderList[*last] != path)
            last = catalog.AddFolder(path);
        return last;
    };
    for (FileRecord& record : catalog.m_fileList) {
        if (!record.posFolder)
            continue; // its only backslash is its first byte, in every page
        const std::size_t i = *record.posFolder;
        const std::string& folder = provisional[i];
        if (!moves[i]) {
            record.posFolder = add(folder);
            continue;
        }
        const std::optional<std::size_t> at = lastBackslash[i];
        // No backslash at all: the whole stored name at the top; one only at the
        // start: the whole stored name in no folder.
        const std::size_t cut = at && *at > 0 ? *at + 1 : 0;
        record.strName = catalog.m_names.Add(folder.substr(cut) += catalog.NameOf(record));
        if (!at)
            record.posFolder = add("");
        else if (*at == 0)
            record.posFolder.reset();
        else
            record.posFolder = add(std::string_view(folder).substr(0, cut));
    }
}

} // namespace

void VisitDirectory(LoadStream& in, std::int32_t& fileCount, std::int32_t& dataStartOut,
                    DirectoryVisitor& visitor)
{
    fileCount = 0;
    dataStartOut = 0;
    std::int32_t count = 0;
    // The format has no signature. What tells a file that is no archive (a zip
    // file, a text, a picture) from one is that the directory its first bytes
    // announce cannot be there at all: a count that its entries could not fit
    // into, or a first name that runs past the end. Such a file is refused
    // before any entry is handed on, so nothing of it is ever shown as a
    // directory. A count of 0 or less is an empty directory, as always.
    if (!ReadInt32(in, count))
        throw FormatError::NotAnArchive(in.Path(), "The file is too short to hold the entry count.");
    fileCount = count;
    dataStartOut = 4;
    if (count <= 0)
        return;

    const std::uint64_t length = in.GetFile().Length();
    const std::uint64_t fit = length > 4 ? (length - 4) / kMinEntryBytes : 0;
    if (static_cast<std::uint64_t>(count) > fit)
        throw FormatError::NotAnArchive(in.Path(), CountDoesNotFit(count, length));
    visitor.Expect(static_cast<std::size_t>(count));

    std::uint32_t dataStart = 4;
    std::uint32_t running = 0;
    std::string field;
    for (std::int32_t k = 0; k < count; ++k) {
        std::int32_t size = 0;
        std::int32_t nameLength = 0;
        if (!ReadInt32(in, size) || !ReadInt32(in, nameLength))
            throw FormatError(in.Path(), "the directory ends inside " + EntryText(k, count));
        dataStart += 8;
        dataStartOut = Wrap(dataStart);
        if (nameLength < 0)
            throw FormatError(in.Path(), EntryText(k, count) + " has the impossible name length " +
                                             std::to_string(nameLength));

        const std::uint64_t fieldLength = static_cast<std::uint64_t>(nameLength) + 1;
        if (!ReadField(in, fieldLength, field)) {
            const std::string runsPast = "the name of " + EntryText(k, count) + " (" + std::to_string(nameLength) +
                                         " bytes) runs past the end of the file";
            if (k == 0)
                throw FormatError::NotAnArchive(in.Path(), "T" + runsPast.substr(1) + ".");
            throw FormatError(in.Path(), runsPast);
        }
        dataStart += static_cast<std::uint32_t>(fieldLength);
        dataStartOut = Wrap(dataStart);

        // The stored name ends at the field's first NUL, or fills the whole field.
        const void* nul = std::memchr(field.data(), '\0', field.size());
        const std::size_t storedLength =
            nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field.data()) : field.size();

        DirectoryEntry entry;
        entry.nFileNumber = k;
        entry.nSize = size;
        entry.nPosition = Wrap(running);
        entry.storedName = std::string_view(field.data(), storedLength);
        entry.nameField = field;
        running += static_cast<std::uint32_t>(size);
        visitor.Entry(entry);
    }
}

void ReadDirectory(LoadStream& in, Catalog& catalog, const CodePage& codePage)
{
    catalog.Clear();
    catalog.m_archiveIdentity = in.GetFile().Identity();
    if (!codePage.IsAuto()) {
        catalog.m_codePage = codePage;
        CatalogFiller filler(catalog, codePage);
        try {
            VisitDirectory(in, catalog.m_nFileCount, catalog.m_nDataStart, filler);
        } catch (...) {
            filler.Flush();
            throw;
        }
        filler.Flush();
        return;
    }
    // Automatic: the names are read once, split as a single-byte page splits them
    // and handed to the detector; its choice settles the split afterwards. A
    // directory that breaks off leaves its records read with the page that the
    // names before the damage choose.
    CodePageDetector detector;
    CatalogFiller filler(catalog, CodePage::Auto(), &detector);
    try {
        VisitDirectory(in, catalog.m_nFileCount, catalog.m_nDataStart, filler);
    } catch (...) {
        filler.Flush();
        SettleCodePage(catalog, detector.Decide());
        throw;
    }
    filler.Flush();
    SettleCodePage(catalog, detector.Decide());
}

} // namespace vantrel

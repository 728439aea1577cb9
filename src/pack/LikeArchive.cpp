// SPDX-License-Identifier: GPL-3.0-or-later
#include "pack/LikeArchive.h"

#include "base/File.h"
#include "base/LoadStream.h"
#include "catalog/Catalog.h"
#include "catalog/DirectoryReader.h"
#include "unpack/Destination.h"
#include "unpack/StoredEntry.h"

namespace vantrel {

namespace {

// Reads an existing archive's directory twice: once into a Catalog, which gives the code page and
// the names, and once through FieldCollector, which keeps the raw name fields. ReadLikeArchive
// then pairs the two by index, uses DestinationFor and LandingKey to find where each entry would
// unpack, and adds up the sizes to measure what follows the data.
constexpr std::size_t kLoadBuffer = std::size_t{1} << 20;

/// The name fields as they stand, which the catalog does not keep.
class FieldCollector final : public DirectoryVisitor {
public:
    explicit FieldCollector(std::vector<LikeEntry>& entries) : m_entries(entries) {}
    void Expect(std::size_t entries) override { m_entries.reserve(entries); }
    void Entry(const DirectoryEntry& entry) override
    {
        LikeEntry like;
        like.nameField = std::string(entry.nameField);
        like.size = entry.nSize;
        m_entries.push_back(std::move(like));
    }

private:
    std::vector<LikeEntry>& m_entries;
};

} // namespace

// Keeps a trailing '/' as the mark of a folder: "./a//b/" becomes "a/b/". A path with no real
// piece, such as "./" or ".", becomes "/", while "" stays "".
std::string LandingKey(const std::string& destination)
{
    std::string key;
    std::size_t from = 0;
    while (from <= destination.size()) {
        const std::size_t slash = std::min(destination.find('/', from), destination.size());
        const std::string_view piece = std::string_view(destination).substr(from, slash - from);
        if (!piece.empty() && piece != ".") {
            if (!key.empty())
                key.push_back('/');
            key.append(piece);
        }
        from = slash + 1;
    }
    if (!destination.empty() && destination.back() == '/')
        key.push_back('/');
    return key.empty() ? std::string(destination.empty() ? "" : "/") : key;
}

LikeArchive ReadLikeArchive(const std::string& path, const std::optional<CodePage>& codePage)
{
    LikeArchive like;
    like.path = path;
    File file = File::OpenForReading(path);
    if (file.Length() == 0)
        return like; // an empty file holds nothing, as the viewer opens one

    Catalog catalog;
    {
        LoadStream in(file, kLoadBuffer);
        ReadDirectory(in, catalog, codePage ? *codePage : CodePage::Auto());
    }
    like.codePage = catalog.m_codePage;
    if (like.codePage.IsAuto())
        like.codePage = CodePage::FromName("UTF-8"); // no names to choose a page from
    file.Seek(0);
    {
        LoadStream in(file, kLoadBuffer);
        std::int32_t count = 0, dataStart = 0;
        FieldCollector collector(like.entries);
        VisitDirectory(in, count, dataStart, collector);
    }

    // Stored files lie back to back, so the sizes added to the data start give the end: start 100
    // with sizes 30 and 20 ends at 150, and a file of 160 bytes has 10 left over.
    std::int64_t end = catalog.m_nDataStart;
    // Pairing by index relies on both passes delivering entries in the same order; the double
    // bound stops at the shorter list.
    for (std::size_t k = 0; k < catalog.m_fileList.size() && k < like.entries.size(); ++k) {
        const FileRecord& record = catalog.m_fileList[k];
        LikeEntry& entry = like.entries[k];
        end += record.nSize;
        // As the unpack of the whole archive meets it: \readme.txt lands at the top as readme.txt.
        const std::string* folderPath = catalog.FolderPathOf(record);
        const StoredEntry stored{folderPath ? std::string_view(*folderPath) : std::string_view{},
                                 catalog.NameOf(record), folderPath ? 0u : 1u, 0, catalog.NumberOf(record)};
        entry.folderEntry = stored.Name().empty();
        const Landing landing = DestinationFor("", stored, catalog.m_codePage);
        if (landing.Lands())
            entry.landing = LandingKey(entry.folderEntry ? landing.Directory() : *landing.destination);
    }
    const std::uint64_t length = file.Length();
    // The sign is tested before the cast, since a negative end would wrap to a huge value. An end
    // at or past the file's length leaves the count at 0.
    if (end >= 0 && static_cast<std::uint64_t>(end) < length)
        like.bytesAfterData = length - static_cast<std::uint64_t>(end);
    return like;
}

} // namespace vantrel

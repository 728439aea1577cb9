// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ArchiveTest.h"

#include "base/Error.h"
#include "catalog/DirectoryReader.h"
#include "unpack/StoredRangeCheck.h"

namespace vantrel {

namespace {

// The reading before the test, where one is needed: the selection learns the
// stored names, and the stream's copy learns how far its stored files reach.
class TestPreparation : public DirectoryVisitor {
public:
    TestPreparation(MemberSelection& selection, std::int32_t dataStart) : m_selection(selection), m_dataStart(dataStart)
    {
    }

    void Entry(const DirectoryEntry& entry) override
    {
        m_selection.LearnStoredName(entry.storedName);
        m_reach.Add({m_dataStart, entry.nPosition, entry.nSize});
    }

    std::uint64_t FurthestEnd() const { return m_reach.FurthestEnd(); }

private:
    MemberSelection& m_selection;
    std::int32_t m_dataStart;
    // Where the copy would look for the stored files, in its own 32-bit
    // arithmetic: a position that wraps below the start needs no bytes at all.
    StoredDataCheck m_reach{0};
};

class StoredFileTester : public DirectoryVisitor {
public:
    StoredFileTester(const std::string& shownName, MemberSelection& selection, const CodePage& codePage,
                     std::int32_t dataStart, std::uint64_t fileLength)
        : m_shownName(shownName), m_selection(selection), m_codePage(codePage), m_dataStart(dataStart),
          m_fileLength(fileLength)
    {
    }

    void Entry(const DirectoryEntry& entry) override
    {
        // The test ends at the first damaged file: the selection hears of no
        // entry after it, as a reading that stopped there would leave it.
        if (m_result.damage || !m_selection.Takes(entry.storedName))
            return;
        ++m_result.tested;
        const std::optional<std::string> damage =
            RangeDamage({m_dataStart, entry.nPosition, entry.nSize}, m_fileLength);
        if (!damage)
            return;
        // A record's folder path and name, put together again, are its stored name.
        m_result.damage = FormatError(m_shownName, "the stored file \"" + m_codePage.ToUtf8(entry.storedName) +
                                                       "\" " + *damage)
                              .what();
    }

    StoredFilesTest& Result() { return m_result; }

private:
    const std::string& m_shownName;
    MemberSelection& m_selection;
    const CodePage& m_codePage;
    std::int32_t m_dataStart;
    std::uint64_t m_fileLength;
    StoredFilesTest m_result;
};

} // namespace

StoredFilesTest TestStoredFiles(ArchiveInput& archive, const DirectorySource& readDirectory,
                                const ListingOutline& outline, MemberSelection& selection)
{
    std::int32_t fileCount = 0;
    std::int32_t dataStart = 0;
    if (selection.WantsStoredNames() || archive.StoredFilesToRead()) {
        TestPreparation preparation(selection, outline.dataStart);
        if (std::optional<DirectoryDamage> damage = readDirectory(preparation, fileCount, dataStart)) {
            StoredFilesTest result;
            result.directory = std::move(damage);
            return result;
        }
        archive.ReadStoredFiles(preparation.FurthestEnd());
    }
    StoredFileTester tester(archive.ShownName(), selection, outline.codePage, outline.dataStart,
                            archive.GetFile().Length());
    if (std::optional<DirectoryDamage> damage = readDirectory(tester, fileCount, dataStart)) {
        StoredFilesTest result;
        result.directory = std::move(damage);
        return result;
    }
    return std::move(tester.Result());
}

} // namespace vantrel

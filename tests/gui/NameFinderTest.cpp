// SPDX-License-Identifier: GPL-3.0-or-later
// The search behind the find field: folded names in the list's order, one scan.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ArchiveBuilder.h"
#include "TestFiles.h"
#include "base/File.h"
#include "base/LoadStream.h"
#include "catalog/DirectoryReader.h"
#include "encodings/CodePage.h"
#include "views/NameFinder.h"

namespace vantrel {
namespace {

class NameFinderTest : public ::testing::Test {
protected:
    void Load(const std::vector<test::StoredFile>& files, const CodePage& page = CodePage::Auto())
    {
        test::WriteBytes(m_dir / "a.snarv", test::BuildArchive(files));
        File file = File::OpenForReading(m_dir / "a.snarv");
        LoadStream in(file, 7); // short reads, as the reader's tests do
        ReadDirectory(in, m_catalog, page);
    }
    /// The names `finder` finds for `text`, as stored ("folder\name"), in its order.
    std::vector<std::string> Found(const NameFinder& finder, const std::vector<std::uint32_t>& positions) const
    {
        std::vector<std::string> names;
        for (const std::uint32_t k : positions) {
            const FileRecord* record = finder.RecordAt(k);
            const std::string* folder = record ? m_catalog.FolderPathOf(*record) : nullptr;
            names.push_back(record ? (folder ? *folder : "") + std::string(m_catalog.NameOf(*record)) : "(gone)");
        }
        return names;
    }

    test::TestDir m_dir;
    Catalog m_catalog;
};

TEST_F(NameFinderTest, FindsEveryNameThatHoldsTheTextLetterCaseAsideInTheListsOrder)
{
    Load({{"b\\file10.txt", "1"},
          {"a\\File2.TXT", "2"},
          {"top.txt", "3"},
          {"\\bare.txt", "4"},
          {"c\\", ""}, // a folder entry: no file to find
          {"c\\xfil", "5"},
          {"d\\fi", "6"},
          {"d\\le", "7"},
          {"e\\ab", "8"},
          {"e\\ac", "9"}});
    const NameFinder finder(m_catalog);
    EXPECT_EQ(finder.FileCount(), 9u);
    struct Row {
        const char* text;
        std::vector<std::string> found;
    };
    const Row rows[] = {
        // file2 before file10, as the list orders them; the folderless name by its bytes.
        {"FILE", {"a\\File2.TXT", "b\\file10.txt"}},
        {"fil", {"a\\File2.TXT", "b\\file10.txt", "c\\xfil"}},
        {".txt", {"\\bare.txt", "a\\File2.TXT", "b\\file10.txt", "top.txt"}},
        {"t", {"\\bare.txt", "a\\File2.TXT", "b\\file10.txt", "top.txt"}},
        {"file", {"a\\File2.TXT", "b\\file10.txt"}},
        {"file10.txt", {"b\\file10.txt"}},
        {"file10.txtx", {}},
        // Never across two names: "ab" and "ac" stand next to each other in name order.
        {"bac", {}},
        {"b", {"\\bare.txt", "e\\ab"}},
        {"ile", {"a\\File2.TXT", "b\\file10.txt"}},
        {"\\", {"\\bare.txt"}}, // the folderless name keeps its backslash
        {"l", {"a\\File2.TXT", "b\\file10.txt", "d\\le", "c\\xfil"}}, // by name, not by folder
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const std::string folded = NameFinder::Folded(QString::fromUtf8(row.text));
        const std::vector<std::uint32_t> all = finder.Find(folded);
        EXPECT_EQ(Found(finder, all), row.found);
        // Narrowed from any shorter text that the text holds, the same.
        for (std::size_t cut = 1; cut < folded.size(); ++cut) {
            const std::vector<std::uint32_t> wider = finder.Find(folded.substr(0, cut));
            EXPECT_EQ(finder.Find(folded, wider), all) << "narrowed from " << folded.substr(0, cut);
        }
    }
    EXPECT_TRUE(finder.Find("").empty());
}

TEST_F(NameFinderTest, FindsWhatALookAtEachNameFindsWhereverTheTextStandsInTheScan)
{
    // Names of 1 to 40 bytes from three letters, so that the texts stand at
    // every distance from where the scan tries sixteen places at once, at the
    // end of the names and at the very end of the last, and half of them
    // across two names next to each other, which must not match.
    std::vector<test::StoredFile> files;
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int i = 0; i < 400; ++i) {
        std::string name;
        for (std::uint32_t length = 1 + next() % 40; name.size() < length;)
            name += "abB"[next() % 3];
        files.push_back({"d" + std::to_string(i % 7) + "\\" + name, "x"});
    }
    Load(files);
    const NameFinder finder(m_catalog);
    ASSERT_EQ(finder.FileCount(), files.size());
    // What each position's name is, folded, from its record.
    std::vector<std::string> folded;
    for (std::uint32_t k = 0; k < finder.FileCount(); ++k) {
        const FileRecord* record = finder.RecordAt(k);
        ASSERT_NE(record, nullptr);
        folded.push_back(NameFinder::Folded(QString::fromLatin1(m_catalog.NameOf(*record))));
    }
    std::vector<std::string> texts = {"a", "b", "ab", "ba", "bb", "aaa", "bab", "abba"};
    for (std::size_t length = 5; length <= 41; length += 3)
        texts.push_back(folded[length % folded.size()].substr(0, std::min(length, folded[length % folded.size()].size())));
    texts.push_back(folded.back()); // the last name whole: the block's end is the text's end
    texts.push_back(folded.back() + "a");
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::vector<std::uint32_t> expected;
        for (std::uint32_t k = 0; k < folded.size(); ++k)
            if (folded[k].find(text) != std::string::npos)
                expected.push_back(k);
        EXPECT_EQ(finder.Find(text), expected);
        // Narrowed from what a shorter text found, the same; the names looked at one by one.
        for (const std::size_t cut : {std::size_t{1}, text.size() - 1}) {
            if (cut >= 1 && cut < text.size()) {
                EXPECT_EQ(finder.Find(text, finder.Find(text.substr(0, cut))), expected) << "narrowed from " << cut;
            }
        }
    }
}

TEST_F(NameFinderTest, NamesAreFoldedInTheArchivesCodePage)
{
    // CP1252: \xC9 is É, \xE9 is é.
    Load({{"d\\\xC9T\xC9.txt", "1"}, {"d\\ete.txt", "2"}, {"d\\\xE9t\xE9", "3"}}, CodePage::FromName("CP1252"));
    const NameFinder finder(m_catalog);
    EXPECT_EQ(Found(finder, finder.Find(NameFinder::Folded(QString::fromUtf8("\xC3\xA9t\xC3\xA9")))),
              (std::vector<std::string>{"d\\\xE9t\xE9", "d\\\xC9T\xC9.txt"}));
    EXPECT_EQ(Found(finder, finder.Find(NameFinder::Folded(QStringLiteral("ETE")))),
              (std::vector<std::string>{"d\\ete.txt"}));
    // A NUL typed or pasted would match between two names; it is dropped.
    EXPECT_EQ(NameFinder::Folded(QString::fromUtf8("a\0b", 3)), "ab");
}

TEST_F(NameFinderTest, TheRecordsAreGoneOnceTheCatalogHoldsAnotherArchive)
{
    Load({{"d\\one", "1"}});
    const NameFinder finder(m_catalog);
    EXPECT_TRUE(finder.IsFor(m_catalog));
    ASSERT_NE(finder.RecordAt(0), nullptr);
    EXPECT_EQ(finder.RecordAt(1), nullptr);
    Catalog other;
    m_catalog.Swap(other);
    EXPECT_FALSE(finder.IsFor(m_catalog));
    EXPECT_EQ(finder.RecordAt(0), nullptr);
    m_catalog.Swap(other); // the same records back, but a load in between might have changed them
    EXPECT_FALSE(finder.IsFor(m_catalog));
    const NameFinder again(m_catalog);
    m_catalog.Clear();
    EXPECT_EQ(again.RecordAt(0), nullptr);
}

} // namespace
} // namespace vantrel

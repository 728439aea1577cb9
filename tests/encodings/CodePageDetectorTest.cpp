// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic's choice of code page, on names made the way archives name things:
// the folders and files of a game and of an office's documents, written here as
// UTF-8 and turned into each page's bytes by glibc's iconv.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <iconv.h>

#include "CodePageNameSets.h"
#include "encodings/CodePage.h"
#include "encodings/CodePageDetector.h"

namespace vantrel {
namespace {

using test::EncodeWithIconv;
using test::NameSet;
using test::NameSets;

/// The page chosen for `names` and whether it reads every name back as the
/// text it was made from.
struct Reading {
    std::string page;
    bool right = false;
};

Reading Read(const std::vector<std::string>& names, const std::vector<std::string>& texts)
{
    CodePageDetector detector;
    for (const std::string& name : names)
        detector.Add(name);
    const CodePage page = detector.Decide();
    Reading reading{page.Name(), true};
    for (std::size_t k = 0; k < names.size(); ++k)
        reading.right = reading.right && page.ToUtf8(names[k]) == texts[k];
    return reading;
}

TEST(CodePageDetector, EachWholeSetIsReadInItsOwnPage)
{
    for (const NameSet& set : NameSets()) {
        SCOPED_TRACE(set.label);
        const std::vector<std::string> names = set.Encoded();
        const Reading reading = Read(names, set.texts);
        EXPECT_EQ(reading.page, set.page);
        EXPECT_TRUE(reading.right);
    }
}

TEST(CodePageDetector, HitRateBySetSize)
{
    // Sets of k names drawn from each collection at random (the same draws every
    // run): right means that every name reads back as the text it was made from,
    // so a set of plain ASCII names is right in any page.
    constexpr int kDraws = 400;
    const std::size_t sizes[] = {1, 2, 3, 4, 5, 7, 10, 20};
    std::printf("Automatic's hit rate by set size (%d sets of each size per collection)\n", kDraws);
    std::printf("%-22s", "collection");
    for (std::size_t k : sizes)
        std::printf(" %7zu", k);
    std::printf("\n");
    for (const NameSet& set : NameSets()) {
        SCOPED_TRACE(set.label);
        const std::vector<std::string> encoded = set.Encoded();
        std::mt19937 random(20261221);
        std::printf("%-22s", set.label);
        for (std::size_t k : sizes) {
            int right = 0, fellBack = 0;
            for (int draw = 0; draw < kDraws; ++draw) {
                std::vector<std::size_t> order(encoded.size());
                for (std::size_t i = 0; i < order.size(); ++i)
                    order[i] = i;
                std::shuffle(order.begin(), order.end(), random);
                std::vector<std::string> names, texts;
                for (std::size_t i = 0; i < k && i < order.size(); ++i) {
                    names.push_back(encoded[order[i]]);
                    texts.push_back(set.texts[order[i]]);
                }
                const Reading reading = Read(names, texts);
                right += reading.right;
                fellBack += !reading.right && reading.page == "CP1252";
            }
            const double rate = 100.0 * right / kDraws;
            std::printf(" %6.1f%%", rate);
            if (k >= 5)
                EXPECT_GE(rate, 95.0) << k << " names";
            else
                // Fewer names may read wrong, but only by falling back to Windows-1252.
                EXPECT_GE(100.0 * (right + fellBack) / kDraws, 95.0) << k << " names";
        }
        std::printf("\n");
    }
}

TEST(CodePageDetector, ANameTooRareToTellFallsBackToWindows1252AndMoreNamesTellIt)
{
    // Two rare hanzi (a name of a shop) read as nothing in particular in any page,
    // and hanja, which Korean names seldom use: alone they fall back to
    // Windows-1252, never to another language's page. With four names of the
    // same archive beside them, the page is clear.
    struct Case {
        const char* label;
        const char* text;
    };
    const Case cases[] = {{"Chinese Simplified", "鑫淼.txt"}, {"Korean", "韓國.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const NameSet& set = test::NameSetLabelled(c.label);
        std::vector<std::string> names = {EncodeWithIconv(c.text, set.page)};
        std::vector<std::string> texts = {c.text};
        EXPECT_EQ(Read(names, texts).page, "CP1252");
        for (std::size_t k = 0; k < 4; ++k) {
            names.push_back(EncodeWithIconv(set.texts[k], set.page));
            texts.push_back(set.texts[k]);
        }
        const Reading reading = Read(names, texts);
        EXPECT_EQ(reading.page, set.page);
        EXPECT_TRUE(reading.right);
    }
}

TEST(CodePageDetector, Utf8WhenEveryNameIsValidUtf8)
{
    struct Case {
        const char* what;
        std::vector<std::string> names;
        bool utf8;
    };
    const Case cases[] = {
        {"no names at all", {}, true},
        {"plain ASCII", {"data\\a.png", "readme.txt"}, true},
        {"UTF-8 kana and an accent", {"\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF\\a.png", "caf\xC3\xA9"}, true},
        {"four bytes", {"\xF0\x9F\x8E\xB5.ogg"}, true},
        // One name that is not UTF-8 among valid ones: one of the menu's pages reads them all.
        {"one Windows-1252 name", {"caf\xC3\xA9.txt", "caf\xE9.txt"}, false},
        // An overlong form, a surrogate and a sequence cut short are not UTF-8.
        {"an overlong slash", {"a\xC0\xAF" "b"}, false},
        {"a surrogate", {"\xED\xA0\x80.txt"}, false},
        {"cut short", {"ok.txt", "\xE3\x83.txt"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodePageDetector detector;
        for (const std::string& name : c.names)
            detector.Add(name);
        EXPECT_EQ(detector.AllUtf8(), c.utf8);
        EXPECT_EQ(detector.Decide().Name() == "UTF-8", c.utf8) << detector.Decide().Name();
        EXPECT_EQ(detector.NameCount(), c.names.size());
    }
    // A Windows-1252 name among UTF-8 ones: Windows-1252, which decodes both.
    CodePageDetector mixed;
    mixed.Add("caf\xC3\xA9.txt");
    mixed.Add("caf\xE9.txt");
    EXPECT_EQ(mixed.Decide().Name(), "CP1252");
}

TEST(CodePageDetector, APageIsACandidateOnlyWhenItDecodesEveryName)
{
    // "\x83\x66\x81\x5B\x83\x5E" is データ in CP932; 0x81 has no character in
    // Windows-1252, so that page drops out however the other names read there.
    CodePageDetector detector;
    detector.Add("\x83\x66\x81\x5B\x83\x5E\\a.png");
    for (int k = 0; k < 50; ++k)
        detector.Add("M\xFCller " + std::to_string(k) + ".txt"); // Müller, which reads best as Western
    const auto& standings = detector.Standings();
    EXPECT_EQ(standings[0].page, "CP1252");
    EXPECT_EQ(standings[0].undecodedNames, 1u);
    EXPECT_GT(standings[0].score, standings[1].score);
    EXPECT_NE(detector.Decide().Name(), "CP1252");

    // When no page decodes every name, the one that decodes the most: 0xFF is
    // no character in CP932, CP936, CP949 or CP950, 0x81 none in Windows-1252.
    CodePageDetector none;
    none.Add("a\x81.txt");
    none.Add("\xFF" "1.txt");
    none.Add("\xFF" "2.txt");
    for (const auto& standing : none.Standings())
        EXPECT_GT(standing.undecodedNames, 0u) << standing.page;
    EXPECT_EQ(none.Decide().Name(), "CP1252");
}

TEST(CodePageDetector, DecodesExactlyWhatTheCodePageDecodes)
{
    // Every byte alone and every pair (also inside a name): the detector's own
    // tables must take a name as decodable exactly where the code page shows it
    // without a replacement character.
    std::vector<CodePage> pages;
    for (std::string_view name : CodePageDetector::kPages)
        pages.push_back(CodePage::FromName(name));
    std::vector<std::string> samples;
    for (int b = 0x80; b < 0x100; ++b) {
        samples.push_back(std::string(1, static_cast<char>(b)));
        for (int t = 0x01; t < 0x100; ++t)
            samples.push_back(std::string{static_cast<char>(b), static_cast<char>(t)});
    }
    samples.push_back("a\x83\x5C\\b");
    samples.push_back("\x81\x81\x81");
    int faults = 0;
    for (const std::string& sample : samples) {
        CodePageDetector detector;
        detector.Add(sample);
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const bool shown = pages[p].ToUtf8(sample).find("\xEF\xBF\xBD") == std::string::npos;
            const bool taken = detector.Standings()[p].undecodedNames == 0;
            if (shown != taken && ++faults <= 10)
                ADD_FAILURE() << pages[p].Name() << " " << testing::PrintToString(sample) << ": shown " << shown
                              << ", taken " << taken;
        }
    }
    EXPECT_EQ(faults, 0);
}

TEST(CodePageDetector, NamesThePagesLanguage)
{
    const std::pair<const char*, const char*> cases[] = {
        {"CP1252", "Western, CP1252"},           {"CP932", "Japanese, CP932"},
        {"CP936", "Chinese Simplified, CP936"},  {"CP949", "Korean, CP949"},
        {"CP950", "Chinese Traditional, CP950"}, {"UTF-8", "UTF-8"},
        {"ISO-8859-15", "ISO-8859-15"},
    };
    for (const auto& [page, described] : cases)
        EXPECT_EQ(DescribeCodePage(CodePage::FromName(page)), described);
}

} // namespace
} // namespace vantrel

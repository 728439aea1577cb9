// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "encodings/CodePage.h"

namespace vantrel {

/// What "Automatic" means: the code page in which one archive's stored names
/// read best, chosen once from all of them together. UTF-8 when every name is
/// valid UTF-8 (plain ASCII included); otherwise one of the pages of the View
/// menu. A page is a candidate only when it decodes every name; among the
/// candidates the one whose decoded names read most like its language wins: kana
/// for Japanese, the frequent hanzi of Simplified or Traditional Chinese, hangul
/// syllables for Korean, accented letters inside Latin words for Western. Ties,
/// and names too few to tell, fall back to Windows-1252, the first of them.
///
/// Names are taken one at a time (Add) as the directory is read; names of
/// plain ASCII, which read alike in every page, cost one scan.
class CodePageDetector {
public:
    /// The pages besides UTF-8, in the order that breaks ties.
    static constexpr std::size_t kPageCount = 5;
    static constexpr std::array<std::string_view, kPageCount> kPages = {"CP1252", "CP932", "CP936", "CP949",
                                                                        "CP950"};

    /// How one page fares with the names taken so far.
    struct Standing {
        std::string_view page;
        std::size_t undecodedNames = 0; ///< names with a character the page does not have
        std::int64_t score = 0;         ///< how plausibly the other names read; higher is better
    };

    CodePageDetector();

    /// Takes one stored name (the whole stored path, before it is split) into account.
    void Add(std::string_view storedName);

    /// The page chosen from the names taken so far: UTF-8, or one of kPages.
    /// When no page decodes every name, the one that decodes the most.
    CodePage Decide() const;

    std::size_t NameCount() const { return m_names; }
    bool AllUtf8() const { return m_allUtf8; }
    /// In the order of kPages.
    const std::array<Standing, kPageCount>& Standings() const { return m_standings; }

private:
    /// What one stretch of a name gives in each page: its score, or nothing where
    /// it does not decode; and whether it is valid UTF-8.
    struct Reading {
        std::array<std::optional<std::int64_t>, kPageCount> scores = {0, 0, 0, 0, 0}; // as of no bytes
        bool utf8 = true;
    };
    static Reading Read(std::string_view bytes);

    std::size_t m_names = 0;
    bool m_allUtf8 = true;
    std::array<Standing, kPageCount> m_standings;
    // The previous name up to its last byte of '\' and how that reads. The names
    // of one folder follow one another, and a character never runs on past such a
    // byte in any of the pages (it is no lead byte), so a name that begins the
    // same way is read from there on.
    std::string m_prefix;
    Reading m_prefixReading;
};

/// The language a page that Automatic chooses stands for, as the View menu and
/// `unsnarv` name it: "Western" for CP1252, "Japanese" for CP932, "Chinese
/// Simplified" for CP936, "Korean" for CP949, "Chinese Traditional" for CP950;
/// empty for every other page, UTF-8 included.
std::string_view LanguageOfCodePage(const CodePage& page);

/// "Japanese, CP932" for a page with a language, else the page's name ("UTF-8").
std::string DescribeCodePage(const CodePage& page);

} // namespace vantrel

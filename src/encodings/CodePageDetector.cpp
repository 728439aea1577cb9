// SPDX-License-Identifier: GPL-3.0-or-later
#include "encodings/CodePageDetector.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <iconv.h>

#include "encodings/FrequentCharacters.h"

namespace vantrel {

namespace {

// How plausible one character is in a name of the page's language. Only the
// differences between pages matter: the same bytes read as Japanese kana in
// CP932 read as rare extension hanzi in CP936 and as rare hangul in CP949.
constexpr std::int8_t kUndecodable = INT8_MIN;
constexpr std::int8_t kFrequentTop = 4;    // among a language's most frequent characters
constexpr std::int8_t kFrequent = 3;
constexpr std::int8_t kFrequentTail = 2;
constexpr std::int8_t kKana = 3;           // hiragana and katakana, in CP932
constexpr std::int8_t kJisFirstLevel = 2;  // the 2,965 everyday kanji of JIS X 0208
constexpr std::int8_t kFirstLevel = 1;     // GB2312, Big5 or KS X 1001 first level, not frequent
constexpr std::int8_t kPunctuation = 1;    // 、。「」【】・～（）, full-width digits and letters
constexpr std::int8_t kNeutral = 0;        // second-level hanzi, half-width kana, ①, Ⅱ, ㈱
constexpr std::int8_t kRare = -1;          // extension hanzi and hangul, hanja, kana outside Japanese
constexpr std::int8_t kSymbol = -2;        // Greek, Cyrillic, box drawing, arrows, pinyin letters
constexpr std::int8_t kControl = -3;       // C1 controls and private use
// A double-byte character whose trail byte is an ASCII letter, beside an ASCII
// letter: how a Latin word with one accented letter reads in a double-byte page
// ("M\xFCller" becomes M, one hanzi, "ller").
constexpr std::int8_t kInsideLatinWord = -3;

// Windows-1252: an accented letter beside an ASCII letter is what Western names
// are made of; runs of such letters and symbols are what any other page's bytes
// become in it.
constexpr std::int8_t kLatinLetterInWord = 2;
constexpr std::int8_t kLatinSymbol = -2;

enum class Latin : std::uint8_t { Ascii, Letter, Apostrophe, Typographic, Symbol, Undecodable };

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsAscii(std::string_view name)
{
    // Eight bytes at a time: nearly every name of a big archive is plain ASCII.
    std::size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, name.data() + i, sizeof word);
        if (word & 0x8080808080808080u)
            return false;
    }
    for (; i < name.size(); ++i)
        if (static_cast<unsigned char>(name[i]) >= 0x80)
            return false;
    return true;
}

/// One code page's decoder, one character at a time, to UTF-32.
class UnitDecoder {
public:
    explicit UnitDecoder(std::string_view page) : m_handle(iconv_open("UTF-32LE", std::string(page).c_str())) {}
    ~UnitDecoder()
    {
        if (m_handle != kNone)
            iconv_close(m_handle);
    }
    UnitDecoder(const UnitDecoder&) = delete;
    UnitDecoder& operator=(const UnitDecoder&) = delete;

    /// The one code point `bytes` decode to, all of them taken; nothing otherwise.
    std::optional<char32_t> Decode(std::string_view bytes)
    {
        if (m_handle == kNone)
            return std::nullopt;
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        std::string input(bytes);
        char* in = input.data();
        std::size_t inLeft = input.size();
        unsigned char out[16];
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t outLeft = sizeof out;
        if (iconv(m_handle, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
            iconv(m_handle, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
            sizeof out - outLeft != 4)
            return std::nullopt;
        return static_cast<char32_t>(std::uint32_t{out[0]} | std::uint32_t{out[1]} << 8 | std::uint32_t{out[2]} << 16 |
                                     std::uint32_t{out[3]} << 24);
    }

private:
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
    iconv_t m_handle;
};

/// The code points of a UTF-8 list, by their place in it.
std::unordered_map<char32_t, std::size_t> Ranks(std::string_view utf8)
{
    std::unordered_map<char32_t, std::size_t> ranks;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = Utf8SequenceAt(utf8, i);
        if (n == 0) {
            ++i;
            continue;
        }
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        char32_t cp = n == 1 ? b0 : n == 2 ? (b0 & 0x1Fu) : n == 3 ? (b0 & 0x0Fu) : (b0 & 0x07u);
        for (std::size_t k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        ranks.emplace(cp, ranks.size());
        i += n;
    }
    return ranks;
}

bool IsIdeograph(char32_t cp)
{
    return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0xF900 && cp <= 0xFAFF);
}
bool IsKana(char32_t cp) { return cp >= 0x3041 && cp <= 0x30FF && cp != 0x30FB; }
bool IsHangulSyllable(char32_t cp) { return cp >= 0xAC00 && cp <= 0xD7A3; }

/// Punctuation, symbols and letters that are neither ideographs, kana nor hangul.
std::int8_t OtherScore(char32_t cp)
{
    if ((cp >= 0x80 && cp <= 0x9F) || (cp >= 0xE000 && cp <= 0xF8FF))
        return kControl;
    if ((cp >= 0x3000 && cp <= 0x303F) || (cp >= 0xFF01 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6) ||
        cp == 0x30FB || (cp >= 0x2010 && cp <= 0x2027) || cp == 0x00B7)
        return kPunctuation;
    if ((cp >= 0xFF61 && cp <= 0xFF9F) || (cp >= 0x2150 && cp <= 0x218F) || (cp >= 0x2460 && cp <= 0x24FF) ||
        (cp >= 0x3200 && cp <= 0x33FF))
        return kNeutral;
    return kSymbol;
}

std::int8_t FrequencyScore(std::size_t rank, std::size_t top, std::size_t frequent)
{
    return rank < top ? kFrequentTop : rank < frequent ? kFrequent : kFrequentTail;
}

/// A double-byte page: which bytes lead, and the score of every character.
struct DoubleByteTable {
    std::array<bool, 256> lead{};
    std::array<std::int8_t, 256> single{};
    std::vector<std::int8_t> pairs = std::vector<std::int8_t>(128 * 256, kUndecodable); ///< [(lead - 0x80) * 256 + trail]
};

/// How a character that a double-byte page decodes `bytes` to reads in it: by its
/// code point, and for ideographs and hangul by the part of the page it lies in,
/// which tells everyday characters from rare ones.
using Scorer = std::int8_t (*)(char32_t cp, unsigned lead, unsigned trail);

struct Frequencies {
    std::unordered_map<char32_t, std::size_t> simplified = Ranks(FrequentSimplifiedHanzi());
    std::unordered_map<char32_t, std::size_t> traditional = Ranks(FrequentTraditionalHanzi());
    std::unordered_map<char32_t, std::size_t> hangul = Ranks(FrequentHangul());
};

const Frequencies& FrequencyLists()
{
    static const Frequencies lists;
    return lists;
}

std::int8_t ScoreCp932(char32_t cp, unsigned lead, unsigned trail)
{
    if (IsKana(cp))
        return kKana;
    if (IsIdeograph(cp)) {
        const unsigned code = lead << 8 | trail;
        if (code >= 0x889F && code <= 0x9872)
            return kJisFirstLevel;
        if (code >= 0x989F && code <= 0xEAA4)
            return kNeutral;
        return kRare; // NEC and IBM extensions
    }
    return OtherScore(cp);
}

std::int8_t ScoreCp936(char32_t cp, unsigned lead, unsigned trail)
{
    if (IsIdeograph(cp)) {
        if (const auto& ranks = FrequencyLists().simplified; ranks.count(cp))
            return FrequencyScore(ranks.at(cp), 500, 1200);
        if (trail >= 0xA1 && lead >= 0xB0 && lead <= 0xD7)
            return kFirstLevel;
        if (trail >= 0xA1 && lead >= 0xD8 && lead <= 0xF7)
            return kNeutral;
        return kRare; // GBK's extensions
    }
    if (IsKana(cp))
        return kRare;
    return OtherScore(cp);
}

std::int8_t ScoreCp949(char32_t cp, unsigned lead, unsigned trail)
{
    if (IsHangulSyllable(cp)) {
        if (const auto& ranks = FrequencyLists().hangul; ranks.count(cp))
            return FrequencyScore(ranks.at(cp), 150, SIZE_MAX);
        if (trail >= 0xA1 && lead >= 0xB0 && lead <= 0xC8)
            return kFirstLevel;
        return kRare; // the syllables the unified page added to KS X 1001
    }
    if (IsIdeograph(cp) || IsKana(cp) || (cp >= 0x3131 && cp <= 0x318E))
        return kRare; // hanja, kana and lone jamo are rare in Korean names
    return OtherScore(cp);
}

std::int8_t ScoreCp950(char32_t cp, unsigned lead, unsigned trail)
{
    if (IsIdeograph(cp)) {
        if (const auto& ranks = FrequencyLists().traditional; ranks.count(cp))
            return FrequencyScore(ranks.at(cp), 500, 1200);
        const unsigned code = lead << 8 | trail;
        if (code >= 0xA440 && code <= 0xC67E)
            return kFirstLevel;
        if (code >= 0xC940 && code <= 0xF9D5)
            return kNeutral;
        return kRare;
    }
    if (IsKana(cp))
        return kRare;
    return OtherScore(cp);
}

DoubleByteTable BuildDoubleByte(std::string_view name, Scorer score)
{
    const CodePage page = CodePage::FromName(name);
    UnitDecoder decoder(name);
    DoubleByteTable table;
    for (unsigned b = 0x80; b < 0x100; ++b) {
        table.lead[b] = page.IsLeadByte(static_cast<unsigned char>(b));
        const std::string one(1, static_cast<char>(b));
        // A lead byte alone (at the end of a name) does not decode.
        const std::optional<char32_t> cp = table.lead[b] ? std::nullopt : decoder.Decode(one);
        table.single[b] = cp ? score(*cp, b, 0) : kUndecodable;
        if (!table.lead[b])
            continue;
        for (unsigned t = 0x01; t < 0x100; ++t) {
            const char pair[2] = {static_cast<char>(b), static_cast<char>(t)};
            if (const std::optional<char32_t> two = decoder.Decode(std::string_view(pair, 2)))
                table.pairs[(b - 0x80) * 256 + t] = score(*two, b, t);
        }
    }
    return table;
}

std::array<Latin, 256> BuildCp1252()
{
    UnitDecoder decoder("CP1252");
    std::array<Latin, 256> table{};
    for (unsigned b = 0x80; b < 0x100; ++b) {
        const std::optional<char32_t> cp = decoder.Decode(std::string(1, static_cast<char>(b)));
        Latin kind = Latin::Undecodable;
        if (cp) {
            const char32_t c = *cp;
            const bool letter = (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) || c == 0x160 || c == 0x161 ||
                                c == 0x152 || c == 0x153 || c == 0x17D || c == 0x17E || c == 0x178;
            // What Western titles use: € „ … ‘ ’ “ ” – — ™ © ® ° « » · ¿ ¡ ª º ² ³ ½ ¼ ¾ µ £ §.
            static constexpr std::u32string_view kTypographic =
                U"\u20AC\u201E\u2026\u2018\u201C\u201D\u2013\u2014\u2122\u00A9\u00AE\u00B0\u00AB\u00BB\u00B7"
                U"\u00BF\u00A1\u00AA\u00BA\u00B2\u00B3\u00BD\u00BC\u00BE\u00B5\u00A3\u00A7";
            if (letter)
                kind = Latin::Letter;
            else if (c == 0x2019)
                kind = Latin::Apostrophe;
            else if (kTypographic.find(c) != std::u32string_view::npos)
                kind = Latin::Typographic;
            else
                kind = Latin::Symbol;
        }
        table[b] = kind;
    }
    return table;
}

struct Tables {
    std::array<Latin, 256> cp1252 = BuildCp1252();
    std::array<DoubleByteTable, 4> doubleByte = {BuildDoubleByte("CP932", ScoreCp932),
                                                 BuildDoubleByte("CP936", ScoreCp936),
                                                 BuildDoubleByte("CP949", ScoreCp949),
                                                 BuildDoubleByte("CP950", ScoreCp950)};
};

/// Built when the first name that is not plain ASCII comes: an archive of
/// ASCII names never pays for the tables.
const Tables& DecodingTables()
{
    static const Tables tables;
    return tables;
}

/// The name's score in Windows-1252, or nothing when a byte does not decode.
std::optional<std::int64_t> ScoreCp1252(std::string_view name, const std::array<Latin, 256>& table)
{
    std::int64_t score = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto b = static_cast<unsigned char>(name[i]);
        if (b < 0x80)
            continue;
        const bool letterBefore = i > 0 && IsAsciiLetter(static_cast<unsigned char>(name[i - 1]));
        const bool letterAfter = i + 1 < name.size() && IsAsciiLetter(static_cast<unsigned char>(name[i + 1]));
        switch (table[b]) {
        case Latin::Undecodable:
            return std::nullopt;
        case Latin::Letter:
            score += (letterBefore || letterAfter) ? kLatinLetterInWord : 0;
            break;
        case Latin::Apostrophe: // Don’t, l’été
            score += (letterBefore && letterAfter) ? kLatinLetterInWord : 0;
            break;
        case Latin::Symbol:
            score += kLatinSymbol;
            break;
        case Latin::Ascii:
        case Latin::Typographic:
            break;
        }
    }
    return score;
}

/// The name's score in a double-byte page, or nothing when a character does not
/// decode. Characters are cut as everywhere else: a lead byte with the byte after it.
std::optional<std::int64_t> ScoreDoubleByte(std::string_view name, const DoubleByteTable& table)
{
    std::int64_t score = 0;
    for (std::size_t i = 0; i < name.size();) {
        const auto b = static_cast<unsigned char>(name[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (table.lead[b] && i + 1 < name.size()) {
            const auto trail = static_cast<unsigned char>(name[i + 1]);
            std::int8_t s = table.pairs[(b - 0x80u) * 256u + trail];
            if (s == kUndecodable)
                return std::nullopt;
            if (IsAsciiLetter(trail) && ((i > 0 && IsAsciiLetter(static_cast<unsigned char>(name[i - 1]))) ||
                                         (i + 2 < name.size() && IsAsciiLetter(static_cast<unsigned char>(name[i + 2])))))
                s = static_cast<std::int8_t>(s + kInsideLatinWord);
            score += s;
            i += 2;
            continue;
        }
        if (table.single[b] == kUndecodable)
            return std::nullopt;
        score += table.single[b];
        ++i;
    }
    return score;
}

const CodePage& PageNamed(std::string_view name)
{
    // Made once: a code page checks its decoder when it is made.
    static const std::array<CodePage, CodePageDetector::kPageCount + 1> pages = {
        CodePage::FromName("UTF-8"), CodePage::FromName("CP1252"), CodePage::FromName("CP932"),
        CodePage::FromName("CP936"), CodePage::FromName("CP949"),  CodePage::FromName("CP950")};
    for (const CodePage& page : pages)
        if (page.Name() == name)
            return page;
    return pages[0];
}

} // namespace

CodePageDetector::CodePageDetector()
{
    for (std::size_t p = 0; p < kPageCount; ++p)
        m_standings[p].page = kPages[p];
}

CodePageDetector::Reading CodePageDetector::Read(std::string_view bytes)
{
    const Tables& tables = DecodingTables();
    Reading reading;
    reading.utf8 = IsValidUtf8(bytes);
    reading.scores[0] = ScoreCp1252(bytes, tables.cp1252);
    for (std::size_t p = 1; p < kPageCount; ++p)
        reading.scores[p] = ScoreDoubleByte(bytes, tables.doubleByte[p - 1]);
    return reading;
}

void CodePageDetector::Add(std::string_view storedName)
{
    ++m_names;
    if (IsAscii(storedName))
        return;
    // Nothing reaches across the last '\': no character, and no look at a
    // neighbour, which is never an ASCII letter there.
    const std::size_t cut = storedName.rfind('\\') + 1; // 0 without one
    const std::string_view prefix = storedName.substr(0, cut);
    if (prefix != m_prefix) {
        m_prefix.assign(prefix);
        m_prefixReading = Read(prefix);
    }
    const Reading rest = Read(storedName.substr(cut));
    m_allUtf8 = m_allUtf8 && m_prefixReading.utf8 && rest.utf8;
    for (std::size_t p = 0; p < kPageCount; ++p) {
        if (m_prefixReading.scores[p] && rest.scores[p])
            m_standings[p].score += *m_prefixReading.scores[p] + *rest.scores[p];
        else
            ++m_standings[p].undecodedNames;
    }
}

CodePage CodePageDetector::Decide() const
{
    if (m_allUtf8)
        return PageNamed("UTF-8");
    // The fewest names left undecoded (none, for a candidate), then the best
    // score; the first page wins a tie.
    const Standing* best = &m_standings[0];
    for (const Standing& standing : m_standings) {
        if (standing.undecodedNames < best->undecodedNames ||
            (standing.undecodedNames == best->undecodedNames && standing.score > best->score))
            best = &standing;
    }
    return PageNamed(best->page);
}

std::string_view LanguageOfCodePage(const CodePage& page)
{
    static constexpr std::pair<std::string_view, std::string_view> kLanguages[] = {
        {"CP1252", "Western"}, {"CP932", "Japanese"}, {"CP936", "Chinese Simplified"},
        {"CP949", "Korean"},   {"CP950", "Chinese Traditional"}};
    for (const auto& [name, language] : kLanguages)
        if (page.Name() == name)
            return language;
    return {};
}

std::string DescribeCodePage(const CodePage& page)
{
    const std::string_view language = LanguageOfCodePage(page);
    return language.empty() ? page.Name() : std::string(language) + ", " + page.Name();
}

} // namespace vantrel

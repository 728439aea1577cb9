/*
 * Decodes the bytes of stored names to UTF-8 and tells which bytes begin a two-byte character.
 * Auto and FromName build a CodePage around a Converter, which opens its iconv handle at once;
 * copies of a page share that Converter through a shared_ptr, and its mutex puts their conversions
 * in turn. ToUtf8 first tries the ways that need no iconv (valid UTF-8, the UTF-8 page's own scan,
 * plain ASCII) and only then calls Convert. Bytes that do not decode become U+FFFD, so a bad name
 * is still shown.
 */
#include "base/CodePage.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <mutex>
#include <stdexcept>

#include <iconv.h>

namespace vantrel {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

std::string Upper(std::string_view name)
{
    std::string out(name);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

/// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one.
std::size_t Utf8SequenceAt(std::string_view s, std::size_t i)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80)
        return 1;
    std::size_t length;
    // Only the second byte has narrower bounds; later ones use 0x80 to 0xBF. E0 80 80 fails
    // because 0x80 is below the 0xA0 set for E0.
    unsigned char low = 0x80, high = 0xBF; // bounds of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;         // no overlong forms
        if (b0 == 0xED) high = 0x9F;        // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;        // nothing above U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the string counts as invalid, and this check keeps the loop
    // below inside the string.
    if (i + length > s.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

bool IsValidUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = Utf8SequenceAt(s, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

} // namespace

/// An iconv handle from one code page to UTF-8. iconv handles keep shift state
/// and are not thread-safe, so each conversion takes the lock.
struct CodePage::Converter {
    explicit Converter(const std::string& from) : handle(iconv_open("UTF-8", from.c_str()))
    {
        // Convert must not run on a handle that failed to open. The members are initialised before
        // this body, so the mutex is ready for the call below.
        if (!Ok())
            return;
        // Most pages map printable ASCII to itself; those can skip iconv for
        // plain-ASCII names, which are nearly all names in practice.
        std::string ascii;
        // Covers 0x20 to 0x7E, the same range ToUtf8 tests for. A page that maps even one of these
        // characters elsewhere loses the shortcut.
        for (char c = 0x20; c < 0x7F; ++c)
            ascii.push_back(c);
        asciiIdentity = Convert(ascii) == ascii;
    }
    ~Converter()
    {
        if (handle != reinterpret_cast<iconv_t>(-1))
            iconv_close(handle);
    }
    // A copy would close the same handle a second time.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Ok() const { return handle != reinterpret_cast<iconv_t>(-1); }

    std::string Convert(std::string_view bytes)
    {
        std::lock_guard lock(mutex);
        // Puts the handle back in its initial shift state, so that nothing left by the previous
        // conversion affects this one.
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        out.reserve(bytes.size() * 3 / 2 + 8);
        char buffer[1024];
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t rc = iconv(handle, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            if (rc != static_cast<std::size_t>(-1))
                continue;
            // The buffer is full but the input is not done: in and inLeft already stand past what
            // was converted, so the next round goes on from there with an emptied buffer.
            if (errno == E2BIG)
                continue;
            // An undecodable or incomplete sequence: show one replacement
            // character for its first byte and go on with the next.
            out += kReplacement;
            // iconv leaves the input at the start of the sequence it refused, so skipping one byte
            // always makes progress. A lone lead byte at the end of a name gives one U+FFFD and
            // ends the loop.
            ++in;
            --inLeft;
            iconv(handle, nullptr, nullptr, nullptr, nullptr);
        }
        // iconv may hold back a character until it knows what follows; the call without input
        // writes it out. Without this the end of such a name would be lost.
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        iconv(handle, nullptr, nullptr, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        return out;
    }

    iconv_t handle;
    std::mutex mutex;
    bool asciiIdentity = false;
};

CodePage::CodePage(Kind kind, std::string name, unsigned char leadLow1, unsigned char leadHigh1,
                   unsigned char leadLow2, unsigned char leadHigh2)
    : m_kind(kind), m_name(std::move(name)), m_leadLow1(leadLow1), m_leadHigh1(leadHigh1),
      m_leadLow2(leadLow2), m_leadHigh2(leadHigh2)
{
}

CodePage CodePage::Auto()
{
    // Built once, on the first call; every copy returned shares its one converter. The ranges 1 to
    // 0 are empty, so no byte is a lead byte.
    static const CodePage autoPage = [] {
        CodePage page(Kind::Auto, "auto", 1, 0, 1, 0);
        page.m_converter = std::make_shared<Converter>("CP1252");
        return page;
    }();
    return autoPage;
}

CodePage CodePage::FromName(std::string_view name)
{
    const std::string upper = Upper(name);
    if (upper == "AUTO")
        return Auto();

    // The four double-byte pages and the usual names they go by.
    struct DoubleByte {
        std::string_view names[4];
        unsigned char low1, high1, low2, high2;
    };
    static constexpr DoubleByte kDoubleByte[] = {
        {{"CP932", "SHIFT_JIS", "SJIS", "WINDOWS-31J"}, 0x81, 0x9F, 0xE0, 0xFC},
        {{"CP936", "GBK", "", ""}, 0x81, 0xFE, 0x81, 0xFE},
        {{"CP949", "UHC", "", ""}, 0x81, 0xFE, 0x81, 0xFE},
        {{"CP950", "BIG5", "", ""}, 0x81, 0xFE, 0x81, 0xFE},
    };
    Kind kind = Kind::SingleByte;
    unsigned char low1 = 1, high1 = 0, low2 = 1, high2 = 0;
    std::string iconvName = upper;
    for (const DoubleByte& page : kDoubleByte) {
        if (std::find(std::begin(page.names), std::end(page.names), upper) != std::end(page.names)) {
            kind = Kind::DoubleByte;
            low1 = page.low1, high1 = page.high1, low2 = page.low2, high2 = page.high2;
            // Every alias takes the page's first name, so "sjis" and "cp932" both end up named
            // CP932 and compare equal.
            iconvName = std::string(page.names[0]);
        }
    }
    // ToUtf8 recognises this page by the exact name "UTF-8".
    if (upper == "UTF8")
        iconvName = "UTF-8";
    // Opening the handle is also how an unknown name is found out, so even UTF-8, which ToUtf8
    // decodes without iconv, gets a converter.
    auto converter = std::make_shared<Converter>(iconvName);
    if (!converter->Ok())
        throw std::invalid_argument("unknown code page \"" + std::string(name) + "\"");
    CodePage page(kind, iconvName, low1, high1, low2, high2);
    page.m_converter = std::move(converter);
    return page;
}

bool CodePage::IsLeadByte(unsigned char byte) const
{
    return (byte >= m_leadLow1 && byte <= m_leadHigh1) || (byte >= m_leadLow2 && byte <= m_leadHigh2);
}

std::string CodePage::ToUtf8(std::string_view bytes) const
{
    if (m_kind == Kind::Auto) {
        // UTF-8 is tried first: C3 A9 is valid and stays as it is, while a lone E9 is not and is
        // read as CP1252.
        if (IsValidUtf8(bytes))
            return std::string(bytes);
        return m_converter->Convert(bytes);
    }
    if (m_name == "UTF-8") {
        // Valid sequences stay; each stray byte shows as one replacement character.
        std::string out;
        out.reserve(bytes.size());
        for (std::size_t i = 0; i < bytes.size();) {
            const std::size_t n = Utf8SequenceAt(bytes, i);
            if (n == 0) {
                out += kReplacement;
                ++i;
            } else {
                out.append(bytes.substr(i, n));
                i += n;
            }
        }
        return out;
    }
    const bool printableAscii = std::all_of(bytes.begin(), bytes.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
    });
    // The flag is set only in the constructor, so it is read without the lock. An empty name
    // returns here too, when the flag is set.
    if (printableAscii && m_converter->asciiIdentity)
        return std::string(bytes);
    return m_converter->Convert(bytes);
}

} // namespace vantrel

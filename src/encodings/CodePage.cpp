// SPDX-License-Identifier: GPL-3.0-or-later
#include "encodings/CodePage.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <vector>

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

} // namespace

std::size_t Utf8SequenceAt(std::string_view s, std::size_t i)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80)
        return 1;
    std::size_t length;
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

bool IsPrintableAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
    });
}

namespace {

bool IsUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

/// What a file name may never hold: separators of either kind, and NUL.
bool HoldsSeparatorOrNul(std::string_view utf8)
{
    return utf8.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos;
}

/// A file name built character by character: decoded text, and bytes written in
/// hex. The '%' of the text are remembered, so that the ones that stand before
/// two hex digits can be told from the escapes when the name is finished.
class FileNameBuilder {
public:
    void Text(std::string_view utf8)
    {
        for (const char c : utf8) {
            if (c == '%')
                m_literalPercents.push_back(m_text.size());
            m_text.push_back(c);
        }
    }

    void Hex(std::string_view bytes)
    {
        static constexpr char kHex[] = "0123456789ABCDEF";
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            m_text.push_back('%');
            m_text.push_back(kHex[b >> 4]);
            m_text.push_back(kHex[b & 0xF]);
        }
    }

    std::string Finish()
    {
        std::string name;
        name.reserve(m_text.size() + 2 * m_literalPercents.size());
        std::size_t from = 0;
        for (const std::size_t at : m_literalPercents) {
            name.append(m_text, from, at + 1 - from);
            // An escape always starts with '%', never with a hex digit, so what
            // follows in the finished text decides alone.
            if (at + 2 < m_text.size() && IsUpperHexDigit(m_text[at + 1]) && IsUpperHexDigit(m_text[at + 2]))
                name.append("25");
            from = at + 1;
        }
        name.append(m_text, from);
        if (name == "." || name == "..")
            return name == "." ? "%2E" : "%2E%2E";
        return name;
    }

private:
    std::string m_text;
    std::vector<std::size_t> m_literalPercents;
};

} // namespace

/// The two iconv handles between one code page and UTF-8. iconv handles keep
/// shift state and are not thread-safe, so each conversion takes the lock.
struct CodePage::Converter {
    enum class Result { Done, Invalid, Incomplete };

    explicit Converter(const std::string& page)
        : decoder(iconv_open("UTF-8", page.c_str())), encoder(iconv_open(page.c_str(), "UTF-8"))
    {
        if (!Ok())
            return;
        // Most pages map printable ASCII to itself; those can skip iconv for
        // plain-ASCII names, which are nearly all names in practice.
        std::string ascii;
        for (char c = 0x20; c < 0x7F; ++c)
            ascii.push_back(c);
        std::string shown;
        asciiIdentity = Decode(ascii, shown) == Result::Done && shown == ascii;
    }
    ~Converter()
    {
        for (iconv_t handle : {decoder, encoder})
            if (handle != kNone)
                iconv_close(handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Ok() const { return decoder != kNone && encoder != kNone; }

    /// Appends all of `bytes` decoded to `out` and gives Done; otherwise leaves
    /// `out` as it was.
    Result Decode(std::string_view bytes, std::string& out) { return Run(decoder, bytes, out); }

    /// Appends all of `utf8` encoded in the page to `out`, as Decode.
    Result Encode(std::string_view utf8, std::string& out) { return Run(encoder, utf8, out); }

    /// The bytes 0x01..0x7F stand for themselves as single bytes: each decodes to
    /// itself, also beside any other byte that decodes. With `leadTable` the lead
    /// bytes are known and only these bytes are asked about; otherwise every byte
    /// must be a character of its own (a byte that only begins a sequence makes it
    /// a multibyte page) that is not one of them.
    bool AsciiStandsForItself(bool leadTable)
    {
        std::string out;
        for (int b = 0x01; b < 0x80; ++b) {
            out.clear();
            if (Decode(std::string(1, static_cast<char>(b)), out) != Result::Done ||
                out != std::string(1, static_cast<char>(b)))
                return false;
        }
        for (int b = 0x01; b < (leadTable ? 0x80 : 0x100); ++b) {
            const std::string byte(1, static_cast<char>(b));
            std::string alone;
            const Result result = Decode(byte, alone);
            if (result == Result::Incomplete)
                return false;
            if (result == Result::Invalid)
                continue; // shown as undecodable on its own, never joined with what follows
            if (alone.empty() || (b >= 0x80 && static_cast<unsigned char>(alone[0]) < 0x80))
                return false;
            // b 01 b 02 ... b 7F: each ASCII byte after and before b.
            std::string chain, expected;
            for (int a = 0x01; a < 0x80; ++a) {
                chain += byte + static_cast<char>(a);
                expected += alone + static_cast<char>(a);
            }
            out.clear();
            if (Decode(chain, out) != Result::Done || out != expected)
                return false;
        }
        return true;
    }

    bool asciiIdentity = false;

private:
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

    Result Run(iconv_t handle, std::string_view bytes, std::string& out)
    {
        std::lock_guard lock(mutex);
        const std::size_t start = out.size();
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        char buffer[1024];
        for (;;) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            // Once all input is taken, a call without input ends the shift state.
            const bool ending = inLeft == 0;
            const std::size_t rc = ending ? iconv(handle, nullptr, nullptr, &outPtr, &outLeft)
                                          : iconv(handle, &in, &inLeft, &outPtr, &outLeft);
            const bool progressed = outPtr != buffer;
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            if (rc != static_cast<std::size_t>(-1)) {
                if (ending)
                    return Result::Done;
                continue;
            }
            if (errno == E2BIG && progressed)
                continue;
            // The whole conversion is dropped, wherever iconv left its input
            // pointer: glibc's CP949 decoder steps over "\xA2\xE8" and still calls
            // it invalid, so the pointer cannot say where the bad bytes began, and
            // stepping on from it could run past the end of the name.
            const Result result = errno == EINVAL ? Result::Incomplete : Result::Invalid;
            out.resize(start);
            return result;
        }
    }

    iconv_t decoder;
    iconv_t encoder;
    std::mutex mutex;
};

CodePage::CodePage(Kind kind, std::string name, unsigned char leadLow1, unsigned char leadHigh1,
                   unsigned char leadLow2, unsigned char leadHigh2)
    : m_kind(kind), m_name(std::move(name)), m_leadLow1(leadLow1), m_leadHigh1(leadHigh1),
      m_leadLow2(leadLow2), m_leadHigh2(leadHigh2)
{
}

CodePage CodePage::Auto()
{
    static const CodePage autoPage = [] {
        CodePage page(Kind::Auto, "auto", 1, 0, 1, 0);
        page.m_converter = std::make_shared<Converter>("CP1252");
        page.m_offered = true;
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
            iconvName = std::string(page.names[0]);
        }
    }
    if (upper == "UTF8")
        iconvName = "UTF-8";
    auto converter = std::make_shared<Converter>(iconvName);
    if (!converter->Ok())
        throw std::invalid_argument("unknown code page \"" + std::string(name) + "\"");
    CodePage page(kind, iconvName, low1, high1, low2, high2);
    page.m_offered = page.IsUtf8() || converter->AsciiStandsForItself(kind == Kind::DoubleByte);
    page.m_converter = std::move(converter);
    return page;
}

CodePage CodePage::OfferedFromName(std::string_view name)
{
    CodePage page = FromName(name);
    if (!page.IsOffered())
        throw CodePageNotOffered(
            "code page \"" + std::string(name) +
            "\" cannot be used for stored names: in it the bytes 0x01..0x7F do not all stand for "
            "themselves, so the '\\', '/' and '.' of a name could not be told (use auto, UTF-8, CP932, "
            "CP936, CP949, CP950 or a single-byte page such as CP1252 or ISO-8859-15)");
    return page;
}

bool CodePage::IsLeadByte(unsigned char byte) const
{
    return (byte >= m_leadLow1 && byte <= m_leadHigh1) || (byte >= m_leadLow2 && byte <= m_leadHigh2);
}

std::size_t CodePage::UnitLengthAt(std::string_view s, std::size_t i) const
{
    return IsDoubleByte() ? CharLengthAt(s, i) : 1;
}

std::string CodePage::DecodeByUnits(std::string_view bytes) const
{
    std::string out;
    if (m_converter->Decode(bytes, out) == Converter::Result::Done)
        return out;
    // Something does not decode: character by character, each one that does
    // not becoming one replacement character.
    out.reserve(bytes.size() * 3 / 2 + 8);
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = UnitLengthAt(bytes, i);
        if (m_converter->Decode(bytes.substr(i, n), out) != Converter::Result::Done)
            out += kReplacement;
        i += n;
    }
    return out;
}

std::string CodePage::ToUtf8(std::string_view bytes) const
{
    if (m_kind == Kind::Auto) {
        if (IsValidUtf8(bytes))
            return std::string(bytes);
        return DecodeByUnits(bytes);
    }
    if (IsUtf8()) {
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
    if (m_converter->asciiIdentity && IsPrintableAscii(bytes))
        return std::string(bytes);
    return DecodeByUnits(bytes);
}

bool CodePage::ShowsAsciiAsItself() const { return IsUtf8() || IsAuto() || m_converter->asciiIdentity; }

std::string CodePage::ToFileName(std::string_view piece) const
{
    FileNameBuilder name;
    // Printable ASCII stands for itself in every offered page; most names are that.
    const bool asUtf8 = IsUtf8() || (IsAuto() && IsValidUtf8(piece)) ||
                        (m_converter->asciiIdentity && IsPrintableAscii(piece));
    if (asUtf8) {
        for (std::size_t i = 0; i < piece.size();) {
            const std::size_t n = Utf8SequenceAt(piece, i);
            if (n == 0 || HoldsSeparatorOrNul(piece.substr(i, n)))
                name.Hex(piece.substr(i, n == 0 ? 1 : n));
            else
                name.Text(piece.substr(i, n));
            i += n == 0 ? 1 : n;
        }
        return name.Finish();
    }

    using Result = Converter::Result;
    // A character is written as itself only where it reads back to the same
    // bytes: CP932 has two codes for some characters (0x8790 and 0x81E0 are
    // both U+2252), and the second one must not become the first one's file.
    const auto readsBack = [&](std::string_view bytes, const std::string& utf8) {
        std::string back;
        return m_converter->Encode(utf8, back) == Result::Done && back == bytes && !HoldsSeparatorOrNul(utf8);
    };
    std::string whole;
    if (m_converter->Decode(piece, whole) == Result::Done && readsBack(piece, whole)) {
        name.Text(whole);
        return name.Finish();
    }
    for (std::size_t i = 0; i < piece.size();) {
        const std::size_t n = UnitLengthAt(piece, i);
        const std::string_view unit = piece.substr(i, n);
        std::string utf8;
        if (m_converter->Decode(unit, utf8) == Result::Done && readsBack(unit, utf8))
            name.Text(utf8);
        else
            name.Hex(unit);
        i += n;
    }
    return name.Finish();
}

} // namespace vantrel

namespace vantrel {

namespace {

int HexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

/// "U+00E9" for the character at the start of `utf8`.
std::string CodePointText(std::string_view utf8)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]) & 0x3Fu; };
    const auto lead = static_cast<unsigned char>(utf8[0]);
    unsigned value = lead;
    if (utf8.size() == 2)
        value = ((lead & 0x1Fu) << 6) | b(1);
    else if (utf8.size() == 3)
        value = ((lead & 0x0Fu) << 12) | (b(1) << 6) | b(2);
    else if (utf8.size() == 4)
        value = ((lead & 0x07u) << 18) | (b(1) << 12) | (b(2) << 6) | b(3);
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", value);
    return text;
}

/// One piece of a name on disk: an escape ('%' and two upper-case hex digits)
/// or one character as it stands.
struct NameToken {
    bool escape = false;
    char byte = 0;             ///< an escape's byte
    bool percentBeforeHex = false; ///< "%25" before two hex digits: a '%' as ToFileName writes it
    std::string_view text;     ///< the character, or the escape's three characters
};

} // namespace

std::string CodePage::PieceFromFileName(std::string_view fileName) const
{
    if (IsAuto())
        throw std::logic_error("a piece is read back from a file name in one page, not under Automatic");
    if (fileName.empty())
        throw NameNotHeld("an empty name cannot be stored");
    if (fileName == "%2E")
        return ".";
    if (!IsValidUtf8(fileName))
        throw NameNotHeld("the name is not valid UTF-8, which names on disk are read as");
    if (fileName.find('\\') != std::string_view::npos)
        throw NameNotHeld("the name holds a backslash, which a stored name takes for a folder separator");
    // Nearly every name: plain ASCII without a '%' is itself in every offered page.
    const bool plain = IsPrintableAscii(fileName) && fileName.find('%') == std::string_view::npos;
    if (plain && (IsUtf8() || m_converter->asciiIdentity))
        return std::string(fileName);

    std::vector<NameToken> tokens;
    for (std::size_t i = 0; i < fileName.size();) {
        NameToken token;
        if (fileName[i] == '%' && i + 2 < fileName.size() && IsUpperHexDigit(fileName[i + 1]) &&
            IsUpperHexDigit(fileName[i + 2])) {
            token.escape = true;
            token.byte = static_cast<char>(HexValue(fileName[i + 1]) * 16 + HexValue(fileName[i + 2]));
            token.text = fileName.substr(i, 3);
            token.percentBeforeHex = token.byte == '%' && i + 4 < fileName.size() &&
                                     IsUpperHexDigit(fileName[i + 3]) && IsUpperHexDigit(fileName[i + 4]);
            tokens.push_back(token);
            i += 3;
            if (token.percentBeforeHex) {
                // The two digits are text: ToFileName never escapes a digit.
                tokens.push_back({false, 0, false, fileName.substr(i, 1)});
                tokens.push_back({false, 0, false, fileName.substr(i + 1, 1)});
                i += 2;
            }
            continue;
        }
        token.text = fileName.substr(i, Utf8SequenceAt(fileName, i));
        tokens.push_back(token);
        i += token.text.size();
    }

    using Result = Converter::Result;
    // What ToFileName writes in hex: a character (as the page cuts them) that does
    // not decode, or does not read back to its bytes; never a separator or a NUL,
    // which a piece never holds.
    const auto writtenInHex = [&](std::string_view unit) {
        if (unit.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos && unit.size() == 1)
            return false;
        if (IsUtf8())
            return Utf8SequenceAt(unit, 0) != unit.size();
        std::string utf8, back;
        return !(m_converter->Decode(unit, utf8) == Result::Done && m_converter->Encode(utf8, back) == Result::Done &&
                 back == unit && !HoldsSeparatorOrNul(utf8));
    };
    const auto unitLength = [&](std::string_view bytes, std::size_t j) -> std::size_t {
        if (IsUtf8()) {
            const std::size_t n = Utf8SequenceAt(bytes, j);
            return n == 0 ? 1 : n;
        }
        return UnitLengthAt(bytes, j);
    };

    std::string out;
    std::string text; // a character of the name, to be encoded
    const auto encodeText = [&](std::string_view character) {
        if (IsUtf8() || (m_converter->asciiIdentity && IsPrintableAscii(character))) {
            out.append(character);
            return;
        }
        std::string bytes, back;
        if (m_converter->Encode(character, bytes) != Result::Done)
            throw NameNotHeld(Name() + " has no character \"" + std::string(character) + "\" (" +
                              CodePointText(character) + ")");
        if (m_converter->Decode(bytes, back) != Result::Done || back != character || HoldsSeparatorOrNul(back))
            throw NameNotHeld(Name() + " has no character \"" + std::string(character) + "\" (" +
                              CodePointText(character) + ") of its own: it would be read back as another");
        out.append(bytes);
    };

    for (std::size_t k = 0; k < tokens.size();) {
        if (!tokens[k].escape) {
            encodeText(tokens[k].text);
            ++k;
            continue;
        }
        // A run of escapes: their bytes, cut into characters as the page cuts them.
        std::size_t end = k;
        std::string run;
        while (end < tokens.size() && tokens[end].escape) {
            run.push_back(tokens[end].byte);
            ++end;
            if (tokens[end - 1].percentBeforeHex)
                break;
        }
        for (std::size_t j = 0; j < run.size();) {
            const std::size_t n = unitLength(run, j);
            // A lead byte escaped alone before more of the name: ToFileName
            // would have cut it together with the byte after it.
            const bool leadCutShort = IsDoubleByte() && n == 1 && j + 1 == run.size() && end < tokens.size() &&
                                      IsLeadByte(static_cast<unsigned char>(run[j]));
            if (!leadCutShort && writtenInHex(std::string_view(run).substr(j, n))) {
                out.append(run, j, n);
                j += n;
                continue;
            }
            // Not what an unpack writes in hex: the '%' is itself.
            const NameToken& token = tokens[k + j];
            if (token.percentBeforeHex)
                out.push_back('%');
            else
                out.append(token.text);
            ++j;
        }
        k = end;
    }
    if (out.find('\0') != std::string::npos)
        throw NameNotHeld("the name would hold a NUL byte");
    for (std::size_t i = 0; i < out.size(); i += CharLengthAt(out, i))
        if (out[i] == '\\' || out[i] == '/')
            throw NameNotHeld("the name would hold a folder separator in " + Name());
    return out;
}

} // namespace vantrel

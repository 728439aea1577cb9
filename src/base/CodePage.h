#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vantrel {

/// The code page that stored names are written in. Names stay bytes everywhere;
/// the code page only decides which bytes belong together (a double-byte
/// character's trail byte can have the value of '\' or '.') and how the bytes are
/// shown. The four Windows double-byte pages (932, 936, 949, 950) have lead bytes;
/// every other page, UTF-8 included, is treated as single-byte, since UTF-8's
/// trail bytes never equal '\', '/' or '.'.
class CodePage {
public:
    /// The default: searches as for a single-byte page; a name is shown as UTF-8
    /// when it is valid UTF-8 and as Windows-1252 otherwise.
    static CodePage Auto();

    /// "auto", "UTF-8", "CP1252", "CP932", ... or any name iconv knows.
    /// Throws std::invalid_argument for a name iconv does not know.
    static CodePage FromName(std::string_view name);

    bool IsAuto() const { return m_kind == Kind::Auto; }
    bool IsDoubleByte() const { return m_kind == Kind::DoubleByte; }

    /// The name as given to FromName, normalised to upper case ("auto" for Auto()).
    const std::string& Name() const { return m_name; }

    /// True when the byte starts a two-byte character in this page.
    bool IsLeadByte(unsigned char byte) const;

    /// Length of the character that starts at s[i]: 2 for a lead byte followed by
    /// another byte, otherwise 1 (a lone lead byte at the very end counts as one).
    std::size_t CharLengthAt(std::string_view s, std::size_t i) const
    {
        return (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
    }

    /// The bytes decoded to UTF-8 for display; bytes that do not decode become U+FFFD.
    std::string ToUtf8(std::string_view bytes) const;

    friend bool operator==(const CodePage& a, const CodePage& b) { return a.m_name == b.m_name; }

private:
    enum class Kind { Auto, SingleByte, DoubleByte };
    struct Converter;

    CodePage(Kind kind, std::string name, unsigned char leadLow1, unsigned char leadHigh1,
             unsigned char leadLow2, unsigned char leadHigh2);

    Kind m_kind;
    std::string m_name;
    // Lead bytes lie in [low1, high1] or [low2, high2]; empty ranges for single-byte pages.
    unsigned char m_leadLow1, m_leadHigh1, m_leadLow2, m_leadHigh2;
    std::shared_ptr<Converter> m_converter; // iconv handle, opened on first use
};

/// The process-wide code page, the stand-in for the system's ANSI code page.
const CodePage& CurrentCodePage();
void SetCurrentCodePage(const CodePage& codePage);

} // namespace vantrel
